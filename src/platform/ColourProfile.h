#pragma once

#include "platform/Image.h"

#include <QByteArray>
#include <QString>

// Colour management through LittleCMS (directly, and through libvips' icc_transform).

// True when LittleCMS reads `profile` and it describes RGB data: the only profiles our
// 8-bit RGB pixels can be in.
bool isRgbProfile(const QByteArray& profile);

// `image` with its pixels turned from its ICC profile into sRGB and the profile dropped, the
// rest of its metadata kept; the same pixels when it has no profile. A profile that cannot be
// applied is dropped with the pixels left as they are (the reason goes to the log).
Image inSrgb(const Image& image);

// The profile's description ("Display P3", "sRGB IEC61966-2.1"); empty when unreadable.
QString colourProfileName(const QByteArray& profile);
