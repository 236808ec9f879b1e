#pragma once

#include <QScrollArea>

class MiImagen;

// The scroll view around the image view. Its document view keeps the size it is given,
// except that while the view autoresizes (fit mode) it follows the scroll view's own
// changes of width and height.
class ImageScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageScrollView(QWidget* parent = nullptr);
    void setImageView(MiImagen* view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MiImagen* view_ = nullptr;
};
