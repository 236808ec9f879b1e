#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class AppController;
class ThumbnailCache;
class ThumbnailGrid;
class ThumbnailMaker;
class ThumbnailModel;

// The folder's thumbnails in place of the image: a grid over the image's scroll view,
// of the controller's folder list in its order, with the current image selected. Opening a
// cell steps the controller to it (the usual display and traces) and goes back to the image.
class ThumbnailView : public QObject {
    Q_OBJECT
public:
    // The grid lies over `imageArea` (the image's scroll view), following its geometry.
    ThumbnailView(AppController& controller, QWidget* imageArea, const ThumbnailCache& cache,
                  QObject* parent = nullptr);
    ~ThumbnailView() override;

    bool isShown() const;
    ThumbnailGrid* grid() const { return grid_; }
    ThumbnailModel* model() const { return model_.get(); }
    // The paths of the selected cells, in list order; empty while the grid is hidden.
    QStringList selectedPaths() const;

public Q_SLOTS:
    void show();
    void hide();
    void toggle();
    // Shows the entry at `row` in the image view, as a step from the current position.
    void open(int row);

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the grid to the controller's folder list and position.
    void follow();

    AppController& controller_;
    QWidget* imageArea_;
    std::unique_ptr<ThumbnailMaker> maker_;
    std::unique_ptr<ThumbnailModel> model_;
    ThumbnailGrid* grid_;
};
