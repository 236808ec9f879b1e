/*
 * Lays a grid of the folder's thumbnails over the image's scroll view and shows or hides it there.
 * Both show() and a displayChanged from the controller while the grid is up go through follow(),
 * which reloads the model for another folder list or else only asks for what is missing. Hiding
 * cancels the maker's work, so the next show() has to ask again.
 */
#include "viewer/ThumbnailView.h"

#include "platform/ThumbnailMaker.h"
#include "viewer/AppController.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailModel.h"

#include <QEvent>

ThumbnailView::ThumbnailView(AppController& controller, QWidget* imageArea, const ThumbnailCache& cache,
                             QObject* parent)
    : QObject(parent),
      controller_(controller),
      imageArea_(imageArea),
      maker_(std::make_unique<ThumbnailMaker>(cache)),
      model_(std::make_unique<ThumbnailModel>(*maker_)),
      grid_(new ThumbnailGrid(imageArea->parentWidget())) {
    grid_->setThumbnailModel(model_.get());
    grid_->hide();
    imageArea_->installEventFilter(this);
    connect(grid_, &ThumbnailGrid::openRequested, this, &ThumbnailView::open);
    connect(grid_, &ThumbnailGrid::closeRequested, this, &ThumbnailView::hide);
    // A file opened while the grid is up (from the open dialog, say) brings its folder.
    connect(&controller_, &AppController::displayChanged, this, [this] {
        if (isShown()) follow();
    });
}

// Defined here because the unique_ptr members need the complete maker and model types, which the
// header only declares.
ThumbnailView::~ThumbnailView() = default;

// Tests the grid's own hidden flag, so it counts as shown even while its window is not visible.
bool ThumbnailView::isShown() const { return !grid_->isHidden(); }

QStringList ThumbnailView::selectedPaths() const {
    QStringList paths;
    if (!isShown()) return paths;
    for (int row : grid_->selectedRows()) paths << model_->pathAt(row);
    return paths;
}

void ThumbnailView::show() {
    if (isShown()) return;
    grid_->setGeometry(imageArea_->geometry());
    grid_->show();
    grid_->raise();
    follow();
    grid_->setFocus();
    Q_EMIT shownChanged(true);
}

void ThumbnailView::hide() {
    if (!isShown()) return;
    grid_->hide();
    maker_->cancel();
    imageArea_->setFocus();
    Q_EMIT shownChanged(false);
}

void ThumbnailView::toggle() { isShown() ? hide() : show(); }

void ThumbnailView::open(int row) {
    if (row < 0 || row >= controller_.dir_count) return;
    // Hidden first, so that a displayChanged raised by the step finds isShown() false and skips
    // follow().
    hide();
    // The step is relative: from position 3, row 7 passes 4.
    controller_.mostrar(row - controller_.dir_pos);
}

void ThumbnailView::follow() {
    if (model_->folder() != controller_.wdirectory || model_->names() != controller_.dir_list)
        model_->setFolder(controller_.wdirectory, controller_.dir_list);
    else
        model_->requestMissing();
    if (controller_.dir_count > 0) grid_->selectOnly(controller_.dir_pos);
}

bool ThumbnailView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imageArea_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        grid_->setGeometry(imageArea_->geometry());
    return QObject::eventFilter(watched, event);
}
