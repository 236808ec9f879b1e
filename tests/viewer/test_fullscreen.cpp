// Full-screen mode: the window takes the whole screen without the status strip and comes
// back to its former frame; the toolbar switch in and out of the mode.
#include "viewer/BottomLeftFrame.h"
#include "viewer/StatusBar.h"
#include "viewer/ViewerFixture.h"
#include "viewer/WindowFrame.h"

#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolBar>

// Starts each test in a window of known size and keeps the two frames the tests compare with:
// `windowed`, read back after the resize, and `screen`.
class FullScreen : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        window->setGeometry(60, 50, 640, 480);
        windowed = windowFrame(*window);
        screen = QRectF(window->screen()->geometry());
        // If the two frames were equal, no test could tell the modes apart; a fatal failure here
        // keeps the test body from running.
        ASSERT_NE(windowed, screen);
    }
    // The widget around the scroll view, whose size is the room that the view and the strip share.
    QWidget* content() const { return controller->image_scroll->parentWidget(); }
    QToolBar* toolbar() const { return window->findChild<QToolBar*>("My Document Toolbar Identifier"); }
    // The trace lines with every height written as "#".
    QStringList traceShape() const {
        // The pattern is anchored at both ends, so "480.000000" becomes "#" while words such as
        // "FULL" stay as they are.
        return capture->outLines().replaceInStrings(QRegularExpression("^\\d+\\.\\d{6}$"), "#");
    }
    void expectScrollViewAboveTheStrip() const {
        // The strip takes 22 pixels at the bottom and y counts upwards. In a content area 400
        // high, the view is expected at y 22 with height 378 when the strip shows, and at y 0 with
        // height 400 when it is hidden.
        const qreal strip = controller->statusbar->isHidden() ? 0 : 22;
        EXPECT_EQ(bottomLeftFrame(*controller->image_scroll),
                  QRectF(0, strip, content()->width(), content()->height() - strip));
    }

    QRectF windowed, screen;
};

// Entering hides a strip that is shown, and leaving brings it back. A strip switched on during
// full screen is already there on leaving, so the last two traces end with a bare "FULL" and the
// strip stays, even where it was hidden on entry.
TEST_F(FullScreen, EnteringAndLeavingInEachStripState) {
    const struct {
        bool shownOnEntry;
        bool switchedWhileFull;
        QStringList trace;
        bool shownAfter;
    } cases[] = {
        {true, false, {"FULL", "INVISIBLE", "#", "FULL", "VISIBLE", "#"}, true},
        {false, false, {"FULL", "FULL"}, false},
        {true, true, {"FULL", "INVISIBLE", "#", "VISIBLE", "#", "FULL"}, true},
        {false, true, {"FULL", "VISIBLE", "#", "FULL"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shownOnEntry << c.switchedWhileFull);
        // The cases share one window, so the strip is first brought to the state this case starts
        // from: the second case leaves it hidden and the third needs it shown. The clear
        // afterwards keeps that switch out of the compared trace.
        if (controller->is_statusbar_visible != c.shownOnEntry) controller->show_hide_statusbar();
        capture->clear();

        controller->go_fullscreen();
        EXPECT_TRUE(controller->is_fullscreen);
        EXPECT_EQ(windowFrame(*window), screen);
        EXPECT_TRUE(controller->statusbar->isHidden());
        EXPECT_EQ(controller->was_statusbar_visible, c.shownOnEntry);
        // The frame to come back to is saved on entry.
        EXPECT_EQ(controller->win_size, windowed);
        expectScrollViewAboveTheStrip();

        // The strip is hidden at this point in all cases, so this switch shows it.
        if (c.switchedWhileFull) controller->show_hide_statusbar();
        controller->go_fullscreen();
        EXPECT_FALSE(controller->is_fullscreen);
        EXPECT_EQ(windowFrame(*window), windowed);
        EXPECT_EQ(!controller->statusbar->isHidden(), c.shownAfter);
        EXPECT_EQ(controller->is_statusbar_visible, c.shownAfter);
        EXPECT_EQ(traceShape(), c.trace);
        expectScrollViewAboveTheStrip();
    }
}

// Both heights belong to the size the window is about to lose. On entry the view gets the whole
// windowed content height; on leaving it gets the full-screen height less the strip, so a content
// area 600 high would trace 578.
TEST_F(FullScreen, StripTracesGiveTheScrollViewsNewHeights) {
    const int windowedHeight = content()->height();
    controller->go_fullscreen();
    const int fullHeight = content()->height();
    // With equal heights, a trace that mixed up the two sizes could go unnoticed.
    ASSERT_NE(fullHeight, windowedHeight);
    controller->go_fullscreen();
    EXPECT_EQ(capture->outLines(), QStringList({"FULL", "INVISIBLE", QString::asprintf("%d.000000", windowedHeight),
                                                "FULL", "VISIBLE", QString::asprintf("%d.000000", fullHeight - 22)}));
}

TEST_F(FullScreen, LeavingRestoresTheFrameSavedOnEntryEvenAfterTheWindowWasMoved) {
    controller->go_fullscreen();
    // This frame differs from both the screen and the saved one, so leaving must restore the saved
    // frame rather than keep the current one.
    window->setGeometry(10, 20, 300, 200);
    controller->go_fullscreen();
    EXPECT_EQ(windowFrame(*window), windowed);
}

TEST_F(FullScreen, TheImageViewIsLaidOutForTheNewSize) {
    controller->imagen = std::make_shared<Image>(solidImage(300, 200, Qt::darkGreen));
    controller->mostrar(0);
    // The first round enters full screen and the second leaves it, so the layout is checked in
    // both directions.
    for (int i = 0; i < 2; ++i) {
        controller->go_fullscreen();
        EXPECT_EQ(controller->image_field->size(), controller->image_scroll->size());
    }
}

// Hiding the toolbar in full-screen mode puts the window back over the screen; any other
// switch leaves the window's frame alone.
TEST_F(FullScreen, ToolbarSwitchResetsTheFrameOnlyWhenHidingInFullScreen) {
    const QRect moved(20, 30, 400, 300);
    const struct {
        bool full;
        bool hiding;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.full << c.hiding);
        // go_fullscreen() switches the mode, so it is called only when the mode differs from the
        // one this case needs.
        if (controller->is_fullscreen != c.full) controller->go_fullscreen();
        // The toolbar starts shown exactly when the switch is meant to hide it.
        toolbar()->setVisible(c.hiding);
        // Moving the window after the mode is set takes it off the screen's frame; otherwise a
        // reset in full-screen mode would change nothing that could be seen.
        window->setGeometry(moved);
        const QRectF before = windowFrame(*window);

        controller->show_hide_toolbar();
        EXPECT_EQ(toolbar()->isHidden(), c.hiding);
        EXPECT_EQ(windowFrame(*window), c.full && c.hiding ? screen : before);
    }
}

TEST_F(FullScreen, ToolbarSwitchWithoutAToolbarChangesNothing) {
    controller->go_fullscreen();
    window->setGeometry(20, 30, 400, 300);
    const QRectF before = windowFrame(*window);
    // Deleting the toolbar also removes it from the window's children, so a search for it there
    // finds nothing.
    delete toolbar();
    controller->show_hide_toolbar();
    EXPECT_EQ(windowFrame(*window), before);
}

TEST_F(FullScreen, F11SwitchesAndEscapeOnlyLeaves) {
    window->activateWindow();
    // Shortcuts reach the window only while it is active, so the test stops here if it does not
    // become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Pressed while windowed, Escape must not enter full screen, which a plain switch bound to it
    // would do.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(controller->is_fullscreen);
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_TRUE(controller->is_fullscreen);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(controller->is_fullscreen);
    EXPECT_EQ(windowFrame(*window), windowed);
    // Two presses end where they began: F11 works in both directions.
    QTest::keyClick(window.get(), Qt::Key_F11);
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_FALSE(controller->is_fullscreen);
}

TEST_F(FullScreen, ViewMenuOffersTheBarAndFullScreenCommands) {
    const struct {
        const char* name;
        const char* text;
        QKeySequence key;
    } cases[] = {
        {"show_hide_statusbar", "Show/Hide Status Bar", {}},
        {"show_hide_toolbar", "Show/Hide Toolbar", {}},
        {"customize_toolbar", "Customize Toolbar...", {}},
        {"go_fullscreen", "Full Screen", QKeySequence(Qt::Key_F11)},
        {"leave_fullscreen", "Exit Full Screen", QKeySequence(Qt::Key_Escape)},
    };
    const QMenu* view = nullptr;
    // The title is compared with its mnemonic mark, so the ampersand is part of the name looked
    // for.
    for (const QAction* entry : window->menuBar()->actions())
        if (entry->text() == "&View") view = entry->menu();
    ASSERT_NE(view, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* item = window->action(c.name);
        // A missing action ends the whole test, because the checks below dereference it.
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(view->actions().contains(item));
        // The mnemonic mark is removed first, so the choice of access key does not affect the
        // comparison.
        EXPECT_EQ(item->text().remove('&'), c.text);
        // An empty sequence in the table requires that the command has no shortcut.
        EXPECT_EQ(item->shortcut(), c.key);
    }
}
