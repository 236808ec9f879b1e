#pragma once

#include <QObject>
#include <QPoint>

class AppController;
class ZoomController;

// The mouse on the image view: Ctrl+wheel zooms about the point under the cursor; in fit
// mode, where there is nothing to scroll, the wheel steps to the next or previous image
// (elsewhere it scrolls, as the scroll view does); the left button drags a view larger than
// its scroll view (open and closed hand cursors); a double-click switches full screen.
class ViewInput : public QObject {
    Q_OBJECT
public:
    ViewInput(AppController& controller, ZoomController& zoom, QObject* parent = nullptr);

    bool isDragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wheel(class QWheelEvent& event);
    void updateCursor();

    AppController& controller_;
    ZoomController& zoom_;
    bool dragging_ = false;
    QPoint lastDragPoint_;   // global position of the last drag move
    int wheelRest_ = 0;      // wheel turn not yet spent on a whole step (touchpads send bits)
};
