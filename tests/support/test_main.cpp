// Test runner: one QApplication (offscreen unless told otherwise), libvips started once,
// settings and thumbnails kept in temporary folders so tests never touch the user's own.
#include "platform/Platform.h"
#include "support/Unprivileged.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about window size hints it cannot pass on; that is noise.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    defaultHandler = qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelmora");
    QApplication::setApplicationName("Pelmora");
    if (!initPlatform(argv[0])) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return unprivilegedExitStatus(RUN_ALL_TESTS());
}
