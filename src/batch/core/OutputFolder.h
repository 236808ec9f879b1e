#pragma once

#include <QString>

// The output folder as the user types it in the batch window.
struct OutputFolder {
    QString path;      // absolute, "~" expanded; empty when refused
    QString problem;   // why the text cannot be used; empty when it can
};

// "~" and "~/..." stand for the home folder `home`; anything else must be an absolute
// path. A relative path is refused rather than taken from the working folder, which a
// window user neither sees nor chose; so is an empty text.
OutputFolder outputFolderFromText(const QString& text, const QString& home);
