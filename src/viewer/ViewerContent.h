#pragma once

#include <QWidget>

// The main window's content: the image's scroll view with the status strip below it.
// Children keep the frames they are given; when the window is resized, the scroll view
// grows or shrinks with it (its top and bottom margins kept) and the strip stays at the
// bottom, as wide as the content.
class ViewerContent : public QWidget {
    Q_OBJECT
public:
    ViewerContent(QWidget* scroll, QWidget* strip, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* scroll_;
    QWidget* strip_;
};
