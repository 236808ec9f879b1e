/*
 * Lets the user edit a copy of a toolbar's arrangement with two lists and a column of buttons.
 * Each edit goes to customization_ first, and if it is accepted showArrangement() rebuilds the
 * right-hand list from it. That keeps the list's rows equal to the arrangement's indices, which
 * the slots rely on when they pass a row on as an index. updateButtons() then enables what the
 * selected rows allow.
 */
#include "viewer/ToolbarCustomizeDialog.h"

#include "viewer/ToolIcons.h"
#include "viewer/ToolbarItems.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSide = 16;

// Builds the row for an identifier, which is kept in UserRole because the text shown may differ
// from it. An identifier that is neither in the table nor spacing still gets a row, under its own
// name, so that rows and indices keep matching.
QListWidgetItem* entryFor(const QString& identifier) {
    auto* entry = new QListWidgetItem;
    entry->setData(Qt::UserRole, identifier);
    if (const ToolbarItemDescription* described = findToolbarItem(identifier)) {
        entry->setText(QString::fromUtf8(described->label));
        entry->setIcon(toolIcon(QLatin1String(described->image)));
    } else if (identifier == kSeparatorItemIdentifier) {
        entry->setText(QObject::tr("Separator"));
        entry->setIcon(separatorIcon());
    } else if (identifier == kSpaceItemIdentifier) {
        entry->setText(QObject::tr("Space"));
        entry->setIcon(spaceIcon());
    } else {
        entry->setText(identifier);
    }
    return entry;
}

QListWidget* newList(const QString& name) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setIconSize(QSize(kIconSide, kIconSide));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

// button() can be called from the initialisers because it uses only the QDialog base, which is
// already built. The widgets start without a parent and get the dialog as theirs when the layouts
// take them in.
ToolbarCustomizeDialog::ToolbarCustomizeDialog(ToolbarCustomization customization, QWidget* parent)
    : QDialog(parent),
      customization_(std::move(customization)),
      palette_(newList(QStringLiteral("palette"))),
      arrangement_(newList(QStringLiteral("arrangement"))),
      add_(button(QStringLiteral("add"), tr("&Add"), &ToolbarCustomizeDialog::addSelected)),
      remove_(button(QStringLiteral("remove"), tr("&Remove"), &ToolbarCustomizeDialog::removeSelected)),
      up_(button(QStringLiteral("up"), tr("Move &Up"), &ToolbarCustomizeDialog::moveUp)),
      down_(button(QStringLiteral("down"), tr("Move &Down"), &ToolbarCustomizeDialog::moveDown)) {
    setWindowTitle(tr("Customize Toolbar"));
    for (const QString& identifier : customization_.allowed()) palette_->addItem(entryFor(identifier));
    // Needs all four buttons to exist, since it ends in updateButtons(); -1 leaves no row
    // selected.
    showArrangement(-1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add_, remove_, up_, down_}) buttons->addWidget(b);
    buttons->addStretch(1);

    auto* closing = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* defaults = button(QStringLiteral("defaults"), tr("Use &Default Set"),
                                   &ToolbarCustomizeDialog::useDefaultSet);
    closing->addButton(defaults, QDialogButtonBox::ResetRole);
    connect(closing, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(closing, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Items:")), 0, 0);
    grid->addWidget(new QLabel(tr("Toolbar, left to right:")), 0, 2);
    grid->addWidget(palette_, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(arrangement_, 1, 2);
    grid->addWidget(closing, 2, 0, 1, 3);
    resize(560, 440);

    // A double click does the same as the Add button.
    connect(palette_, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizeDialog::addSelected);
    connect(palette_, &QListWidget::currentRowChanged, this, &ToolbarCustomizeDialog::updateButtons);
    connect(arrangement_, &QListWidget::currentRowChanged, this, &ToolbarCustomizeDialog::updateButtons);
    updateButtons();
}

QPushButton* ToolbarCustomizeDialog::button(const QString& name, const QString& text,
                                            void (ToolbarCustomizeDialog::*slot)()) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default, so Enter would press the one with the focus; this
    // keeps Enter for OK.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

// A new entry goes after the chosen one, or at the end when none is chosen.
void ToolbarCustomizeDialog::addSelected() {
    const QListWidgetItem* chosen = palette_->currentItem();
    if (!chosen) return;
    // With row 2 chosen the new entry goes to 3; -1 makes add() append.
    const qsizetype at = arrangement_->currentRow() >= 0 ? arrangement_->currentRow() + 1 : -1;
    // A double click gets here even while the Add button is disabled, so a refusal has to be
    // handled.
    if (!customization_.add(chosen->data(Qt::UserRole).toString(), at)) return;
    showArrangement(at >= 0 ? at : customization_.arrangement().size() - 1);
}

void ToolbarCustomizeDialog::removeSelected() {
    const int row = arrangement_->currentRow();
    // With nothing selected the row is -1, which remove() refuses.
    if (!customization_.remove(row)) return;
    // Selects the entry that moved into the freed row, or the new last one: removing row 2 of
    // three selects row 1, and removing the only entry gives -1, no selection.
    showArrangement(std::min<qsizetype>(row, customization_.arrangement().size() - 1));
}

void ToolbarCustomizeDialog::moveUp() { moveSelected(-1); }

void ToolbarCustomizeDialog::moveDown() { moveSelected(+1); }

void ToolbarCustomizeDialog::moveSelected(int by) {
    const int row = arrangement_->currentRow();
    // move() does the range check: row 0 moved up asks for -1 and is refused, as is a move with no
    // row selected.
    if (customization_.move(row, row + by)) showArrangement(row + by);
}

void ToolbarCustomizeDialog::useDefaultSet() {
    customization_.useDefaultSet();
    showArrangement(-1);
}

void ToolbarCustomizeDialog::showArrangement(qsizetype selected) {
    arrangement_->clear();
    for (const QString& identifier : customization_.arrangement()) arrangement_->addItem(entryFor(identifier));
    arrangement_->setCurrentRow(int(selected));
    // Called explicitly because setCurrentRow() sends no signal when the row stays the same, for
    // instance at -1, though the new arrangement may change what can be added.
    updateButtons();
}

void ToolbarCustomizeDialog::updateButtons() {
    const QListWidgetItem* offered = palette_->currentItem();
    // An offered item already in the arrangement disables Add, unless it is a separator or space.
    add_->setEnabled(offered && customization_.canAdd(offered->data(Qt::UserRole).toString()));
    const int row = arrangement_->currentRow(), count = arrangement_->count();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    // Of three entries, row 0 cannot go up and row 2 cannot go down.
    down_->setEnabled(row >= 0 && row + 1 < count);
}
