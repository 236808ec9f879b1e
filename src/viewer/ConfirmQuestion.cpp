/*
 * Runs a modal question box and returns the choice and the tick together.
 */
#include "viewer/ConfirmQuestion.h"

#include <QCheckBox>

ConfirmAnswer askToConfirm(QWidget* parent, const QString& text, QMessageBox::StandardButton confirm) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Pelmora"), text, confirm | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    auto* dontAsk = new QCheckBox(QObject::tr("Don't ask again"));
    box.setCheckBox(dontAsk);
    // Escape or closing the box counts as Cancel, so it leaves confirmed false.
    const bool confirmed = box.exec() == confirm;
    return {confirmed, dontAsk->isChecked()};
}
