/*
 * Builds the rename dialog's form and fills the controller's public pointers with the controls it
 * works on. The constructor creates the controller, builds the controls and only then calls
 * awakeFromNib(), so the wiring finds them in place. The OK and Cancel buttons go straight to the
 * controller, and reject() sends Escape and the close button to its cancel as well.
 */
#include "dialogs/RenameWindow.h"

#include "dialogs/FloatField.h"
#include "dialogs/OkCancelButtons.h"
#include "dialogs/RenameController.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameWindow::RenameWindow(QWidget* parent) : QDialog(parent), controller_(new RenameController(this)) {
    setWindowTitle(tr("Rename"));
    buildControls();
    controller_->awakeFromNib();
}

void RenameWindow::buildControls() {
    RenameController& c = *controller_;
    c.window = this;
    // FloatField for all three: Return commits the field without also pressing OK, so the
    // sample can be seen before the dialog closes.
    c.txt_newname = new FloatField;
    c.txt_start_number = new FloatField(QStringLiteral("1"));
    c.txt_inc = new FloatField(QStringLiteral("1"));
    c.txt_sample = new QPlainTextEdit;
    c.txt_sample->setReadOnly(true);
    c.txt_sample->setLineWrapMode(QPlainTextEdit::NoWrap);
    c.txt_sample->setFocusPolicy(Qt::NoFocus);
    const QFontMetrics metrics(c.txt_sample->font());
    // The height is fixed at four line spacings, frame included: 15 pixels a line gives 60.
    c.txt_sample->setFixedHeight(metrics.lineSpacing() * 4);

    auto* help = new QLabel(tr("# = number, $N = original name"));
    c.label_problem = new QLabel;
    c.label_problem->setWordWrap(true);
    // Hidden explicitly, or showing the dialog would show this empty label too.
    c.label_problem->hide();

    auto* form = new QFormLayout;
    form->addRow(tr("Name pattern:"), c.txt_newname);
    form->addRow(QString(), help);
    form->addRow(QString(), c.label_problem);
    form->addRow(tr("Start number:"), c.txt_start_number);
    form->addRow(tr("Increment:"), c.txt_inc);
    form->addRow(tr("Sample:"), c.txt_sample);

    QDialogButtonBox* buttons = okCancelButtons(controller_, &RenameController::ok, &RenameController::cancel);

    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(buttons);
    // The dialog follows its layout's size hint, so it grows and shrinks as label_problem is shown
    // or hidden.
    page->setSizeConstraint(QLayout::SetFixedSize);
}

void RenameWindow::reject() { controller_->cancel(this); }
