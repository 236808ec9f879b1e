#pragma once

#include "editing/core/EditHistory.h"
#include "viewer/ConfirmQuestion.h"

#include <QObject>
#include <functional>
#include <memory>

class AppController;
class QLabel;

// Undo and redo of the edits to the image in memory, the "Edited" mark in the status strip,
// and the question before an edited image is left (a step, an open, quitting). The history
// ends when the image is read from a file again.
class EditSession : public QObject {
    Q_OBJECT
public:
    EditSession(AppController& controller, QLabel* editedLabel, QObject* parent = nullptr);

    void undo();
    void redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    bool isEdited() const { return history_.isEdited(); }
    const EditHistory& history() const { return history_; }

    // True when the image shown may be replaced: it is not edited, the user chose not to be
    // asked, or answers Discard.
    bool mayLeaveImage();

    // "Discard the changes to NAME?", replaceable so that tests can answer; gets the name.
    std::function<ConfirmAnswer(const QString& name)> askDiscard;

Q_SIGNALS:
    // The history or the edited state changed.
    void changed();

private:
    void imageEdited(const ImagePtr& before);
    void displayChanged();
    void show(ImagePtr image);
    void update();

    AppController& controller_;
    QLabel* editedLabel_;
    EditHistory history_;
    std::weak_ptr<const Image> shown_;   // the image the history belongs to
};
