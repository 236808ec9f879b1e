#pragma once

#include <QDialog>

class ResizeChecker;

// The resize options dialog window. It makes the controls, connects them to its
// controller (reached as delegate()) and leaves the controller to wire the actions.
// Callers run it with exec(); the buttons are named "ok" and "cancel".
class ResizeWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResizeWindow(QWidget* parent = nullptr);

    ResizeChecker* delegate() const { return checker_; }

    // Runs the dialog modally over `owner` (a sheet: Qt::WindowModal; or Qt::ApplicationModal)
    // and gives it back to its own parent afterwards, since the viewer and the batch window
    // share it.
    int runOver(QWidget* owner, Qt::WindowModality modality);

    // Escape and the window's close button count as Cancel.
    void reject() override;

private:
    void buildControls();

    ResizeChecker* checker_;
};
