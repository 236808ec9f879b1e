#pragma once

#include <QDialog>

class RenameController;

// The rename options dialog window. It makes the controls, connects them to its
// controller (reached as delegate()) and leaves the controller to wire the actions.
// Callers run it with exec(); the buttons are named "ok" and "cancel".
class RenameWindow : public QDialog {
    Q_OBJECT
public:
    explicit RenameWindow(QWidget* parent = nullptr);

    RenameController* delegate() const { return controller_; }

    // Escape and the window's close button count as Cancel.
    void reject() override;

private:
    void buildControls();

    RenameController* controller_;
};
