#pragma once

#include "viewer/ToolbarCustomization.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// The toolbar's customisation palette: the items on offer on the left, the arrangement
// being made on the right, and buttons to add, remove and move entries or go back to the
// default set. The arrangement is read from customization() once the dialog is accepted.
class ToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ToolbarCustomizeDialog(ToolbarCustomization customization, QWidget* parent = nullptr);

    const ToolbarCustomization& customization() const { return customization_; }

private:
    QPushButton* button(const QString& name, const QString& text, void (ToolbarCustomizeDialog::*slot)());
    void addSelected();
    void removeSelected();
    void moveUp();
    void moveDown();
    void moveSelected(int by);
    void useDefaultSet();
    // Lists the arrangement anew with the entry at `selected` chosen.
    void showArrangement(qsizetype selected);
    void updateButtons();

    ToolbarCustomization customization_;
    QListWidget* palette_;
    QListWidget* arrangement_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
};
