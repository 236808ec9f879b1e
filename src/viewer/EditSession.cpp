/*
 * Ties an edit history to the controller's current image. The controller's signals drive it: an
 * edit records the previous image, a save marks the history as saved, and a display change clears
 * the history if the image is not the one in shown_. Undo and redo go the other way, putting an
 * image from the history into the controller and showing it. mayLeaveImage, installed as the
 * controller's callback, asks before edits are dropped.
 */
#include "viewer/EditSession.h"

#include "platform/Settings.h"
#include "viewer/AppController.h"

#include <QLabel>
#include <QMainWindow>

EditSession::EditSession(AppController& controller, QLabel* editedLabel, QObject* parent)
    : QObject(parent), controller_(controller), editedLabel_(editedLabel), history_(settings::undoLimitBytes()) {
    askDiscard = [this](const QString& name) {
        return askToConfirm(controller_.window, tr("Discard the changes to %1?").arg(name), QMessageBox::Discard);
    };
    controller_.mayLeaveImage = [this] { return mayLeaveImage(); };
    connect(&controller_, &AppController::imageEdited, this, &EditSession::imageEdited);
    connect(&controller_, &AppController::imageSaved, this, [this] {
        history_.saved();
        update();
    });
    connect(&controller_, &AppController::displayChanged, this, &EditSession::displayChanged);
}

void EditSession::undo() {
    if (ImagePtr previous = history_.undo(controller_.imagen)) show(std::move(previous));
}

void EditSession::redo() {
    if (ImagePtr next = history_.redo(controller_.imagen)) show(std::move(next));
}

void EditSession::show(ImagePtr image) {
    // Set before mostrar, so that displayChanged finds the history's own image and does not clear
    // the history.
    shown_ = image;
    controller_.imagen = std::move(image);
    controller_.mostrar(0);
}

void EditSession::imageEdited(const ImagePtr& before) {
    history_.edited(before);
    shown_ = controller_.imagen;
}

// Any other image than the one the history belongs to was read from a file.
void EditSession::displayChanged() {
    // Compares identity, not content. shown_ is weak, so it does not keep the image alive, and an
    // expired pointer counts as null.
    if (shown_.lock() != controller_.imagen) {
        history_.clear();
        shown_ = controller_.imagen;
    }
    update();
}

void EditSession::update() {
    if (editedLabel_) editedLabel_->setText(history_.isEdited() ? QStringLiteral("Edited") : QString());
    Q_EMIT changed();
}

bool EditSession::mayLeaveImage() {
    if (!history_.isEdited() || !settings::askBeforeDiscarding()) return true;
    const ConfirmAnswer answer = askDiscard(controller_.archivo);
    // "Don't ask again" holds for discarding only: a ticked Cancel is not a standing answer.
    if (answer.confirmed && answer.dontAskAgain) settings::setAskBeforeDiscarding(false);
    return answer.confirmed;
}
