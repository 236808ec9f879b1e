#pragma once

#include <QIcon>

// Pelmora's icon at the sizes desktops ask for, drawn like the installed icon files.
// Needs a QGuiApplication.
QIcon pelmoraIcon();
