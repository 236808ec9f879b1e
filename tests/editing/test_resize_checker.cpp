// The resize options dialog: its controller's arithmetic, modes, results and modal runs.
#include "dialogs/FloatField.h"
#include "dialogs/RadioMatrix.h"
#include "dialogs/ResizeChecker.h"
#include "dialogs/ResizeWindow.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test starts from a new dialog and reads results from its controller, reached through
// delegate(). A commit here is editingFinished, which a QLineEdit sends on Return and also on
// losing the focus; setting the text alone changes no size.
class ResizeDialog : public ::testing::Test {
protected:
    // Commits `text` in `field` as Return or leaving the field does.
    static void enter(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }
    QString newSize() const { return c.new_size->text(); }
    QList<QLineEdit*> fields() const {
        return {c.txt_width, c.txt_height, c.txt_width_per, c.txt_height_per, c.txt_longest};
    }
    QList<QAbstractButton*> modeButtons() const { return {c.radio_size, c.radio_size_per, c.radio_longest}; }
    QAbstractButton* button(const char* name) const { return window.findChild<QPushButton*>(name); }
    // Runs the dialog modally while `answer` plays the user, and returns exec()'s result.
    int runAnswering(const std::function<void()>& answer) {
        // The timer must be set before exec(), which blocks until `answer` has closed the dialog.
        QTimer::singleShot(0, &window, answer);
        return window.exec();
    }

    // The order of these three matters: the capture is running before the window is built, and `c`
    // refers to a controller that the window must already have.
    trace::Capture capture;
    ResizeWindow window;
    ResizeChecker& c = *window.delegate();
};

TEST(ResizeFieldNumbers, ReadTheLeadingNumberAndShowCompactly) {
    // Reading stops at the first character that does not fit, so "2,5" gives 2: the decimal sign
    // is a point. Text with no leading number gives 0, not an error.
    const struct {
        const char* text;
        float value;
    } reads[] = {{"12abc", 12}, {"abc", 0}, {"", 0}, {" 7.5", 7.5f}, {"-3", -3}, {"1e3", 1000}, {"2,5", 2}};
    for (const auto& r : reads) EXPECT_EQ(floatValue(r.text), r.value) << r.text;
    EXPECT_EQ(floatText(480), "480");
    EXPECT_EQ(floatText(12.5f), "12.5");
    // Seven significant digits are kept, and trailing zeros are dropped as in "480".
    EXPECT_EQ(floatText(1000.0f / 3.0f), "333.3333");
}

TEST_F(ResizeDialog, StartsInPixelModeWithTheLockOnAndNothingChosen) {
    EXPECT_TRUE(c.radio_size->isChecked());
    EXPECT_FALSE(c.radio_size_per->isChecked() || c.radio_longest->isChecked());
    EXPECT_EQ(c.radio_standard_sizes->selectedRow(), -1);
    for (QLineEdit* field : fields()) {
        EXPECT_TRUE(field->text().isEmpty());
        // Only the two fields of the checked mode accept input; the per cent and longest side
        // fields start disabled.
        EXPECT_EQ(field->isEnabled(), field == c.txt_width || field == c.txt_height);
    }
    EXPECT_TRUE(c.preserve_aspect->isChecked() && c.preserve_aspect->isEnabled());
    EXPECT_EQ(c.window, &window);
    for (float value : {c._w, c._h, c._aspect, c.w_out, c.h_out, c.longest}) EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(c.getReturnValue(), 0);
    EXPECT_EQ(c.getResizeMode(), 0);
}

TEST_F(ResizeDialog, SetDimensionsShowsAndTracesTheSizeAndChangesNothingElse) {
    // No image size is known yet, so the aspect is 0 and the locked height comes out as 640 x 0 =
    // 0.
    enter(c.txt_width, "640");
    capture.clear();
    c.setDimensions(1024, 768);
    EXPECT_EQ(c.curr_size->text(), "1024 x 768 pixels");
    EXPECT_EQ(capture.out(), "INICIALES: 1024 x 768 pixels");
    // The aspect is height over width, 768 / 1024. The handlers multiply a width by it and divide
    // a height by it.
    EXPECT_EQ(c._aspect, 0.75f);
    EXPECT_EQ(c.txt_width->text(), "640");
    // A new image size does not recompute the output; the 640 x 0 entered earlier stands until the
    // next field action.
    EXPECT_EQ(c.w_out, 640.0f);
    EXPECT_EQ(newSize(), "640 x 0 pixels");

    c.setDimensions(99.9f, 0.5f);  // shown cut toward zero, kept whole
    EXPECT_EQ(c.curr_size->text(), "99 x 0 pixels");
    EXPECT_EQ(c._w, 99.9f);
    EXPECT_EQ(c._aspect, 0.5f / 99.9f);
}

TEST_F(ResizeDialog, WithTheLockOnEachPixelFieldSetsTheOther) {
    c.setDimensions(1024, 768);
    enter(c.txt_width, "640");
    EXPECT_EQ(c.txt_height->text(), "480");
    EXPECT_EQ(newSize(), "640 x 480 pixels");
    EXPECT_EQ(c.getWidth(), 640.0f);
    EXPECT_EQ(c.getHeight(), 480.0f);

    // The other way round, the height is divided by the aspect: 600 / 0.75 = 800.
    enter(c.txt_height, "600");
    EXPECT_EQ(c.txt_width->text(), "800");
    EXPECT_EQ(newSize(), "800 x 600 pixels");

    enter(c.txt_height, "250");  // the width is what its field shows
    EXPECT_EQ(c.txt_width->text(), "333.3333");
    // 250 / 0.75 is 333.33..., but the result is the float read back from the shown text
    // "333.3333", so field and size agree. The label cuts it to 333.
    EXPECT_EQ(c.getWidth(), 333.3333f);
    EXPECT_EQ(newSize(), "333 x 250 pixels");
}

TEST_F(ResizeDialog, WithoutTheLockTheOtherFieldStaysAsItIs) {
    // The lock acts only when its box is both ticked and enabled; these are the other three
    // combinations.
    const struct {
        bool ticked;
        bool enabled;
    } locks[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& lock : locks) {
        c.preserve_aspect->setChecked(lock.ticked);
        c.setEnabledAspectRatio(lock.enabled);
        c.setDimensions(1024, 768);
        // Set without a commit, yet the width handler picks it up, because it reads both pixel
        // fields.
        c.txt_height->setText("100");
        enter(c.txt_width, "640");
        EXPECT_EQ(c.txt_height->text(), "100");
        EXPECT_EQ(newSize(), "640 x 100 pixels");
        enter(c.txt_width_per, "50");
        EXPECT_TRUE(c.txt_height_per->text().isEmpty());
        EXPECT_EQ(c.getWidth(), 512.0f);
        // The empty height field reads as 0 per cent, so the height is 0 while the width is 50% of
        // 1024 = 512.
        EXPECT_EQ(c.getHeight(), 0.0f);
    }
}

TEST_F(ResizeDialog, PerCentFieldsGiveTheSizeOfTheImageHanded) {
    c.setDimensions(1024, 768);
    enter(c.txt_width_per, "50");
    EXPECT_EQ(c.txt_height_per->text(), "50");
    EXPECT_EQ(newSize(), "512 x 384 pixels");
    enter(c.txt_height_per, "25");
    EXPECT_EQ(c.txt_width_per->text(), "25");
    EXPECT_EQ(newSize(), "256 x 192 pixels");

    c.setDimensions(25, 20);  // fractions are kept, only the display cuts them
    enter(c.txt_width_per, "50");
    // 50% of 25 is 12.5. Callers get the fraction, and only the label shows 12.
    EXPECT_EQ(c.getWidth(), 12.5f);
    EXPECT_EQ(c.getHeight(), 10.0f);
    EXPECT_EQ(newSize(), "12 x 10 pixels");
    EXPECT_EQ(c.getResizeMode(), 0);
}

TEST_F(ResizeDialog, LongestSideFollowsTheImageShape) {
    const struct {
        // The longer side gets the typed length and the other follows the aspect: 800 x 0.75 = 600
        // for the wide image, 800 / (1024 / 768) = 600 for the tall one. A square gets 800 on both
        // sides.
        float w, h, wOut, hOut;
    } shapes[] = {{1024, 768, 800, 600}, {768, 1024, 600, 800}, {500, 500, 800, 800}};
    c.radio_longest->click();
    for (const auto& s : shapes) {
        c.setDimensions(s.w, s.h);
        enter(c.txt_longest, "800");
        EXPECT_EQ(c.getWidth(), s.wOut);
        EXPECT_EQ(c.getHeight(), s.hOut);
        EXPECT_EQ(c.getLongest(), 800.0f);
        EXPECT_EQ(newSize(), QString::asprintf("%d x %d pixels", int(s.wOut), int(s.hOut)));
    }
    c.radio_size->click();
    enter(c.txt_longest, "400");  // a field action leaves the mode alone
    EXPECT_EQ(c.getResizeMode(), 0);
    EXPECT_EQ(c.getLongest(), 400.0f);
}

TEST_F(ResizeDialog, StandardSizesSetTheSizeTurnTheModesOffAndDisableTheFields) {
    // The sizes are taken as listed, not worked out from an image: none is set here, and 1280 x
    // 768 has another shape than the 4:3 rows.
    const struct {
        int row;
        const char* label;
        float w, h;
    } sizes[] = {{0, "320 x 240", 320, 240},   {1, "640 x 480", 640, 480},   {2, "1024 x 768", 1024, 768},
                 {3, "1280 x 960", 1280, 960}, {4, "1280 x 768", 1280, 768}, {5, "1600 x 1200", 1600, 1200}};
    ASSERT_EQ(c.radio_standard_sizes->numberOfRows(), 6);
    for (const auto& s : sizes) {
        // Clicking a mode first gives the cell something to turn off in each pass; it also sets
        // the resize mode to 1, which the cell must bring back to 0.
        c.radio_longest->click();
        QAbstractButton* cell = c.radio_standard_sizes->cellAt(s.row, 0);
        EXPECT_EQ(cell->text(), s.label);
        cell->click();
        EXPECT_EQ(c.radio_standard_sizes->selectedRow(), s.row);
        EXPECT_EQ(c.getWidth(), s.w);
        EXPECT_EQ(c.getHeight(), s.h);
        EXPECT_EQ(newSize(), QStringLiteral("%1 pixels").arg(s.label));
        EXPECT_EQ(c.getResizeMode(), 0);
        for (QAbstractButton* mode : modeButtons()) EXPECT_FALSE(mode->isChecked()) << s.row;
        for (QLineEdit* field : fields()) EXPECT_FALSE(field->isEnabled()) << s.row;
    }
    c.radio_standard_sizes->cellAt(5, 0)->click();  // a click keeps the chosen row on
    EXPECT_EQ(c.radio_standard_sizes->selectedRow(), 5);
}

TEST_F(ResizeDialog, ModeButtonsEnableTheirFieldsAndTurnEveryOtherChoiceOff) {
    // The window is shown because the loop also checks which field a mode button gives the focus
    // to.
    window.show();
    const struct {
        QAbstractButton* button;
        QList<QLineEdit*> enabled;
        int mode;
    } modes[] = {{c.radio_size, {c.txt_width, c.txt_height}, 0},
                 {c.radio_size_per, {c.txt_width_per, c.txt_height_per}, 0},
                 {c.radio_longest, {c.txt_longest}, 1}};
    for (const auto& m : modes) {
        // Choosing row 2 first clears the modes and sets 1024 x 768, so the checks see the mode
        // button undo the row but keep its size.
        c.radio_standard_sizes->cellAt(2, 0)->click();
        m.button->click();
        for (QAbstractButton* other : modeButtons()) EXPECT_EQ(other->isChecked(), other == m.button);
        EXPECT_EQ(c.radio_standard_sizes->selectedRow(), -1);
        for (QLineEdit* field : fields()) EXPECT_EQ(field->isEnabled(), m.enabled.contains(field));
        EXPECT_EQ(window.focusWidget(), m.enabled.first());
        EXPECT_EQ(c.getResizeMode(), m.mode);
        EXPECT_EQ(c.getWidth(), 1024.0f);  // the size waits for the next field action
        m.button->click();                 // a second click keeps the mode
        EXPECT_TRUE(m.button->isChecked());
    }
}

TEST_F(ResizeDialog, ChoicesRewriteTheResizedDimensions) {
    // Removes the stored pair, so that a value found afterwards must have been written by the
    // action under test.
    const auto forget = [] {
        QSettings s("Pelmora", "Pelmora");
        s.remove("RES_WIDTH");
        s.remove("RES_HEIGHT");
    };
    c.setDimensions(1024, 768);
    forget();
    enter(c.txt_width, "640");
    {
        QSettings s("Pelmora", "Pelmora");
        EXPECT_EQ(s.value("RES_WIDTH").toDouble(), 640.0);
        EXPECT_EQ(s.value("RES_HEIGHT").toDouble(), 480.0);
    }
    forget();
    // Row 1 is 640 x 480, the size already in force. The write must not be skipped for being
    // unchanged, since the stored pair has just been removed.
    c.radio_standard_sizes->cellAt(1, 0)->click();  // the same size again is written again
    EXPECT_EQ(settings::resizedWidth(), 640.0f);
    EXPECT_EQ(settings::resizedHeight(), 480.0f);
    c.setDimensions(25, 20);
    enter(c.txt_width_per, "50");
    // The stored width is the unrounded 12.5, not the 12 that the label shows.
    EXPECT_EQ(settings::resizedWidth(), 12.5f);
}

TEST_F(ResizeDialog, AZeroSizePassesNonFiniteValuesOnAndShowsThemDefined) {
    // 0 / 0 makes the aspect NaN. The typed length then goes to the height, and the width, worked
    // out from the aspect, is NaN too.
    c.setDimensions(0, 0);
    EXPECT_EQ(c.curr_size->text(), "0 x 0 pixels");
    EXPECT_TRUE(std::isnan(c._aspect));
    c.radio_longest->click();
    enter(c.txt_longest, "800");
    EXPECT_TRUE(std::isnan(c.getWidth()));
    EXPECT_EQ(c.getHeight(), 800.0f);
    EXPECT_EQ(newSize(), "0 x 800 pixels");

    // With only the width 0 the aspect is 768 / 0 = infinity, so the locked height is infinite and
    // its field reads "inf".
    c.setDimensions(0, 768);
    c.radio_size->click();
    enter(c.txt_width, "640");
    EXPECT_EQ(c.txt_height->text(), "inf");
    EXPECT_TRUE(std::isinf(c.getHeight()));
    EXPECT_EQ(newSize(), "640 x 2147483647 pixels");
}

// The user types a width into the real field, commits it with Return (which must not
// close the dialog) and clicks OK; a second run with a plain OK returns the same.
TEST_F(ResizeDialog, ModalRunTypedWidthThenOkAndTheStateCarriesOver) {
    c.setDimensions(1024, 768);
    bool stillOpenAfterReturn = false;
    const int result = runAnswering([&] {
        QTest::keyClicks(c.txt_width, "640");
        QTest::keyClick(c.txt_width, Qt::Key_Return);
        stillOpenAfterReturn = window.isVisible();
        EXPECT_EQ(c.txt_height->text(), "480");
        EXPECT_EQ(newSize(), "640 x 480 pixels");
        QTest::mouseClick(button("ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(stillOpenAfterReturn);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    // The first pass checks the typed run, then runs the dialog again with a plain OK; the second
    // pass checks that this run returned the same values.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(c.getReturnValue(), 1);
        EXPECT_EQ(c.getResizeMode(), 0);
        EXPECT_EQ(c.getWidth(), 640.0f);
        EXPECT_EQ(c.getHeight(), 480.0f);
        runAnswering([&] { button("ok")->click(); });
    }
    EXPECT_EQ(c.txt_width->text(), "640");
}

// OK reports 1 even when nothing was entered, with every size 0, so callers have to handle a zero
// size themselves.
TEST_F(ResizeDialog, OkOnTheFirstRunReturnsZeros) {
    EXPECT_EQ(runAnswering([&] { c.ok(nullptr); }), QDialog::Accepted);
    EXPECT_EQ(c.getReturnValue(), 1);
    EXPECT_EQ(c.getResizeMode(), 0);
    EXPECT_EQ(c.getWidth(), 0.0f);
    EXPECT_EQ(c.getHeight(), 0.0f);
    EXPECT_EQ(c.getLongest(), 0.0f);
}

TEST_F(ResizeDialog, LongestModeWithoutTypingKeepsThePreviousLength) {
    c.setDimensions(1024, 768);
    c.radio_longest->click();
    enter(c.txt_longest, "800");
    // Going back to pixel mode and entering 100 gives a newer size, but the length 800 from before
    // is kept apart from it.
    c.radio_size->click();
    enter(c.txt_width, "100");
    runAnswering([&] {
        // Choosing the mode does not recompute anything. With mode 1 the result is the length from
        // getLongest(), here still the 800 of the earlier entry.
        c.radio_longest->click();
        button("ok")->click();
    });
    EXPECT_EQ(c.getReturnValue(), 1);
    EXPECT_EQ(c.getResizeMode(), 1);
    EXPECT_EQ(c.getLongest(), 800.0f);
}

TEST_F(ResizeDialog, CancelButtonEscapeAndClosingReturnMinusOne) {
    const std::function<void()> cancels[] = {
        [this] { QTest::mouseClick(button("cancel"), Qt::LeftButton); },
        [this] { QTest::keyClick(&window, Qt::Key_Escape); },
        [this] { window.close(); },
    };
    for (const auto& cancel : cancels) {
        // An OK run first sets the value to 1, so each way of cancelling has to change it to -1
        // itself.
        runAnswering([&] { c.ok(nullptr); });
        ASSERT_EQ(c.getReturnValue(), 1);
        EXPECT_EQ(runAnswering(cancel), QDialog::Rejected);
        EXPECT_EQ(c.getReturnValue(), -1);
        EXPECT_FALSE(window.isVisible());
    }
}

}  // namespace
