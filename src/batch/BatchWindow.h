#pragma once

#include <QDialog>

class BatchController;
class ResizeWindow;

// The batch window: the folder browser and its inspector on top, the job list with its
// buttons, the options, the output folder, Start, and the run's log with its status.
// It makes the controls, connects its controller's outlets and actions, and shares the
// resize options dialog it is given with the viewer.
class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(ResizeWindow* sharedResizeWindow, QWidget* parent = nullptr);

    BatchController* delegate() const { return controller_; }

    // The window's close button ends the run like the Close button.
    void reject() override;

private:
    BatchController* controller_;
};
