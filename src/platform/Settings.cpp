#include "platform/Settings.h"

#include "platform/ImageCodec.h"

#include <QSettings>

namespace settings {
namespace {

const char* const kMaxImagePixels = "Decoding/MaxImagePixels";
const char* const kOpenFolder = "Viewer/OpenFolder";

QSettings store() { return QSettings(QStringLiteral("Pelmora"), QStringLiteral("Pelmora")); }

// Writes only a changed value, so an untouched preference keeps following its default.
void put(const char* key, const QVariant& value) {
    QSettings s = store();
    if (s.value(key) != value) s.setValue(key, value);
}

}  // namespace

qint64 maxImagePixels() {
    bool ok = false;
    const qint64 value = store().value(kMaxImagePixels).toLongLong(&ok);
    return ok && value > 0 ? value : kDefaultDecodePixelBudget;
}

void setMaxImagePixels(qint64 pixels) { put(kMaxImagePixels, pixels); }

QString openFolder() { return store().value(kOpenFolder).toString(); }

void setOpenFolder(const QString& folder) { put(kOpenFolder, folder); }

}  // namespace settings
