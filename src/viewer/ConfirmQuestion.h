#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The answer to a question with a "Don't ask again" box.
struct ConfirmAnswer {
    bool confirmed = false;
    bool dontAskAgain = false;
};

// Asks `text` in a modal box over `parent` with `confirm` and Cancel (the default) and a
// "Don't ask again" box.
ConfirmAnswer askToConfirm(QWidget* parent, const QString& text, QMessageBox::StandardButton confirm);
