#pragma once

#include <QIcon>
#include <QString>

// The toolbar's pictures, by their resource names ("tool_save.png", "tool_first.png",
// "tool_prev.png", "tool_next.png", "tool_last.png", "tool_ccw.png", "tool_cw.png",
// "tool_zoom.png", "tool_fullscreen.png", "tool_resize.png"). They are drawn at whatever
// size and pixel density they are shown at; an unknown name gives a null icon.
QIcon toolIcon(const QString& name);

// The customisation palette's pictures for a separator (a bar) and a fixed space (an empty
// dotted box), in the same style.
QIcon separatorIcon();
QIcon spaceIcon();
