// The folder's thumbnails in place of the image: the grid follows the folder list and the
// position, its keys move and open, opening is an ordinary step, and its selection feeds the
// batch window.
#include "ViewerFixture.h"

#include "batch/BatchController.h"
#include "batch/BatchWindow.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailModel.h"
#include "viewer/ThumbnailView.h"

#include <QAction>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Drives the thumbnail grid that takes the image's place, by key, mouse and wheel events and by
// the window's actions. Set-up makes a folder of four pictures and one unreadable file and opens
// b.png, so each test starts at position 2 of 0 to 4, with the image showing and the trace empty.
// Return brings up the grid; in it, Return or a double-click opens a cell and moves dir_pos, while
// Escape goes back without a step. Thumbnails are finished in the background, so tests that read
// them call waitForAll first.
class ThumbnailViewTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        for (const char* name : {"a10.png", "a2.png", "b.png"}) png(name, 60, 40);
        png("c.png", 300, 150);
        // The name gets this file a row in the list although it holds no image; the row ends as
        // Unreadable. The text file below gets no row at all.
        temp.write("broken.png", "not an image");
        temp.write("notes.txt", "not listed");
        controller->openfile(temp.file("b.png"));
        window->activateWindow();
        // Keys are sent to the widget that has the focus, and without an active window there may
        // be none.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        capture->clear();
    }

    ThumbnailView& view() const { return *window->thumbnails(); }
    ThumbnailGrid& grid() const { return *view().grid(); }
    ThumbnailModel& model() const { return *view().model(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The focus is looked up anew for each key, so a key reaches whichever view holds it by
        // then.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), k, modifiers);
    }
    // As a window system delivers it: a second press, then the double-click.
    static void doubleClick(QWidget* widget, QPoint at) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &twice);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    void waitForAll() {
        // A signal sent before the spy exists is not caught, so a model that is already done must
        // return here instead of waiting out the 20 seconds.
        if (model().doneCount() == model().rowCount()) return;
        QSignalSpy done(&model(), &ThumbnailModel::allDone);
        ASSERT_TRUE(done.wait(20000));
    }
};

TEST_F(ThumbnailViewTest, EnterShowsTheFolderListInOrderWithTheCurrentImageSelected) {
    key(Qt::Key_Return);
    ASSERT_TRUE(view().isShown());
    EXPECT_TRUE(window->action("show_thumbnails")->isChecked());
    EXPECT_EQ(model().names(), controller->dir_list);
    // The numbers in names count as numbers: a2 comes before a10, which a plain character
    // comparison would turn round.
    EXPECT_EQ(model().names(), QStringList({"a2.png", "a10.png", "b.png", "broken.png", "c.png"}));
    EXPECT_EQ(grid().currentRow(), controller->dir_pos);
    EXPECT_EQ(grid().selectedRows(), QList<int>{2});
    EXPECT_EQ(grid().geometry(), controller->image_scroll->geometry());

    waitForAll();
    // Row 4 is c.png: 300 by 150 scaled to a width of 128 gives 128 by 64. The 60 by 40 pictures
    // already fit and keep their size.
    for (int row = 0; row < model().rowCount(); ++row) {
        const bool broken = model().names().at(row) == "broken.png";
        EXPECT_EQ(model().stateAt(row), broken ? ThumbnailModel::State::Unreadable : ThumbnailModel::State::Ready);
        if (!broken) {
            // Fitted to the cell, never enlarged.
            EXPECT_EQ(model().thumbnailAt(row).size(), row == 4 ? QSize(128, 64) : QSize(60, 40));
        }
    }
    // Switching back and forth changes nothing in the image view.
    key(Qt::Key_Escape);
    EXPECT_FALSE(view().isShown());
    EXPECT_FALSE(window->action("show_thumbnails")->isChecked());
    // Not even a "Name:" line: neither showing the grid nor leaving it with Escape counts as a
    // step.
    EXPECT_EQ(capture->out(), QByteArray());
    window->action("show_thumbnails")->trigger();
    EXPECT_TRUE(view().isShown());
    window->action("show_thumbnails")->trigger();
    EXPECT_FALSE(view().isShown());
}

TEST_F(ThumbnailViewTest, KeysMoveTheSelectionAndEnterOpensItAsAStep) {
    key(Qt::Key_Return);
    // Each key starts from the row the one before it left. Page Down from row 1 stops at 4 and
    // Page Up from there at 0, the two ends of the five rows.
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_End, 4}, {Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                 {Qt::Key_PageDown, 4}, {Qt::Key_PageUp, 0}};
    for (const auto& move : moves) {
        key(move.key);
        EXPECT_EQ(grid().currentRow(), move.row) << move.key;
    }
    // The window's own shortcuts for these keys did not step the image.
    EXPECT_EQ(controller->dir_pos, 2);
    EXPECT_EQ(capture->out(), QByteArray());

    key(Qt::Key_End);
    key(Qt::Key_Return);
    EXPECT_FALSE(view().isShown());
    EXPECT_EQ(controller->dir_pos, 4);
    EXPECT_EQ(controller->archivo, "c.png");
    EXPECT_EQ(capture->out(), "Name: c.png\n");
    EXPECT_EQ(window->windowTitle(), "Pelmora: c.png");
    // The text counts from one, so position 4 reads as 5 of 5.
    EXPECT_EQ(imagesText(), "Image:    5/   5\t| Name: c.png");
}

TEST_F(ThumbnailViewTest, DoubleClickOpensTheCell) {
    key(Qt::Key_Return);
    waitForAll();
    const QModelIndex first = model().index(0);
    // Item views put their layout off until it is needed; forcing it here makes the cell's
    // rectangle below valid.
    grid().doItemsLayout();
    doubleClick(grid().viewport(), grid().visualRect(first).center());
    EXPECT_FALSE(view().isShown());
    EXPECT_EQ(controller->dir_pos, 0);
    EXPECT_EQ(capture->out(), "Name: a2.png\n");
    EXPECT_EQ(resolutionText(), "Resolution:    60 x    40\t");
}

TEST_F(ThumbnailViewTest, SizeChangesByKeysAndCtrlWheelWithinItsRange) {
    key(Qt::Key_Return);
    // One key press changes the size by 16: 128 to 144 with Plus, then two Minus down to 112.
    EXPECT_EQ(grid().thumbnailSize(), 128);
    key(Qt::Key_Plus);
    EXPECT_EQ(grid().thumbnailSize(), 144);
    EXPECT_EQ(model().thumbnailSize(), 144);
    key(Qt::Key_Minus);
    key(Qt::Key_Minus);
    EXPECT_EQ(grid().thumbnailSize(), 112);
    const QPoint at = grid().viewport()->rect().center();
    // An angle of 120 is one notch of a common wheel, so this is twenty notches in a single event.
    // The size must stop at the limit instead of running past it.
    QWheelEvent up(at, grid().viewport()->mapToGlobal(at), {}, QPoint(0, 120 * 20), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid().viewport(), &up);
    EXPECT_EQ(grid().thumbnailSize(), ThumbnailGrid::kMaximumSize);
    QWheelEvent down(at, grid().viewport()->mapToGlobal(at), {}, QPoint(0, -120 * 20), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid().viewport(), &down);
    EXPECT_EQ(grid().thumbnailSize(), ThumbnailGrid::kMinimumSize);
    waitForAll();
    // c.png keeps its two to one shape at the smallest size, and the thumbnail is one made for
    // that size, not one left from a larger one.
    EXPECT_EQ(model().thumbnailAt(4).size(), QSize(64, 32));
}

TEST_F(ThumbnailViewTest, SelectedCellsFillTheBatchJobList) {
    key(Qt::Key_Return);
    key(Qt::Key_Home);
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Adds row 4 without clearing rows 0 and 1, so the selection has a gap and the paths must
    // still come in list order.
    grid().selectionModel()->select(model().index(4), QItemSelectionModel::Select);
    const QStringList chosen = {temp.file("a2.png"), temp.file("a10.png"), temp.file("c.png")};
    EXPECT_EQ(view().selectedPaths(), chosen);

    QStringList jobs;
    // Queued before batch() is called, because that call returns only once the window is closed.
    // The timer fires while the window is up, copies its job list and closes it.
    QTimer::singleShot(0, [&] {
        jobs = controller->batch_window->delegate()->datos;
        controller->batch_window->reject();
    });
    controller->batch();
    EXPECT_EQ(jobs, chosen);
}

// Saved over from the image view, say: the grid shown again makes that thumbnail anew
// and only that one.
TEST_F(ThumbnailViewTest, AFileChangedWhileTheFolderIsOpenGetsANewThumbnailWhenTheGridComesBack) {
    key(Qt::Key_Return);
    waitForAll();
    const int changed = int(model().names().indexOf("a2.png")), kept = int(model().names().indexOf("c.png"));
    const QImage before = model().thumbnailAt(kept);
    key(Qt::Key_Escape);

    timespec when = modifiedTime(temp.file("a2.png"));
    png("a2.png", 30, 90, Qt::red);
    // The new time is the old one plus ten seconds, so the two differ however coarse the file
    // system's clock is.
    when.tv_sec += 10;
    setModifiedTime(temp.file("a2.png"), when);
    key(Qt::Key_Return);
    // Read before any waiting, while the changed file's cell is still to be made.
    EXPECT_LT(model().doneCount(), model().rowCount());
    waitForAll();
    EXPECT_EQ(model().thumbnailAt(changed).size(), QSize(30, 90));
    EXPECT_EQ(model().thumbnailAt(changed).pixelColor(15, 45), QColor(Qt::red));
    // Copies that share their pixels have the same cache key, while an image made again gets
    // another, even with equal pixels. Equal keys therefore prove that this thumbnail was kept.
    EXPECT_EQ(model().thumbnailAt(kept).cacheKey(), before.cacheKey());

    // Nothing changed: nothing is made again.
    key(Qt::Key_Escape);
    key(Qt::Key_Return);
    // All are done at once, with no wait in between.
    EXPECT_EQ(model().doneCount(), model().rowCount());
}

TEST_F(ThumbnailViewTest, TheGridFollowsAFolderOpenedWhileItIsUp) {
    key(Qt::Key_Return);
    const QString other = temp.mkdir("other");
    temp.saveImage("other/x.png", solidImage(10, 10, Qt::red), "png");
    temp.saveImage("other/y.png", solidImage(10, 10, Qt::red), "png");
    // The grid is up during this call and must change folder and selection with it: y.png is row 1
    // of the new list.
    controller->openfile(other + "/y.png");
    EXPECT_EQ(model().folder(), other);
    EXPECT_EQ(model().names(), QStringList({"x.png", "y.png"}));
    EXPECT_EQ(grid().selectedRows(), QList<int>{1});
}

}  // namespace
