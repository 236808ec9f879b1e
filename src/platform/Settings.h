#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <QVariant>

// The preferences, kept by QSettings under the organisation and application "Pelmora"
// (on Linux: ~/.config/Pelmora/Pelmora.conf). Every key and its default is here.
namespace settings {

// The largest image, in pixels, that decoding accepts.
qint64 maxImagePixels();
void setMaxImagePixels(qint64 pixels);

// How many images the batch window converts at once; 0 (the default) means one per core.
int batchWorkers();
void setBatchWorkers(int workers);

// The part of the batch window's height, between 0 and 1, that its folder browser takes
// above the splitter; half by default. The user sets it by dragging the splitter.
double batchBrowserShare();
void setBatchBrowserShare(double share);

// How many bytes of pixels the viewer may keep decoded ahead of need (the images next to
// the one shown), kept under "Viewer/PreloadLimitMiB" in MiB; 0 turns preloading off.
qint64 preloadLimitBytes();
void setPreloadLimitBytes(qint64 bytes);
constexpr qint64 kDefaultPreloadLimitMiB = 768;

// How many bytes of images the viewer's undo history may keep, under "Viewer/UndoLimitMiB"
// in MiB; the oldest steps are dropped beyond it.
qint64 undoLimitBytes();
void setUndoLimitBytes(qint64 bytes);
constexpr qint64 kDefaultUndoLimitMiB = 512;

// Whether the viewer asks before it drops the unsaved edits of an image ("Viewer/AskDiscard")
// and before it moves a file to the trash ("Viewer/AskTrash"); both true until the user
// ticks "Don't ask again".
bool askBeforeDiscarding();
void setAskBeforeDiscarding(bool ask);
bool askBeforeTrashing();
void setAskBeforeTrashing(bool ask);

// Whether Save and the batch window keep a photo's colour profile, EXIF and XMP in the
// outputs that hold them (default true); when false they write none, in sRGB.
bool keepMetadata();
void setKeepMetadata(bool keep);

// The folder the open dialog starts in: the one last opened from.
QString openFolder();
void setOpenFolder(const QString& folder);

// The new size last chosen in the resize options dialog, rewritten at every choice under
// the top-level keys "RES_WIDTH" and "RES_HEIGHT". The program itself never reads it back.
void setResizedDimensions(float width, float height);
float resizedWidth();
float resizedHeight();

// The user's arrangement of a toolbar (its item identifiers in order), under the key
// "Toolbars/" + the toolbar's identifier. Nothing when none was saved; an empty list is an
// arrangement the user chose.
std::optional<QStringList> toolbarArrangement(const QString& toolbarIdentifier);
void setToolbarArrangement(const QString& toolbarIdentifier, const QStringList& identifiers);
QString toolbarArrangementKey(const QString& toolbarIdentifier);

}  // namespace settings
