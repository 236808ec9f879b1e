#pragma once

#include <QObject>
#include <QPointF>

class AppController;
class QLabel;

// Zooming the image view through the ladder of factors, about the view's centre or a point
// under the cursor, and the zoom label at the right of the status strip ("Fit" or the per
// cent). A zoom leaves fit mode and draws at its factor in the controller's full mode; F
// still switches between fit and the natural size.
class ZoomController : public QObject {
    Q_OBJECT
public:
    ZoomController(AppController& controller, QLabel* label, QObject* parent = nullptr);

    void zoomIn();
    void zoomOut();
    void actualSize();
    // `steps` steps of the ladder (negative: out), keeping the image point at `anchor`
    // (in the scroll view's viewport) where it is.
    void zoomAt(int steps, QPointF anchor);
    void zoomTo(float factor, QPointF anchor);

    // The factor the image is drawn at now (the fitted one in fit mode); 0 with no image.
    float factor() const;
    // Whether the view is larger than its scroll view, so that it can be dragged.
    bool canPan() const;
    // Scrolls so that the image's middle is at the middle of the view.
    void centreImage();

private:
    void displayChanged();
    void updateLabel();
    QPointF viewportCentre() const;

    AppController& controller_;
    QLabel* label_;
};
