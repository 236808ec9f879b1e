#pragma once

#include "platform/Image.h"
#include "viewer/DisplayCopy.h"
#include "viewer/ImagePlacement.h"

#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

// What the image view tells about drops.
class MiImagenDelegate {
public:
    virtual ~MiImagenDelegate() = default;
    virtual void loadPicture(const QString& path) = 0;
};

// What a drag offers, as the view's drop handling sees it.
struct DragInfo {
    bool hasFilenames = false;   // the drag carries a list of local file names
    QStringList filenames;
    bool sourceAllowsCopy = false;
};

// The image view: draws the image centred, fitted to the view or at natural size, and
// takes files and folders dropped on it (red while an acceptable drag hovers).
class MiImagen : public QWidget {
    Q_OBJECT
public:
    enum ImageScaling { ScaleProportionally = 0, ScaleNone = 2 };
    enum DragOperation { DragOperationNone = 0, DragOperationCopy = 1 };

    explicit MiImagen(QWidget* parent = nullptr);

    MiImagenDelegate* delegate() const { return delegate_; }
    void setDelegate(MiImagenDelegate* delegate) { delegate_ = delegate; }

    // Stores the image; the next redraw shows it. A display copy made ahead (see
    // displayCopySizer()) is drawn at once when it has the size the view needs.
    void setImage(ImagePtr image, QImage displayCopy = {});
    const ImagePtr& image() const { return image_; }

    int imageScaling() const { return scaling_; }
    void setImageScaling(int scaling);

    // The factor the image is drawn at outside fit mode (1: natural size).
    float zoom() const { return zoom_; }
    void setZoom(float factor);

    // Whether the view follows its scroll view's changes in width and height.
    bool autoresizes() const { return autoresizes_; }
    void setAutoresizes(bool on) { autoresizes_ = on; }

    // The command sent to the controller with this view as sender.
    void setAction(std::function<void(QObject*)> action) { action_ = std::move(action); }
    void sendAction();

    void setURL(const QUrl& url) { _url = url; }
    const QUrl& url() const { return _url; }
    bool isHighlighted() const { return highlighted_; }

    // Drop handling, as the Qt drag events below drive it (and tests call it).
    int draggingEntered(const DragInfo& drag);
    void draggingExited();
    bool prepareForDragOperation();
    bool performDragOperation(const DragInfo& drag);

    // Where the image was placed by the last redraw (k = 0 when nothing was drawn).
    ImagePlacement lastPlacement() const { return last_placement_; }
    // Builds the smooth display copy now instead of after the size settles (tests, benchmark).
    void settleDisplayCopy();
    // The size an image's display copy would have in the view as it is now, for copies
    // made ahead on another thread.
    std::function<QSize(const Image&)> displayCopySizer() const;
    // Whether a redraw now would draw the smooth copy without making it first.
    bool displayCopyReady() const;

Q_SIGNALS:
    // The view's size settled after a change, and its display copy was made anew for it.
    void displaySizeSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawImage(QPainter& painter, const QRect& exposed);
    QSize copySizeFor(const Image& image) const;

    MiImagenDelegate* delegate_ = nullptr;
    bool highlighted_ = false;
    QUrl _url;
    ImagePtr image_;
    int scaling_ = ScaleProportionally;
    float zoom_ = 1.0f;
    bool autoresizes_ = false;
    std::function<void(QObject*)> action_;
    ImagePlacement last_placement_{0.0f, 0.0f, 0.0f};
    DisplayCopy display_;
    bool not_yet_drawn_ = false;   // the image is new and has not been drawn scaled yet
    QTimer settle_timer_;
};
