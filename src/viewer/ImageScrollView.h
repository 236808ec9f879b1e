#pragma once

#include <QScrollArea>

class MiImagen;

// The scroll view around the image view. Its document view keeps the size it is given,
// except that while the view autoresizes (fit mode) it takes the scroll view's whole frame
// whenever the scroll view is resized. A scroll bar shows only along an axis where the view
// is larger than the scroll view's frame, so a fitted view never has one.
class ImageScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageScrollView(QWidget* parent = nullptr);
    void setImageView(MiImagen* view);

protected:
    // The scroll view's own resize arrives here; resizeEvent() gets the viewport's, which
    // shrinks and grows as the bars come and go and so must not size the view.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followFrame();
    void updateScrollBars();

    MiImagen* view_ = nullptr;
};
