#include "platform/VipsModules.h"

#include "platform/Trace.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <dlfcn.h>
#include <gmodule.h>
#include <mutex>
#include <set>
#include <string>
#include <vips/vips.h>

namespace {

std::mutex lock;
QString modulesFolder;            // empty: libvips loaded its modules itself
std::set<std::string> loaded;

// Where libvips keeps its modules when installed as usual: beside its library.
QString folderBesideLibvips() {
    Dl_info library{};
    if (dladdr(reinterpret_cast<const void*>(&vips_init), &library) == 0 || !library.dli_fname) return {};
    const QString folder = QFileInfo(QString::fromLocal8Bit(library.dli_fname)).absolutePath() +
                           QStringLiteral("/vips-modules-%1.%2").arg(vips_version(0)).arg(vips_version(1));
    return QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

void vipsmodules::deferLoading(const char* argv0) {
    const QString folder = folderBesideLibvips();
    if (folder.isEmpty()) return;
    // libvips works out the folder of its modules from its home folder (VIPSHOME, or a
    // guess), once, and keeps the answer. Asked first with a home that has no modules, it
    // loads none as it starts. VIPSHOME is then put back as it was, so libvips finds the
    // rest of its files (its translations) as usual.
    const bool given = qEnvironmentVariableIsSet("VIPSHOME");
    const QByteArray home = qgetenv("VIPSHOME");
    qputenv("VIPSHOME", "/nonexistent");
    vips_guess_libdir(argv0, "VIPSHOME");
    if (given)
        qputenv("VIPSHOME", home);
    else
        qunsetenv("VIPSHOME");
    const std::scoped_lock hold(lock);
    modulesFolder = folder;
}

bool vipsmodules::load(const char* name) {
    const std::scoped_lock hold(lock);
    if (modulesFolder.isEmpty() || !loaded.insert(name).second) return false;
    const QString path = modulesFolder + QStringLiteral("/vips-%1.").arg(QLatin1String(name)) +
                         QLatin1String(G_MODULE_SUFFIX);
    if (!QFileInfo::exists(path)) return false;   // built into libvips, or not there at all
    GModule* module = g_module_open(QFile::encodeName(path).constData(), G_MODULE_BIND_LAZY);
    if (!module) {
        trace::log(QStringLiteral("Cannot load %1: %2").arg(path, QString::fromUtf8(g_module_error())));
        return false;
    }
    // Its types are registered with GLib for good: it can never be unloaded.
    g_module_make_resident(module);
    return true;
}
