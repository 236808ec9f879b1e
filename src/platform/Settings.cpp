/*
 * Reads and writes the preferences through a QSettings object that store() makes anew for each
 * call, so this code holds no state of its own and a getter sees what the last setter stored. The
 * numeric limits and shares are checked on reading, not on writing: an absent, unparsable or
 * out-of-range value gives a fallback. Setters go through put(), except those for the resize
 * dimensions and the toolbar arrangements, which write directly.
 */
#include "platform/Settings.h"

#include "platform/ImageCodec.h"

#include <QSettings>

namespace settings {
namespace {

// These strings are the keys in the users' saved settings: after a rename the old value is no
// longer found and the preference falls back to its default.
const char* const kMaxImagePixels = "Decoding/MaxImagePixels";
const char* const kBatchWorkers = "Batch/Workers";
const char* const kBatchBrowserShare = "Batch/BrowserShare";
const char* const kOpenFolder = "Viewer/OpenFolder";
const char* const kPreloadLimitMiB = "Viewer/PreloadLimitMiB";
const char* const kUndoLimitMiB = "Viewer/UndoLimitMiB";
const char* const kAskDiscard = "Viewer/AskDiscard";
const char* const kAskTrash = "Viewer/AskTrash";
constexpr qint64 kMiB = qint64(1) << 20;
const char* const kKeepMetadata = "Output/KeepMetadata";
const char* const kResizedWidth = "RES_WIDTH";
const char* const kResizedHeight = "RES_HEIGHT";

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
    // An absent key fails the conversion, so it takes the same way to the default as text that is
    // no number, zero or a negative value.
    return ok && value > 0 ? value : kDefaultDecodePixelBudget;
}

void setMaxImagePixels(qint64 pixels) { put(kMaxImagePixels, pixels); }

int batchWorkers() {
    bool ok = false;
    const int value = store().value(kBatchWorkers).toInt(&ok);
    return ok && value > 0 ? value : 0;
}

void setBatchWorkers(int workers) { put(kBatchWorkers, workers); }

double batchBrowserShare() {
    bool ok = false;
    const double value = store().value(kBatchBrowserShare).toDouble(&ok);
    // Both ends are excluded, so a stored 0 or 1 gives an even split instead of a pane without
    // height. NaN fails both comparisons and gives 0.5 too.
    return ok && value > 0.0 && value < 1.0 ? value : 0.5;
}

void setBatchBrowserShare(double share) { put(kBatchBrowserShare, share); }

qint64 preloadLimitBytes() {
    bool ok = false;
    const qint64 value = store().value(kPreloadLimitMiB).toLongLong(&ok);
    // Zero passes here, unlike in maxImagePixels(), because it is a real choice. With nothing
    // stored the result is 768 * 1048576 = 805306368 bytes.
    return (ok && value >= 0 ? value : kDefaultPreloadLimitMiB) * kMiB;
}

// The division drops any part of a MiB: 1572864 bytes are stored as 1 and read back as 1048576,
// and less than one MiB becomes 0.
void setPreloadLimitBytes(qint64 bytes) { put(kPreloadLimitMiB, bytes / kMiB); }

qint64 undoLimitBytes() {
    bool ok = false;
    const qint64 value = store().value(kUndoLimitMiB).toLongLong(&ok);
    return (ok && value >= 0 ? value : kDefaultUndoLimitMiB) * kMiB;
}

void setUndoLimitBytes(qint64 bytes) { put(kUndoLimitMiB, bytes / kMiB); }

bool askBeforeDiscarding() { return store().value(kAskDiscard, true).toBool(); }
void setAskBeforeDiscarding(bool ask) { put(kAskDiscard, ask); }
bool askBeforeTrashing() { return store().value(kAskTrash, true).toBool(); }
void setAskBeforeTrashing(bool ask) { put(kAskTrash, ask); }

bool keepMetadata() { return store().value(kKeepMetadata, true).toBool(); }

void setKeepMetadata(bool keep) { put(kKeepMetadata, keep); }

QString openFolder() { return store().value(kOpenFolder).toString(); }

void setOpenFolder(const QString& folder) { put(kOpenFolder, folder); }

// Written every time, unlike put(): each choice in the dialog stores its size anew.
void setResizedDimensions(float width, float height) {
    QSettings s = store();
    s.setValue(kResizedWidth, double(width));
    s.setValue(kResizedHeight, double(height));
}

float resizedWidth() { return store().value(kResizedWidth).toFloat(); }

float resizedHeight() { return store().value(kResizedHeight).toFloat(); }

QString toolbarArrangementKey(const QString& toolbarIdentifier) {
    return QStringLiteral("Toolbars/") + toolbarIdentifier;
}

std::optional<QStringList> toolbarArrangement(const QString& toolbarIdentifier) {
    const QSettings s = store();
    const QString key = toolbarArrangementKey(toolbarIdentifier);
    // value() alone would give an empty list both for a missing key and for a saved empty
    // arrangement; contains() tells them apart.
    if (!s.contains(key)) return std::nullopt;
    return s.value(key).toStringList();
}

void setToolbarArrangement(const QString& toolbarIdentifier, const QStringList& identifiers) {
    store().setValue(toolbarArrangementKey(toolbarIdentifier), identifiers);
}

}  // namespace settings
