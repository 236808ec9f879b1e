#pragma once

#include "viewer/ConfirmQuestion.h"

#include <QObject>
#include <functional>

class AppController;

// Moves the file shown to the desktop's trash (the freedesktop trash file managers use),
// never deleting it outright, and shows the entry that takes its place in the list.
class ImageTrash : public QObject {
    Q_OBJECT
public:
    explicit ImageTrash(AppController& controller, QObject* parent = nullptr);

    // Asks "Move NAME to the trash?" (unless told not to), moves the file and shows the
    // next entry (or the new last one); an emptied list shows no image. A file that cannot
    // be moved to a trash is left where it is, and the user is told why.
    void trashCurrent();
    bool canTrash() const;

    // The question, replaceable so that tests can answer; gets the file's name.
    std::function<ConfirmAnswer(const QString& name)> askTrash;

private:
    void removeShownEntry();

    AppController& controller_;
};

// Moves `path` to the trash; false (with the reason in plain words) when it cannot.
bool moveFileToTrash(const QString& path, QString* reason);
