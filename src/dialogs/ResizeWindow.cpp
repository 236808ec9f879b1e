/*
 * Lays out the resize dialog and connects its controls to the ResizeChecker, which does the
 * arithmetic and keeps the result. The constructor fills the checker's outlets through
 * buildControls() before awakeFromNib() wires them. runOver() lends the one dialog to another
 * owner window for a single modal run. Its return value is just the dialog code; the chosen size
 * stays in the checker.
 */
#include "dialogs/ResizeWindow.h"

#include "dialogs/FloatField.h"
#include "dialogs/OkCancelButtons.h"
#include "dialogs/RadioMatrix.h"
#include "dialogs/ResizeChecker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QStringList standardSizeLabels() {
    QStringList labels;
    // The labels come from the table the checker indexes by selected row, so row and size agree as
    // long as this order is kept.
    for (const StandardSize& size : kStandardSizes)
        labels << QStringLiteral("%1 x %2").arg(double(size.width)).arg(double(size.height));
    return labels;
}

QLabel* valueLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

ResizeWindow::ResizeWindow(QWidget* parent) : QDialog(parent), checker_(new ResizeChecker(this)) {
    setWindowTitle(tr("Resize"));
    buildControls();
    checker_->awakeFromNib();
}

void ResizeWindow::buildControls() {
    ResizeChecker& c = *checker_;
    c.window = this;
    c.curr_size = valueLabel();
    c.new_size = valueLabel();
    c.radio_size = new RadioCell(tr("Pixels"));
    c.radio_size_per = new RadioCell(tr("Percent"));
    c.radio_longest = new RadioCell(tr("Longest side"));
    c.txt_width = new FloatField;
    c.txt_height = new FloatField;
    c.txt_width_per = new FloatField;
    c.txt_height_per = new FloatField;
    c.txt_longest = new FloatField;
    c.radio_standard_sizes = new RadioMatrix(standardSizeLabels());
    c.preserve_aspect = new QCheckBox(tr("Keep aspect ratio"));

    // Pixels is the mode a new dialog starts in.
    c.radio_size->setChecked(true);
    // Set by hand to match the ticked Pixels button: the actions are not wired yet, and
    // setChecked() would not emit clicked anyway.
    for (QWidget* field : {c.txt_width_per, c.txt_height_per, c.txt_longest}) field->setEnabled(false);
    c.preserve_aspect->setChecked(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Current size:")), 0, 0);
    grid->addWidget(c.curr_size, 0, 1, 1, 4);
    const struct {
        QAbstractButton* radio;
        QLineEdit* width;
        QLineEdit* height;
        QString unit;
    } sizeRows[] = {{c.radio_size, c.txt_width, c.txt_height, tr("pixels")},
                    {c.radio_size_per, c.txt_width_per, c.txt_height_per, tr("%")}};
    // Row 0 holds the current size. The loop fills rows 1 and 2 and leaves row at 3 for the
    // longest side.
    int row = 1;
    for (const auto& r : sizeRows) {
        grid->addWidget(r.radio, row, 0);
        grid->addWidget(new QLabel(tr("Width:")), row, 1);
        grid->addWidget(r.width, row, 2);
        grid->addWidget(new QLabel(tr("Height:")), row, 3);
        grid->addWidget(r.height, row, 4);
        grid->addWidget(new QLabel(r.unit), row, 5);
        ++row;
    }
    grid->addWidget(c.radio_longest, row, 0);
    grid->addWidget(c.txt_longest, row, 2);
    grid->addWidget(new QLabel(tr("pixels")), row, 3);

    auto* standard = new QGroupBox(tr("Standard sizes"));
    auto* standardColumn = new QVBoxLayout(standard);
    standardColumn->addWidget(c.radio_standard_sizes);

    auto* newSize = new QHBoxLayout;
    newSize->addWidget(new QLabel(tr("New size:")));
    newSize->addWidget(c.new_size, 1);

    QDialogButtonBox* buttons = okCancelButtons(checker_, &ResizeChecker::ok, &ResizeChecker::cancel);

    // Adding the nested layouts to this one also makes the dialog the parent of the widgets inside
    // them, which were created without one.
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addWidget(standard);
    page->addWidget(c.preserve_aspect);
    page->addLayout(newSize);
    page->addWidget(buttons);
    page->setSizeConstraint(QLayout::SetFixedSize);
}

// This does not loop: cancel() closes through done(), which does not call reject().
void ResizeWindow::reject() { checker_->cancel(this); }

int ResizeWindow::runOver(QWidget* owner, Qt::WindowModality modality) {
    QWidget* home = parentWidget();
    // The flags are passed along because setParent() with a parent alone would turn the dialog
    // into an embedded child widget. Changing the parent also hides the window, so both this and
    // the modality come before exec().
    setParent(owner, windowFlags());
    setWindowModality(modality);
    const int result = exec();
    // Without this step the dialog would remain the owner's child and be deleted along with it.
    setParent(home, windowFlags());
    return result;
}
