// The toolbar: its settings, the items it may hold and their arrangement.
#include "platform/Settings.h"
#include "viewer/AppController.h"
#include "viewer/ToolIcons.h"
#include "viewer/ToolbarCustomizeDialog.h"
#include "viewer/ToolbarItems.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace {

constexpr int kIconSide = 16;
constexpr int kFixedSpaceWidth = 24;

// The identifiers of the toolbar's entries, left to right.
QStringList arrangementOf(const QToolBar& toolbar) {
    QStringList identifiers;
    // Relies on arrange() storing the identifier as the object name of each entry it adds,
    // separators and spaces included.
    for (const QAction* entry : toolbar.actions()) identifiers << entry->objectName();
    return identifiers;
}

// Replaces the toolbar's entries with new ones for `identifiers`; identifiers that name no
// item are left out.
void arrange(QToolBar& toolbar, const QStringList& identifiers, AppController& controller) {
    // Copied before clear(), which only takes the actions off the toolbar; they would otherwise
    // stay allocated as its children.
    const QList<QAction*> old = toolbar.actions();
    toolbar.clear();
    qDeleteAll(old);
    for (const QString& identifier : identifiers) {
        QAction* entry = nullptr;
        if (identifier == kSeparatorItemIdentifier) {
            entry = toolbar.addSeparator();
        } else if (identifier == kSpaceItemIdentifier) {
            auto* space = new QWidget;
            space->setFixedWidth(kFixedSpaceWidth);
            entry = toolbar.addWidget(space);
        } else if (std::unique_ptr<QAction> item = controller.toolbarItemForIdentifier(identifier, true)) {
            entry = item.release();
            // addAction() does not take ownership, so the released item is given to the toolbar as
            // its parent, to be deleted with it or by the next arrange().
            entry->setParent(&toolbar);
            toolbar.addAction(entry);
        }
        // Still null for an unknown identifier, which is how such names drop out.
        if (entry) entry->setObjectName(identifier);
    }
}

}  // namespace

QStringList AppController::toolbarAllowedItemIdentifiers() const {
    return {"First Image",  "Previous Image",         kSpaceItemIdentifier, "Next Image",
            "Last Image",   kSeparatorItemIdentifier, "Rotate Left",        "Rotate Right",
            "Fit/Full Image", "Enter/Exit Full Screen", "Resize Image",     "Save Image"};
}

// Used when no arrangement has been saved. Three separators make four groups: saving, stepping,
// editing and view.
QStringList AppController::toolbarDefaultItemIdentifiers() const {
    return {"Save Image",   kSeparatorItemIdentifier, "First Image",  "Previous Image", "Next Image",
            "Last Image",   kSeparatorItemIdentifier, "Rotate Left",  "Rotate Right",   "Resize Image",
            kSeparatorItemIdentifier, "Fit/Full Image", "Enter/Exit Full Screen"};
}

// The result belongs to the caller. The bool is ignored, so an item is built the same way whatever
// it is wanted for.
std::unique_ptr<QAction> AppController::toolbarItemForIdentifier(const QString& identifier, bool) {
    const ToolbarItemDescription* described = findToolbarItem(identifier);
    if (!described) return nullptr;
    auto item = std::make_unique<QAction>(toolIcon(QLatin1String(described->image)), QString::fromUtf8(described->label));
    item->setObjectName(identifier);
    item->setToolTip(QString::fromUtf8(described->tooltip));
    QAction* sender = item.get();
    const auto command = described->command;
    // The raw pointer is valid whenever the lambda runs, since the item itself emits the signal.
    // With the controller as context, the connection ends if the controller goes first.
    connect(sender, &QAction::triggered, this, [this, sender, command] { (this->*command)(sender); });
    return item;
}

// Finds the toolbar by the object name given in setToolbar(); null without a window or before that
// call.
QToolBar* AppController::windowToolbar() const {
    return window ? window->findChild<QToolBar*>(kToolbarIdentifier, Qt::FindDirectChildrenOnly) : nullptr;
}

// Needs window to be set. Each call adds another toolbar, so later changes go through
// customize_toolbar(), which refills the existing one.
void AppController::setToolbar() {
    auto* toolbar = new QToolBar(window);
    toolbar->setObjectName(kToolbarIdentifier);
    toolbar->setWindowTitle(tr("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(kIconSide, kIconSide));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    // Flat: no line between the toolbar and the image below it.
    toolbar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    arrange(*toolbar, settings::toolbarArrangement(kToolbarIdentifier).value_or(toolbarDefaultItemIdentifiers()), *this);
    window->addToolBar(Qt::TopToolBarArea, toolbar);
}

void AppController::customize_toolbar(QObject*) {
    QToolBar* toolbar = windowToolbar();
    if (!toolbar) return;
    const std::optional<QStringList> chosen = runToolbarCustomization(arrangementOf(*toolbar));
    if (!chosen) return;
    arrange(*toolbar, *chosen, *this);
    // Saves what the toolbar now holds, not the list chosen, so identifiers that arrange() left
    // out are not stored.
    settings::setToolbarArrangement(kToolbarIdentifier, arrangementOf(*toolbar));
}

std::optional<QStringList> AppController::defaultToolbarCustomization(const QStringList& current) {
    ToolbarCustomizeDialog dialog(
        ToolbarCustomization(toolbarAllowedItemIdentifiers(), toolbarDefaultItemIdentifiers(), current), window);
    // Cancelling gives nullopt, which keeps the toolbar as it is; an accepted empty arrangement is
    // a real choice and empties it.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.customization().arrangement();
}
