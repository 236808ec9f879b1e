#pragma once

#include <QString>
#include <QVariant>

// The preferences, kept by QSettings under the organisation and application "Pelmora"
// (on Linux: ~/.config/Pelmora/Pelmora.conf). Every key and its default is here.
namespace settings {

// The largest image, in pixels, that decoding accepts.
qint64 maxImagePixels();
void setMaxImagePixels(qint64 pixels);

// The folder the open dialog starts in: the one last opened from.
QString openFolder();
void setOpenFolder(const QString& folder);

// The new size last chosen in the resize options dialog, rewritten at every choice under
// the top-level keys "RES_WIDTH" and "RES_HEIGHT". The program itself never reads it back.
void setResizedDimensions(float width, float height);
float resizedWidth();
float resizedHeight();

}  // namespace settings
