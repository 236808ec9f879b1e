// The status strip: hiding gives its height to the scroll view above it, showing takes it back.
#include "viewer/BottomLeftFrame.h"
#include "viewer/StatusBar.h"
#include "viewer/ToolBar.h"
#include "viewer/ViewerFixture.h"
#include "viewer/WindowFrame.h"
#include "viewer/WindowFrameColor.h"

// Checks that hiding the strip hands its 22 pixels of height to the scroll view and that showing
// it takes them back, with the window's own frame unchanged. The fixture's helpers read positions
// through bottomLeftFrame, where y counts up from the bottom edge, so with both shown the strip
// starts at y 0 and the scroll view at y 22. The tests switch through show_hide_statusbar or its
// menu item, then compare frames, the visible flag and the trace. The last test needs no fixture:
// it renders the two plain strips into images and counts wrong pixels.
class StatusStrip : public ViewerFixture {
protected:
    QWidget* content() const { return controller->image_scroll->parentWidget(); }
    // Sizes the window so that its content is `height` high.
    void setContentHeight(int height) {
        // The window is higher than its content, so it grows by the difference: with the content
        // at 540 and 600 wanted, 60 is added to the window's height.
        window->resize(window->width(), window->height() + height - content()->height());
        // A failure here returns from this helper only; the calling test runs on.
        ASSERT_EQ(content()->height(), height);
    }
    QRectF scrollFrame() const { return bottomLeftFrame(*controller->image_scroll); }
    QRectF stripFrame() const { return bottomLeftFrame(*controller->statusbar); }
    bool stripShown() const { return !controller->statusbar->isHidden(); }
};

TEST_F(StatusStrip, HidingGivesTheStripsHeightToTheScrollViewAndShowingTakesItBack) {
    setContentHeight(600);
    controller->mostrar(0);  // fit mode: the image view follows the scroll view
    capture->clear();
    const qreal width = content()->width();
    const QRectF frame = windowFrame(*window);
    ASSERT_EQ(stripFrame(), QRectF(0, 0, width, StatusBar::kHeight));
    // 600 less the strip's 22 leaves 578.
    ASSERT_EQ(scrollFrame(), QRectF(0, 22, width, 578));

    controller->show_hide_statusbar();
    EXPECT_EQ(capture->outLines(), QStringList({"INVISIBLE", "600.000000"}));
    EXPECT_EQ(scrollFrame(), QRectF(0, 0, width, 600));
    EXPECT_FALSE(controller->is_statusbar_visible);
    EXPECT_FALSE(stripShown());
    EXPECT_EQ(controller->image_field->size(), QSize(int(width), 600));

    capture->clear();
    controller->show_hide_statusbar();
    EXPECT_EQ(capture->outLines(), QStringList({"VISIBLE", "578.000000"}));
    EXPECT_EQ(scrollFrame(), QRectF(0, 22, width, 578));
    EXPECT_TRUE(controller->is_statusbar_visible);
    EXPECT_TRUE(stripShown());
    EXPECT_EQ(controller->image_field->size(), QSize(int(width), 578));
    EXPECT_EQ(windowFrame(*window), frame);
}

TEST_F(StatusStrip, TwoSwitchesRestoreTheGeometryExactly) {
    for (const bool startShown : {true, false}) {
        SCOPED_TRACE(startShown);
        // Brings the strip to the wanted state first, so the two switches below start from shown
        // in one pass and from hidden in the other.
        if (controller->is_statusbar_visible != startShown) controller->show_hide_statusbar();
        const QRect scroll = controller->image_scroll->geometry(), strip = controller->statusbar->geometry();
        controller->show_hide_statusbar();
        controller->show_hide_statusbar();
        EXPECT_EQ(controller->image_scroll->geometry(), scroll);
        EXPECT_EQ(controller->statusbar->geometry(), strip);
        EXPECT_EQ(controller->is_statusbar_visible, startShown);
        EXPECT_EQ(stripShown(), startShown);
    }
}

TEST_F(StatusStrip, AWindowResizedWhileTheStripIsHiddenKeepsTheLayout) {
    controller->show_hide_statusbar();
    // On return the scroll view must get the content's present height less 22, not the height it
    // had when the strip was hidden.
    window->resize(window->width() + 30, window->height() + 50);
    const qreal width = content()->width(), height = content()->height();
    EXPECT_EQ(scrollFrame(), QRectF(0, 0, width, height));
    controller->show_hide_statusbar();
    EXPECT_EQ(scrollFrame(), QRectF(0, 22, width, height - 22));
    EXPECT_EQ(stripFrame(), QRectF(0, 0, width, 22));
}

TEST_F(StatusStrip, MenuItemSwitchesTheStrip) {
    window->action("show_hide_statusbar")->trigger();
    EXPECT_FALSE(stripShown());
    window->action("show_hide_statusbar")->trigger();
    EXPECT_TRUE(stripShown());
}

// Both plain strips paint what is redrawn, and only that, in the window frame colour.
TEST(PlainStrips, FillTheRedrawnPartInTheWindowFrameColour) {
    StatusBar status;
    ToolBar tool;
    for (QWidget* view : {static_cast<QWidget*>(&status), static_cast<QWidget*>(&tool)}) {
        SCOPED_TRACE(view->metaObject()->className());
        view->resize(120, 22);
        for (const QRect& part : {QRect(10, 4, 30, 8), view->rect()}) {
            QImage image(view->size(), QImage::Format_ARGB32);
            image.fill(Qt::magenta);
            // The region's top left corner lands on the given offset, so widget and image
            // coordinates agree. Empty flags leave out the background Qt would otherwise draw
            // itself, and only the widget's own painting counts.
            view->render(&image, part.topLeft(), QRegion(part), QWidget::RenderFlags());
            const QRgb frame = windowFrameColor(view->palette()).rgba(), untouched = QColor(Qt::magenta).rgba();
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    wrong += image.pixel(x, y) != (part.contains(x, y) ? frame : untouched);
            EXPECT_EQ(wrong, 0);
        }
    }
}
