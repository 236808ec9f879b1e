#pragma once

#include <QColor>
#include <QPalette>

// The colour of the window's own frame, a shade darker than its background, in which the
// plain strips of the viewer window are painted.
inline QColor windowFrameColor(const QPalette& palette) { return palette.color(QPalette::Window).darker(112); }
