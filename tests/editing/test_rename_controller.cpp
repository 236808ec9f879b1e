// The rename options dialog: pattern checks, settings, sample, focus and modal runs; and the
// pattern checker for other fields.
#include "dialogs/NSNameFormatter.h"
#include "dialogs/RenameController.h"
#include "dialogs/RenameWindow.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Commits `text` in `field` as Return does.
void enter(QLineEdit* field, const QString& text) {
    // setText() emits no returnPressed, so the signal is raised by hand; this way the window needs
    // neither to be shown nor to have the focus.
    field->setText(text);
    Q_EMIT field->returnPressed();
}

// Each test gets a new window whose controller, reached through delegate(), exposes its fields and
// settings. Most tests commit text with enter(); those about focus, Tab, Escape or the mouse send
// real events to a shown window.
class RenameDialog : public ::testing::Test {
protected:
    QString sample() const { return c.txt_sample->toPlainText(); }
    QPushButton* button(const char* name) const { return window.findChild<QPushButton*>(name); }
    // Runs the dialog modally while `answer` plays the user, and returns exec()'s result.
    int runAnswering(const std::function<void()>& answer) {
        // Queued before exec(), which does not return until the dialog closes; `answer` therefore
        // has to end the dialog, or the test hangs.
        QTimer::singleShot(0, &window, answer);
        return window.exec();
    }
    void showActive() {
        window.show();
        // Focus and key tests need an active window. A failed ASSERT here leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Declared before the window so that it also records what building the dialog traces; the
    // first test expects that to be nothing.
    trace::Capture capture;
    RenameWindow window;
    // Refers to the window's own controller, so it must stay declared after `window`: members are
    // initialised in declaration order.
    RenameController& c = *window.delegate();
};

TEST_F(RenameDialog, StartsWithTheDefaultPatternAndNoSample) {
    EXPECT_EQ(c.window, &window);
    EXPECT_EQ(c.txt_newname->text(), "image##");
    EXPECT_EQ(c.txt_start_number->text(), "1");
    EXPECT_EQ(c.txt_inc->text(), "1");
    EXPECT_TRUE(sample().isEmpty());
    EXPECT_TRUE(c.txt_sample->isReadOnly());
    // get_newname() returns a printf format and get_name() the pattern it came from: the two # of
    // "image##" become %02d.
    EXPECT_EQ(c.get_newname(), "image%02d");
    EXPECT_EQ(c.get_name(), "image##");
    // The order is 0 without a name marker, 1 with $N before the counter, 2 with $N after it, and
    // -1 once a pattern has been refused for its counter.
    EXPECT_EQ(c.get_field_order(), 0);
    EXPECT_EQ(c.number_digits, 2);
    EXPECT_EQ(c.get_start_number(), 1);
    EXPECT_EQ(c.get_inc(), 1);
    // Stays 0 until a run ends; OK then makes it 1 and cancelling makes it -1.
    EXPECT_EQ(c.get_return_value(), 0);
    EXPECT_TRUE(capture.out().isEmpty());
}

TEST(RenamePatterns, AcceptedPatternsSetTheFormatOrderAndSample) {
    // The R1 line gives the index and length of $N: in "photo-$N-###" it starts at 6 and is 2
    // long. Without the marker the index is 2147483647 and the length 0, as with "$n##", because
    // the marker is case-sensitive. A typed % is doubled in the format, so that formatting prints
    // it back as one: "50%-##" becomes "50%%-%02d" and shows 50%-01.
    const struct {
        QString pattern;
        QString format;
        int order;
        int digits;
        QByteArray trace;
    } cases[] = {
        {"photo-$N-###", "photo-%s-%03d", 1, 3,
         "R1 En 6 length 2\nIni: photo-$N-###\nFin: photo-%s-%03d\n"
         "Test: photo-NAME-001,\nphoto-NAME-002,\nphoto-NAME-003...\n"},
        {"###_$N", "%03d_%s", 2, 3,
         "R1 En 4 length 2\nIni: ###_$N\nFin: %03d_%s\nTest: 001_NAME,\n002_NAME,\n003_NAME...\n"},
        {"#", "%01d", 0, 1, "R1 En 2147483647 length 0\nIni: #\nFin: %01d\nTest: 1,\n2,\n3...\n"},
        {"$n##", "$n%02d", 0, 2,
         "R1 En 2147483647 length 0\nIni: $n##\nFin: $n%02d\nTest: $n01,\n$n02,\n$n03...\n"},
        {"50%-##", "50%%-%02d", 0, 2,
         "R1 En 2147483647 length 0\nIni: 50%-##\nFin: 50%%-%02d\nTest: 50%-01,\n50%-02,\n50%-03...\n"},
        {"%1 %s#", "%%1 %%s%01d", 0, 1,
         "R1 En 2147483647 length 0\nIni: %1 %s#\nFin: %%1 %%s%01d\nTest: %1 %s1,\n%1 %s2,\n%1 %s3...\n"},
    };
    for (const auto& k : cases) {
        // A new capture and window for each case, so the expected trace holds one commit and no
        // earlier format can hide a failure.
        trace::Capture capture;
        RenameWindow window;
        RenameController& c = *window.delegate();
        enter(c.txt_newname, k.pattern);
        EXPECT_EQ(capture.out(), k.trace) << k.pattern.toStdString();
        EXPECT_EQ(c.get_newname(), k.format);
        EXPECT_EQ(c.get_field_order(), k.order);
        EXPECT_EQ(c.number_digits, k.digits);
        EXPECT_EQ(c.get_name(), k.pattern);
        EXPECT_EQ(c.txt_newname->text(), k.pattern);
        // The sample is the traced text after "Test: ", less its final line break, which is added
        // back here for the comparison.
        EXPECT_EQ(c.txt_sample->toPlainText() + "\n", QString::fromUtf8(k.trace).section("Test: ", 1));
    }
}

TEST(RenamePatterns, RejectedPatternsKeepTheLastAcceptedFormat) {
    // A missing counter or a second one sets the order to -1. A second $N is refused as well but
    // leaves the order as it was, here 1. "#$N#" fails for its counters: the marker splits the #
    // signs into two runs, and each run counts as one counter.
    const struct {
        QString pattern;
        QByteArray trace;
        int order;   // after an accepted "$N_##" (order 1)
    } cases[] = {
        {"$N", "R1 En 0 length 2\nFaltan los contadores de numeros\n", -1},
        {"", "R1 En 2147483647 length 0\nFaltan los contadores de numeros\n", -1},
        {"##x##", "R1 En 2147483647 length 0\nSolo un contador por nombre\n", -1},
        {"#$N#", "R1 En 1 length 2\nSolo un contador por nombre\n", -1},
        {"$N-$N-##", "R1 En 0 length 2\nMAl, mas de 1 mal\n", 1},
    };
    for (const auto& k : cases) {
        trace::Capture capture;
        RenameWindow window;
        RenameController& c = *window.delegate();
        // Accepting a pattern that differs from the default first shows that a refusal keeps the
        // last accepted format instead of going back to "image##".
        enter(c.txt_newname, "$N_##");
        const QString shown = c.txt_sample->toPlainText();
        capture.clear();
        enter(c.txt_newname, k.pattern);
        EXPECT_EQ(capture.out(), k.trace) << k.pattern.toStdString();
        EXPECT_EQ(c.get_field_order(), k.order) << k.pattern.toStdString();
        // After a refusal the format, pattern, digit count and sample still belong together, all
        // from "$N_##"; only the order and the text in the field may differ.
        EXPECT_EQ(c.get_newname(), "%s_%02d");
        EXPECT_EQ(c.get_name(), "$N_##");
        EXPECT_EQ(c.number_digits, 2);
        EXPECT_EQ(c.txt_sample->toPlainText(), shown);
        EXPECT_EQ(c.txt_newname->text(), k.pattern);   // the field keeps what was typed
    }
}

TEST_F(RenameDialog, ASecondNameMarkerLeavesAnInvalidOrderInvalid) {
    // "abc" has no counter and makes the order -1. The double marker that follows does not touch
    // the order, so the -1 stays until a pattern is accepted.
    enter(c.txt_newname, "abc");
    enter(c.txt_newname, "$N$N#");
    EXPECT_EQ(c.get_field_order(), -1);
    enter(c.txt_newname, "ok#");
    EXPECT_EQ(c.get_field_order(), 0);
    EXPECT_EQ(c.get_newname(), "ok%01d");
}

TEST_F(RenameDialog, NumberFieldsAreCutTowardZeroAndRefreshTheSample) {
    // The leading number is read and its fraction dropped, so "-1.5" gives -1. Text without a
    // number and NaN give 0, and values beyond 32 bits stop at the nearest limit.
    const struct {
        const char* text;
        qint32 value;
    } reads[] = {{"2.9", 2},         {"-1.5", -1},         {"abc", 0},           {"", 0},
                 {"7 apples", 7},    {"-0.5", 0},          {"1e12", INT_MAX},    {"-1e12", INT_MIN},
                 {"2147483647", INT_MAX}, {"inf", INT_MAX}, {"-inf", INT_MIN},   {"nan", 0}};
    for (const auto& r : reads) {
        enter(c.txt_start_number, r.text);
        EXPECT_EQ(c.get_start_number(), r.value) << r.text;
        enter(c.txt_inc, r.text);
        EXPECT_EQ(c.get_inc(), r.value) << r.text;
    }
    // Drops the samples traced by the loop. Its last entry, "nan", leaves the increment at 0.
    capture.clear();
    enter(c.txt_start_number, "10");
    enter(c.txt_inc, "0.9");
    // Each Return refreshes the sample once, hence two traces. The first repeats 10 because the
    // increment is still 0, the second because 0.9 is cut to 0.
    EXPECT_EQ(capture.out(), "Test: image10,\nimage10,\nimage10...\nTest: image10,\nimage10,\nimage10...\n");
    EXPECT_EQ(sample(), "image10,\nimage10,\nimage10...");
}

TEST_F(RenameDialog, NegativeIncrementsCountDownPastZero) {
    enter(c.txt_newname, "###");
    enter(c.txt_start_number, "5");
    enter(c.txt_inc, "-2");
    EXPECT_EQ(sample(), "005,\n003,\n001...");
    enter(c.txt_start_number, "1");
    // The sign uses up one place of the width, so %03d prints -1 as -01. The values run 1, -1, -3.
    EXPECT_EQ(sample(), "001,\n-01,\n-03...");
}

TEST_F(RenameDialog, TheSampleWrapsAtTheEndOfTheIntegerRange) {
    enter(c.txt_start_number, "2147483647");
    // Adding 1 to 2147483647 wraps to -2147483648 instead of stopping at the limit. The two digits
    // asked for are a minimum, so long numbers are not shortened.
    EXPECT_EQ(sample(), "image2147483647,\nimage-2147483648,\nimage-2147483647...");
}

TEST_F(RenameDialog, WhileThePatternIsInvalidTheSampleShowsTheLastAcceptedFormat) {
    enter(c.txt_newname, "$N_##");
    enter(c.txt_newname, "no counter");
    ASSERT_EQ(c.get_field_order(), -1);
    capture.clear();
    enter(c.txt_inc, "5");
    // The number fields keep working while the pattern is refused: start 1 and increment 5 give 1,
    // 6 and 11 in the kept format "%s_%02d".
    EXPECT_EQ(sample(), "NAME_01,\nNAME_06,\nNAME_11...");
    EXPECT_EQ(capture.out(), "Test: NAME_01,\nNAME_06,\nNAME_11...\n");
}

TEST_F(RenameDialog, SettersStoreWithoutCheckingOrRefreshing) {
    // This setter takes the finished printf format, not a # pattern. It leaves get_name() alone,
    // so afterwards the two no longer match.
    c.set_newname("n%03d");
    c.set_start_number(7);
    c.set_inc(0);
    EXPECT_EQ(c.get_newname(), "n%03d");
    EXPECT_EQ(c.get_start_number(), 7);
    EXPECT_EQ(c.get_inc(), 0);
    EXPECT_EQ(c.get_name(), "image##");
    EXPECT_TRUE(sample().isEmpty());
    EXPECT_TRUE(capture.out().isEmpty());
    // After the setters the sample changes only when setTest() is called; an increment of 0
    // repeats 007 three times.
    c.setTest();
    EXPECT_EQ(sample(), "n007,\nn007,\nn007...");
}

TEST_F(RenameDialog, ARejectedPatternTakesTheFocusBack) {
    showActive();
    for (const char* rejected : {"abc", "$N$N#", "#x#"}) {
        c.txt_newname->setText("fine##");   // leaving a valid pattern lets the focus go
        // The focus is moved away before each commit. The pass before ended with it in the pattern
        // field, where a forced return could not be told from no move at all.
        c.txt_inc->setFocus();
        enter(c.txt_newname, "fine##");
        EXPECT_EQ(window.focusWidget(), c.txt_inc);
        enter(c.txt_newname, rejected);
        EXPECT_EQ(window.focusWidget(), c.txt_newname) << rejected;
    }
}

TEST_F(RenameDialog, TabbingAwayTakesNothingUntilReturn) {
    showActive();
    c.txt_newname->setFocus();
    // The field starts with "image##"; without clearing it, the keys would add to a valid pattern
    // and the missing counter would not show.
    c.txt_newname->clear();
    QTest::keyClicks(c.txt_newname, "holiday");
    QTest::keyClick(c.txt_newname, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c.txt_start_number);
    EXPECT_TRUE(capture.out().isEmpty());
    // "holiday" has no counter and would have set the order to -1 had Tab committed it.
    EXPECT_EQ(c.get_field_order(), 0);

    c.txt_newname->setFocus();
    QTest::keyClick(c.txt_newname, Qt::Key_Return);   // a bad pattern keeps the focus
    EXPECT_EQ(QApplication::focusWidget(), c.txt_newname);
    EXPECT_TRUE(capture.outLines().contains("Faltan los contadores de numeros"));
    EXPECT_EQ(c.get_field_order(), -1);
    // The refused text is still in the field, so these keys extend it to "holiday-###", which
    // gives %03d.
    QTest::keyClicks(c.txt_newname, "-###");
    QTest::keyClick(c.txt_newname, Qt::Key_Return);
    EXPECT_EQ(c.get_newname(), "holiday-%03d");
}

TEST_F(RenameDialog, ReturnCommitsThePatternWithoutClosingTheDialog) {
    showActive();
    c.txt_newname->setFocus();
    c.txt_newname->setText("p##");
    QTest::keyClick(c.txt_newname, Qt::Key_Return);
    // Return in a QDialog can press its default button. The dialog must stay open and the return
    // value 0, so here the key commits the field and nothing more.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(c.get_return_value(), 0);
    EXPECT_EQ(sample(), "p01,\np02,\np03...");
}

TEST_F(RenameDialog, OkAfterARejectedPatternClosesWithTheInvalidOrder) {
    // OK closes the dialog even after a refusal, so a return value of 1 does not say that the last
    // pattern was valid. A caller can tell by the order -1; the format and pattern are still the
    // last accepted ones.
    const int result = runAnswering([&] {
        enter(c.txt_newname, "##x##");
        button("ok")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(c.get_return_value(), 1);
    EXPECT_EQ(c.get_field_order(), -1);
    EXPECT_EQ(c.get_newname(), "image%02d");
    EXPECT_EQ(c.get_name(), "image##");
}

TEST_F(RenameDialog, CancelEscapeAndClosingReturnMinusOneAndKeepTheSettings) {
    const std::function<void()> cancels[] = {
        [&] { button("cancel")->click(); },
        [&] { QTest::keyClick(&window, Qt::Key_Escape); },
        [&] { window.close(); },
    };
    for (const auto& cancel : cancels) {
        // A run ended by OK comes first in each pass. It sets the return value to 1, so the -1
        // checked later must come from the cancelled run.
        runAnswering([&] {
            enter(c.txt_newname, "$N-#");
            c.ok(nullptr);
        });
        ASSERT_EQ(c.get_return_value(), 1);
        const int result = runAnswering([&] {
            EXPECT_EQ(c.get_return_value(), 1);   // nothing is reset when the dialog opens
            cancel();
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(c.get_return_value(), -1);
        // Cancelling does not go back to the defaults: what the earlier OK run accepted stays in
        // force.
        EXPECT_EQ(c.get_newname(), "%s-%01d");
        EXPECT_EQ(c.get_field_order(), 1);
    }
}

TEST_F(RenameDialog, EscapeWhileTypingDropsTheEditInsteadOfCommittingIt) {
    const int result = runAnswering([&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        c.txt_newname->setFocus();
        QTest::keyClicks(c.txt_newname, "-$N");
        QTest::keyClick(c.txt_newname, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(c.get_return_value(), -1);
    EXPECT_EQ(c.get_newname(), "image%02d");
    EXPECT_EQ(c.get_field_order(), 0);
    // Accepted and refused patterns both write to the trace, so an empty one shows that no commit
    // was even tried.
    EXPECT_TRUE(capture.out().isEmpty());
}

// Typing in the fields and then clicking Cancel with the mouse: the click takes the focus
// from the field first, which must not commit what was typed.
TEST_F(RenameDialog, ClickingCancelAfterTypingKeepsTheAcceptedSettings) {
    const int result = runAnswering([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The pattern field comes last, so it still holds the focus when Cancel is clicked, while
        // the two number fields have already lost theirs during the loop.
        for (QLineEdit* field : {c.txt_start_number, c.txt_inc, c.txt_newname}) {
            field->setFocus();
            // Selecting the old text makes the typed keys replace it instead of adding to it.
            field->selectAll();
            QTest::keyClicks(field, field == c.txt_newname ? "cancelled-###" : "7");
        }
        QTest::mouseClick(button("cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(c.get_return_value(), -1);
    EXPECT_EQ(c.get_newname(), "image%02d");
    EXPECT_EQ(c.get_name(), "image##");
    EXPECT_EQ(c.get_start_number(), 1);
    EXPECT_EQ(c.get_inc(), 1);
    EXPECT_TRUE(capture.out().isEmpty()) << capture.out().toStdString();
    // The fields show the accepted values again, so a later OK cannot take the cancelled ones.
    EXPECT_EQ(c.txt_newname->text(), "image##");
    EXPECT_EQ(c.txt_start_number->text(), "1");
    EXPECT_EQ(c.txt_inc->text(), "1");
    // A second run with OK and no typing: had the cancelled text stayed in the fields, this OK
    // would take it.
    runAnswering([&] { QTest::mouseClick(button("ok"), Qt::LeftButton); });
    EXPECT_EQ(c.get_newname(), "image%02d");
    EXPECT_EQ(c.get_start_number(), 1);
}

TEST_F(RenameDialog, ClickingOkAfterTypingTakesWhatWasTyped) {
    runAnswering([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        c.txt_newname->setFocus();
        c.txt_newname->selectAll();
        QTest::keyClicks(c.txt_newname, "p-$N-###");
        c.txt_start_number->setFocus();   // leaving the field takes nothing yet
        EXPECT_EQ(c.get_name(), "image##");
        c.txt_start_number->selectAll();
        QTest::keyClicks(c.txt_start_number, "5");
        QTest::mouseClick(button("ok"), Qt::LeftButton);
    });
    EXPECT_EQ(c.get_return_value(), 1);
    EXPECT_EQ(c.get_newname(), "p-%s-%03d");
    EXPECT_EQ(c.get_field_order(), 1);
    EXPECT_EQ(c.get_start_number(), 5);
    // OK takes the pattern before the start number. The first sample therefore still counts from 1
    // and the second from 5; the untouched increment adds no third one.
    EXPECT_EQ(capture.outLines(), QStringList({"R1 En 2 length 2", "Ini: p-$N-###", "Fin: p-%s-%03d",
                                               "Test: p-NAME-001,", "p-NAME-002,", "p-NAME-003...",
                                               "Test: p-NAME-005,", "p-NAME-006,", "p-NAME-007..."}));
}

TEST_F(RenameDialog, APatternWithASlashIsRefusedWithItsReason) {
    showActive();
    // Both patterns have exactly one counter and at most one $N, so the slash alone gets them
    // refused.
    for (const QString& pattern : {QString("../escaped##"), QString("sub/$N-#")}) {
        enter(c.txt_newname, pattern);
        EXPECT_EQ(c.get_field_order(), -1) << pattern.toStdString();
        EXPECT_EQ(c.get_newname(), "image%02d");
        EXPECT_EQ(c.get_name(), "image##");
        // isVisible() is true only while the window itself is shown, which is why this test begins
        // with showActive().
        EXPECT_TRUE(c.label_problem->isVisible());
        EXPECT_TRUE(c.label_problem->text().contains("outside the output folder")) << c.label_problem->text().toStdString();
        EXPECT_TRUE(c.txt_newname->hasFocus());
    }
    // An accepted pattern hides the message again and brings the order back from -1 to 0.
    enter(c.txt_newname, "fine##");
    EXPECT_EQ(c.get_field_order(), 0);
    EXPECT_FALSE(c.label_problem->isVisible());
}

TEST(NameFormatter, AcceptsWhatThePatternFieldAccepts) {
    trace::Capture capture;
    NSNameFormatter formatter;
    const struct {
        QString text;
        bool valid;
    } cases[] = {{"image##", true}, {"photo-$N-###", true}, {"50%-##", true}, {"$n#", true},
                 {"", false},       {"$N", false},          {"$N$N#", false}, {"#x#", false}};
    for (const auto& k : cases) {
        // validate() takes its text by non-const reference, so the constant table entry is copied
        // first.
        QString text = k.text;
        int pos = 0;
        // A bad pattern is Intermediate, not Invalid: a QLineEdit refuses keys that lead to
        // Invalid text, and a pattern has no counter yet while it is being typed.
        EXPECT_EQ(formatter.validate(text, pos), k.valid ? QValidator::Acceptable : QValidator::Intermediate)
            << k.text.toStdString();
        // A marker value, to show that the output is written on success only. With a null output
        // the call merely reports whether the text is valid.
        QString value = "untouched";
        EXPECT_EQ(formatter.getObjectValue(&value, k.text), k.valid);
        EXPECT_EQ(value, k.valid ? k.text : "untouched");
        EXPECT_EQ(formatter.getObjectValue(nullptr, k.text), k.valid);
        EXPECT_EQ(formatter.stringForObjectValue(k.text), k.text);
    }
    // These checks write no trace, unlike the same patterns committed in the dialog.
    EXPECT_TRUE(capture.out().isEmpty());
}

TEST(NameFormatter, LetsAFieldKeepTypingThroughInvalidPatterns) {
    NSNameFormatter formatter;
    QLineEdit field;
    field.setValidator(&formatter);
    QTest::keyClicks(&field, "a$N");
    EXPECT_EQ(field.text(), "a$N");
    EXPECT_FALSE(field.hasAcceptableInput());
    // Completes "a$N##", with one marker and one counter, so the same field now holds acceptable
    // input.
    QTest::keyClicks(&field, "##");
    EXPECT_TRUE(field.hasAcceptableInput());
}

}  // namespace
