#pragma once

#include <QStringList>

// The file-name extensions that the decoder opens, in lower and upper case forms.
// Membership is tested by exact, case-sensitive equality.
QStringList defaultImageFileTypes();

// The list in force: the default unless a test has put another in its place.
const QStringList& imageFileTypes();
bool isImageFileType(const QString& extension);

// Puts another list in force while it lives (tests).
class ScopedImageFileTypes {
public:
    explicit ScopedImageFileTypes(QStringList types);
    ~ScopedImageFileTypes();
    ScopedImageFileTypes(const ScopedImageFileTypes&) = delete;
    ScopedImageFileTypes& operator=(const ScopedImageFileTypes&) = delete;

private:
    QStringList previous_;
};
