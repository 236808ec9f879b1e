// The batch window's job list, options and run, through its controller.
#include "batch/BatchController.h"
#include "batch/BatchWindow.h"
#include "batch/FileBrowser.h"
#include "batch/JobListModel.h"
#include "viewer/AppController.h"
#include "viewer/MainWindow.h"
#include "dialogs/RenameController.h"
#include "dialogs/RenameWindow.h"
#include "dialogs/ResizeChecker.h"
#include "dialogs/ResizeWindow.h"
#include "platform/FileServices.h"
#include "platform/ImageCodec.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Gives each test a batch window of its own, with a temporary folder for its files. The trace
// capture is made first and removed last, so it also covers the building and closing of the
// windows. c belongs to the window and may be used only until TearDown.
class BatchSetup : public ::testing::Test {
protected:
    void SetUp() override {
        capture = std::make_unique<trace::Capture>();
        resizeWindow = std::make_unique<ResizeWindow>();
        window = std::make_unique<BatchWindow>(resizeWindow.get());
        c = window->delegate();
    }
    // The batch window goes first, because it was given a pointer to the resize window.
    void TearDown() override {
        window.reset();
        resizeWindow.reset();
        capture.reset();
    }
    // Clicks a check box as the user would: its state flips and it sends its action.
    void click(QAbstractButton* box) { box->click(); }
    // Starts the run and waits, with the window's events flowing, until it has ended.
    void runToEnd() {
        // The spy has to exist before the start, since a run may end inside bt_start. When the run
        // was refused or is already over, isRunning() is false and there is nothing to wait for.
        QSignalSpy ended(c, &BatchController::runEnded);
        c->bt_start(nullptr);
        if (c->isRunning()) {
            ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
        }
    }
    // `count` small PNG sources.
    QStringList sources(int count) {
        QStringList paths;
        // The red part grows by 8 with each image and must stay within 255, which allows 32
        // images; the largest count used below is 30.
        for (int i = 0; i < count; ++i)
            paths << temp.saveImage(QStringLiteral("in/s%1.png").arg(i), solidImage(200, 150, QColor(i * 8, 80, 40)), "png");
        return paths;
    }
    // Found by a word of its label, as the controller's fields used here do not include it; null
    // when no button has that word.
    QAbstractButton* overwriteBox() const {
        for (auto* b : window->findChildren<QAbstractButton*>())
            if (b->text().contains("existing")) return b;
        return nullptr;
    }

    TempFolder temp;
    std::unique_ptr<trace::Capture> capture;
    std::unique_ptr<ResizeWindow> resizeWindow;
    std::unique_ptr<BatchWindow> window;
    BatchController* c = nullptr;
};

TEST_F(BatchSetup, StartsWithTheDefaults) {
    EXPECT_EQ(c->txt_outdir->text(), files::homeDirectory() + "/Pictures/batch");
    EXPECT_EQ(c->popup_format->count(), 6);
    // The order of the entries matters, because the format is chosen by the entry's index, 0 to 5.
    EXPECT_EQ(c->popup_format->itemText(0), "JPG");
    EXPECT_EQ(c->popup_format->itemText(5), "TIFF");
    EXPECT_EQ(c->extension, ".jpg");
    EXPECT_FLOAT_EQ(c->quality, 0.75f);
    EXPECT_EQ(c->format, BitmapFileType::TIFF);
    EXPECT_TRUE(c->datos.isEmpty());
}

TEST_F(BatchSetup, ControlsOfAnOperationAreEnabledOnlyWhileItIsOnFromTheFirstShowing) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The last argument names the step, so that a failure tells at which point the controls were
    // wrong.
    const auto expectEnabled = [&](bool convert, bool resize, bool rename, const char* when) {
        EXPECT_EQ(c->check_convert->isChecked(), convert) << when;
        EXPECT_EQ(c->quality_slider->isEnabled(), convert) << when;
        EXPECT_EQ(c->popup_format->isEnabled(), convert) << when;
        EXPECT_EQ(c->resize_options->isEnabled(), resize) << when;
        EXPECT_EQ(c->rename_options->isEnabled(), rename) << when;
        EXPECT_EQ(c->txt_name->isEnabled(), rename) << when;
    };
    expectEnabled(false, false, false, "at the first showing");
    // Switching resizing on switches conversion on too, hence two true values after a single
    // click.
    click(c->check_resize);
    expectEnabled(true, true, false, "resizing on");
    // Taking resizing off leaves conversion on, so that needs a click of its own. Had it gone off
    // as well, the second click would switch it on again and the next check would fail.
    click(c->check_resize);
    click(c->check_convert);
    expectEnabled(false, false, false, "both off again");
    click(c->check_rename);
    expectEnabled(false, false, true, "renaming on");
    // Showing the window again must not set the controls back to their first state.
    window->hide();
    window->show();
    expectEnabled(false, false, true, "shown again");
}

// The browser's part of the window: at least 40 % at first, then where the user drags the
// splitter, also in the next window.
TEST_F(BatchSetup, TheBrowserTakesAUsefulShareKeptFromWindowToWindow) {
    const auto browserShare = [](BatchWindow& w) {
        return double(w.delegate()->filebrowser->height()) / w.height();
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_GE(browserShare(*window), 0.4);

    auto* split = window->findChild<QSplitter*>("browser_split");
    ASSERT_NE(split, nullptr);
    // Handle 1 lies between the first and the second widget; a splitter's handle 0 is never shown.
    QWidget* handle = split->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Dragging 150 pixels down makes the browser taller, as it lies above the handle.
    QTest::mouseMove(handle, grip + QPoint(0, 150));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 150));
    const double dragged = browserShare(*window);
    EXPECT_GT(dragged, 0.55);

    // A second window, built after the drag, has to start with the share the user left in the
    // first.
    BatchWindow next(resizeWindow.get());
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    // A small difference is allowed because heights are whole pixels.
    EXPECT_NEAR(browserShare(next), dragged, 0.02);
    // The share outlives the windows, so it is put back to a middle value for whatever runs next.
    settings::setBatchBrowserShare(0.5);
}

TEST_F(BatchSetup, ResizingBringsConversionAndConversionOffKeepsTheChoice) {
    // The popup and the slider are set while no operation is on. Ticking resize must then bring
    // conversion with exactly this choice: index 5 and 60 give TIFF, .tif and 0.6.
    c->popup_format->setCurrentIndex(5);
    c->quality_slider->setValue(60);
    click(c->check_resize);
    EXPECT_TRUE(c->resize);
    EXPECT_TRUE(c->convert);
    EXPECT_TRUE(c->check_convert->isChecked());
    EXPECT_TRUE(c->popup_format->isEnabled());
    EXPECT_TRUE(c->quality_slider->isEnabled());
    EXPECT_TRUE(c->resize_options->isEnabled());
    EXPECT_EQ(c->format, BitmapFileType::TIFF);
    EXPECT_EQ(c->extension, ".tif");
    EXPECT_FLOAT_EQ(c->quality, 0.6f);
    // No size has been chosen in the resize dialog yet, so the mode is 0 and the width 0.
    EXPECT_EQ(c->resize_mode, 0);
    EXPECT_EQ(c->res_w, 0.0f);

    // Conversion may be switched off on its own: resizing stays on, and the chosen extension is
    // kept for the next time.
    click(c->check_convert);
    EXPECT_FALSE(c->convert);
    EXPECT_TRUE(c->resize);
    EXPECT_FALSE(c->popup_format->isEnabled());
    EXPECT_EQ(c->extension, ".tif");
}

TEST_F(BatchSetup, FormatPopupAndQualitySlider) {
    const struct {
        int index;
        BitmapFileType type;
        const char* extension;
    } cases[] = {{0, BitmapFileType::JPEG, ".jpg"}, {1, BitmapFileType::PNG, ".png"}, {2, BitmapFileType::BMP, ".bmp"},
                 {3, BitmapFileType::GIF, ".gif"},  {4, BitmapFileType::JPEG2000, ".jp2"},
                 {5, BitmapFileType::TIFF, ".tif"}};
    for (const auto& k : cases) {
        c->popup_format->setCurrentIndex(k.index);
        // The handler is called directly, so the result does not depend on which of the combo
        // box's signals it is connected to.
        c->popup_format_changed(c->popup_format);
        EXPECT_EQ(c->format, k.type);
        EXPECT_EQ(c->extension, k.extension);
    }
    // Index -1 means that no entry is selected; the type and extension of the last case, .tif,
    // then stay.
    c->popup_format->setCurrentIndex(-1);
    c->popup_format_changed(c->popup_format);
    EXPECT_EQ(c->extension, ".tif");

    capture->clear();
    // A slider reports a value only when it changes. Moving to 30 first makes sure that going to
    // 75 is a change, even if the slider already stood there.
    c->quality_slider->setValue(30);
    c->quality_slider->setValue(75);
    EXPECT_FLOAT_EQ(c->quality, 0.75f);
    EXPECT_EQ(c->txt_quality->text(), "75");
    EXPECT_EQ(capture->outLines().last(), "Q:0.750000");
}

TEST_F(BatchSetup, RenamingCopiesTheDialogsSettings) {
    click(c->check_rename);
    EXPECT_TRUE(c->rename);
    // Ticking the box is enough to take over the dialog's initial pattern, image##, whose two #
    // become %02d.
    EXPECT_EQ(c->newname, "image%02d");
    EXPECT_EQ(c->field_order, 0);
    EXPECT_EQ(c->start_value, 1);
    EXPECT_EQ(c->inc, 1);
    EXPECT_EQ(c->txt_name->text(), "image##");
    EXPECT_TRUE(c->txt_name->isEnabled());

    RenameController* dialog = c->rename_window->delegate();
    // bt_rename_options does not return until its dialog is closed, so the user's part is queued
    // beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, c, [dialog] {
        dialog->txt_newname->setText("$N_###");
        dialog->changed_newname(dialog->txt_newname);
        dialog->ok(nullptr);
    });
    c->bt_rename_options(nullptr);
    // The pattern $N_### becomes %s_%03d, and the field order changes from 0 to 1 now that the
    // name is in it, ahead of the counter.
    EXPECT_EQ(c->newname, "%s_%03d");
    EXPECT_EQ(c->field_order, 1);
    EXPECT_EQ(c->txt_name->text(), "$N_###");

    // The text is changed and then cancelled: the dialog's edits must reach the controller through
    // OK alone.
    QTimer::singleShot(0, c, [dialog] {
        dialog->txt_newname->setText("x#");
        dialog->changed_newname(dialog->txt_newname);
        dialog->cancel(nullptr);
    });
    c->bt_rename_options(nullptr);
    EXPECT_EQ(c->newname, "%s_%03d");
    // Switching renaming off disables its button but keeps the pattern, so ticking the box again
    // need not start over.
    click(c->check_rename);
    EXPECT_FALSE(c->rename);
    EXPECT_FALSE(c->rename_options->isEnabled());
    EXPECT_EQ(c->newname, "%s_%03d");
}

TEST_F(BatchSetup, ResizeOptionsRunWithTheLockDisabledAndCopyOnOk) {
    ResizeChecker* dialog = resizeWindow->delegate();
    // Starts as true, so that the check fails if the queued function did not run at all.
    bool lockEnabledDuringRun = true;
    QTimer::singleShot(0, c, [&] {
        lockEnabledDuringRun = dialog->preserve_aspect->isEnabled();
        // Chooses the longest side in place of width and height, which is mode 1 in the
        // controller.
        dialog->radio_longest_changed(nullptr);
        dialog->txt_longest->setText("400");
        dialog->changed_longest(dialog->txt_longest);
        dialog->ok(nullptr);
    });
    c->bt_resize_options(nullptr);
    EXPECT_FALSE(lockEnabledDuringRun);
    // The lock is off only while the batch window runs the dialog, and it must be usable again
    // afterwards.
    EXPECT_TRUE(dialog->preserve_aspect->isEnabled());
    EXPECT_EQ(c->resize_mode, 1);
    EXPECT_FLOAT_EQ(c->longest, 400.0f);

    // Cancelling must leave the mode chosen in the first round.
    QTimer::singleShot(0, c, [&] { dialog->cancel(nullptr); });
    c->bt_resize_options(nullptr);
    EXPECT_EQ(c->resize_mode, 1);
}

TEST_F(BatchSetup, JobListRemovesFromTheBottomUpAndByDoubleClick) {
    c->datos = {"/a", "/b", "/c", "/d", "/e"};
    c->reloadTable();
    QItemSelectionModel* selection = c->table_archivos->selectionModel();
    // Rows 1 and 3 are /b and /d. Removed from the top down, /b would go first, /e would move up
    // to row 3 and be removed in place of /d.
    for (int row : {1, 3})
        selection->select(c->jobListModel()->index(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    c->bt_remove(nullptr);
    EXPECT_EQ(c->datos, QStringList({"/a", "/c", "/e"}));

    // Both click handlers get a null sender and work on the table's current row, which is /c at
    // row 1.
    c->table_archivos->setCurrentIndex(c->jobListModel()->index(1));
    capture->clear();
    c->tableViewClick(nullptr);
    EXPECT_EQ(capture->outLines(), QStringList({"ROW 1 Item /c"}));
    c->tableViewDoubleClick(nullptr);
    EXPECT_EQ(c->datos, QStringList({"/a", "/e"}));

    // An edited cell replaces its entry.
    c->jobListModel()->setData(c->jobListModel()->index(0), "/z", Qt::EditRole);
    // The edit goes through the model into datos itself, so there is no second list to bring into
    // line.
    EXPECT_EQ(c->datos.first(), "/z");
}

TEST_F(BatchSetup, OverwriteFollowsItsBoxAndChooseSetsTheOutputFolder) {
    QAbstractButton* box = overwriteBox();
    ASSERT_NE(box, nullptr);
    click(box);
    EXPECT_TRUE(c->overwrite);
    click(box);
    EXPECT_FALSE(c->overwrite);

    QString start;
    // Stands in for the folder panel: it notes the folder the panel would open at, and its empty
    // answer means the user cancelled, which must leave the text alone.
    c->runOutputFolderPanel = [&](const QString& from) { start = from; return QString(); };
    c->bt_choose(nullptr);
    EXPECT_EQ(start, files::homeDirectory() + "/Pictures/batch");   // where the outputs go now
    EXPECT_EQ(c->txt_outdir->text(), files::homeDirectory() + "/Pictures/batch");
    c->runOutputFolderPanel = [&](const QString& from) { start = from; return temp.path(); };
    c->bt_choose(nullptr);
    EXPECT_EQ(c->txt_outdir->text(), temp.path());
    // Asked again, the panel must open at the folder just chosen.
    c->bt_choose(nullptr);
    EXPECT_EQ(start, temp.path());
    // "~/..." is the home folder; a text that is no full path starts at home.
    for (const auto& [typed, from] : {std::pair{QString("~/out"), files::homeDirectory() + "/out"},
                                      std::pair{QString("relative"), files::homeDirectory()}}) {
        c->txt_outdir->setText(typed);
        c->bt_choose(nullptr);
        EXPECT_EQ(start, from) << typed.toStdString();
    }
}

TEST_F(BatchSetup, TheOutputFolderMayStartWithATildeButMustNotBeRelative) {
    // The home folder is moved into the temporary folder, so that outputs under ~ land there and
    // not in the user's own. It has to be put back at the end, because the environment is shared
    // by the whole process.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", temp.path().toUtf8());
    const QString source = temp.saveImage("in/a.png", solidImage(8, 6, Qt::red), "png");
    click(c->check_convert);
    // Outputs are named after the source without an extension here, a.png giving a. A tilde means
    // home only by itself or before a slash, so ~other/x counts as a relative path and is refused.
    const struct {
        QString typed;
        QString output;   // empty: refused
    } cases[] = {{"~", temp.file("a")}, {"~/out/sub", temp.file("out/sub/a")}, {"out/rel", {}}, {"~other/x", {}}};
    for (const auto& k : cases) {
        c->datos = {source};
        c->txt_outdir->setText(k.typed);
        // Cleared so that the text of the round before cannot satisfy the checks.
        c->label_log->clear();
        runToEnd();
        if (k.output.isEmpty()) {
            EXPECT_TRUE(c->label_log->text().contains("is not a full path")) << c->label_log->text().toStdString();
            // If a relative path were accepted, it would be created under the current folder,
            // which is where this looks.
            EXPECT_FALSE(QFileInfo::exists(k.typed)) << k.typed.toStdString();
        } else {
            EXPECT_EQ(c->label_log->text(), "Batch Convert Finalished") << k.typed.toStdString();
            EXPECT_TRUE(QFileInfo::exists(k.output)) << k.output.toStdString();
        }
    }
    qputenv("HOME", home);
}

TEST_F(BatchSetup, ResizeWithoutASizeDoesNotStart) {
    c->datos = {temp.saveImage("in/a.png", solidImage(8, 6, Qt::red), "png")};
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_resize);   // no size chosen yet: 0 x 0
    c->bt_start(nullptr);
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(c->label_log->text().startsWith("Resize has no usable size")) << c->label_log->text().toStdString();
    // The refusal has to come before the output folder is made.
    EXPECT_FALSE(QFileInfo::exists(temp.file("out")));
}

TEST_F(BatchSetup, CopiesNeverReplaceAnExistingFileEvenWithReplaceOn) {
    const QString source = temp.saveImage("in/a.png", solidImage(8, 6, Qt::red), "png");
    temp.write("out/a", "old");
    c->datos = {source};
    c->txt_outdir->setText(temp.file("out"));
    // No conversion, resizing or renaming is on, so the entry is a plain copy, and for copies the
    // box that allows replacing has no effect.
    click(overwriteBox());
    ASSERT_TRUE(c->overwrite);
    runToEnd();
    // The message names the source, a.png, although the file in the way is out/a.
    EXPECT_EQ(c->txt_log->toPlainText(), "Error: a.png already exists\n");
    QFile old(temp.file("out/a"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST_F(BatchSetup, TheLogPastItsCapKeepsTheNewestLines) {
    // With five entries and the newest line on top, s4, s3 and s2 are kept and the two oldest
    // lines drop off the end.
    c->log_line_cap = 3;
    c->datos = sources(5);
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_convert);
    runToEnd();
    EXPECT_EQ(c->txt_log->toPlainText(), "OK: s4.png created.\nOK: s3.png created.\nOK: s2.png created.\n");
    runToEnd();   // the second run's lines push out all of the first's
    EXPECT_EQ(c->txt_log->toPlainText(),
              "Error: s4.png already exists\nError: s3.png already exists\nError: s2.png already exists\n");
}

TEST_F(BatchSetup, RunWritesEveryEntryAndLogsNewestFirst) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_FALSE(c->spinner->isVisible());   // until the first run
    const QString a = temp.saveImage("in/a.png", solidImage(40, 30, Qt::red), "png");
    const QString b = temp.saveImage("in/b.png", solidImage(30, 40, Qt::blue), "png");
    c->datos = {a, b};
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_convert);  // JPG, the popup's first entry
    runToEnd();
    EXPECT_TRUE(c->spinner->isVisible());
    EXPECT_EQ(c->label_log->text(), "Batch Convert Finalished");
    // Entries run in list order and each new line goes on top, so b, the second entry, comes
    // first.
    EXPECT_EQ(c->txt_log->toPlainText(), "OK: b.png created.\nOK: a.png created.\n");
    ASSERT_NE(decodeImageFile(temp.file("out/a")), nullptr);
    // Without resizing the image keeps its height of 40.
    EXPECT_EQ(decodeImageFile(temp.file("out/b"))->pixelsHigh(), 40);
    EXPECT_EQ(c->spinner->value(), 2);
    EXPECT_EQ(c->spinner->maximum(), 2);
    EXPECT_EQ(c->spinner->text(), "2 of 2");
    EXPECT_TRUE(c->start_button->isEnabled());
    EXPECT_FALSE(c->stop_button->isEnabled());

    // The outputs now exist and replacing is off, so both entries fail, and their lines come above
    // those of the first run.
    runToEnd();  // a second run keeps the earlier lines below
    EXPECT_TRUE(c->txt_log->toPlainText().startsWith("Error: b.png already exists\nError: a.png already exists\nOK: b.png"));
}

TEST_F(BatchSetup, AnEmptyJobListEndsAtOnceMakingNothing) {
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_convert);
    runToEnd();
    EXPECT_EQ(c->label_log->text(), "Batch Convert Finalished");
    EXPECT_TRUE(c->txt_log->toPlainText().isEmpty());
    // With nothing to write, not even the output folder is made.
    EXPECT_FALSE(QFileInfo::exists(temp.file("out")));
    // Shown and stopped, not a busy indicator (which a range of 0 to 0 would be).
    EXPECT_FALSE(c->spinner->isHidden());
    EXPECT_GT(c->spinner->maximum(), 0);
    EXPECT_EQ(c->spinner->text(), "0 of 0");
}

TEST_F(BatchSetup, RunsInTheBackgroundWithTheLogInListOrder) {
    c->datos = sources(24);
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_convert);
    QSignalSpy ended(c, &BatchController::runEnded);
    // Noting the log's top line at each move of the progress shows two things: an entry's line is
    // written before the progress counts it, and entries are reported in list order, whichever is
    // finished first.
    QStringList seen;   // the log's newest line each time the progress moves
    QObject::connect(c->spinner, &QProgressBar::valueChanged, c, [&](int value) {
        // A value of 0 is the reset at the start, when no line belongs to an entry yet.
        if (value > 0) seen << c->txt_log->toPlainText().section('\n', 0, 0);
    });
    c->bt_start(nullptr);
    // bt_start has returned with the run under way: the window takes input meanwhile.
    EXPECT_TRUE(c->isRunning());
    EXPECT_FALSE(c->start_button->isEnabled());
    EXPECT_TRUE(c->stop_button->isEnabled());
    c->bt_start(nullptr);   // a second start while running does nothing
    ASSERT_TRUE(ended.wait(60000));
    QStringList expected;
    for (int i = 0; i < 24; ++i) expected << QStringLiteral("OK: s%1.png created.").arg(i);
    EXPECT_EQ(seen, expected);
    // Exactly 24 lines: the second start neither queued nor ran another round.
    EXPECT_EQ(c->txt_log->toPlainText().count('\n'), 24);
}

TEST_F(BatchSetup, StopEndsAfterTheEntriesInHand) {
    // One large photo forty times over, numbered: entries slow enough to stop in the middle.
    c->datos = QStringList(40, temp.saveImage("in/big.png", solidImage(2000, 1500, QColor(20, 90, 160)), "png"));
    c->rename = true;
    // All forty entries are the same file, so the counter is needed to give each its own output;
    // with plain names the second would already find the first one's file.
    c->newname = "s%02d";
    c->extension = ".jpg";
    c->inc = 1;
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_convert);
    QSignalSpy ended(c, &BatchController::runEnded);
    // Stop is clicked at the first move of the progress, when most entries are still ahead.
    QObject::connect(c->spinner, &QProgressBar::valueChanged, c, [this](int value) { if (value == 1) c->stop_button->click(); });
    c->bt_start(nullptr);
    ASSERT_TRUE(ended.wait(60000));
    const QStringList lines = c->txt_log->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The top line is the notice of the stop, and each line below it stands for one entry done.
    const int done = lines.size() - 1;
    EXPECT_EQ(lines.first(), QStringLiteral("Stopped after %1 of 40 entries").arg(done));
    // Fewer than 40 shows that the stop took effect and the run did not simply finish.
    EXPECT_LT(done, 40);
    EXPECT_EQ(c->label_log->text(), "Batch Convert Stopped");
    EXPECT_EQ(c->spinner->value(), done);
    // Each entry done has its whole output; nothing else is in the folder.
    const QStringList written = QDir(temp.file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(written.size(), done) << written.join(' ').toStdString();
    // Each file must decode, so an entry in hand at the stop was finished, not cut short.
    for (const QString& name : written) EXPECT_NE(decodeImageFile(temp.file("out/" + name)), nullptr) << name.toStdString();
}

TEST_F(BatchSetup, ClosingDuringARunAsksWhetherToStopIt) {
    c->datos = sources(30);
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_convert);
    window->show();
    int asked = 0;
    bool answer = false;
    // Takes the place of the question to the user. It captures answer by reference, so the reply
    // can be changed between the two attempts to close.
    c->askToStopRun = [&] { ++asked; return answer; };
    QSignalSpy ended(c, &BatchController::runEnded);
    c->bt_start(nullptr);
    window->reject();   // the window's close button: "keep running"
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(c->isRunning());
    // This time the run is to be stopped. The window closes once the run has ended, hence the wait
    // before it is checked.
    answer = true;
    c->bt_cancel(nullptr);   // the Close button: "stop"
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(c->txt_log->toPlainText().startsWith("Stopped after "));

    // Shown again with no run going on, the window must close without asking, so the count stays
    // at 2.
    window->show();
    c->bt_cancel(nullptr);   // no run: no question
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(BatchSetup, InvalidRenamePatternDoesNotStartTheRun) {
    c->datos = {temp.saveImage("a.png", solidImage(4, 4, Qt::red), "png")};
    c->txt_outdir->setText(temp.file("out"));
    click(c->check_rename);
    // Set after the click, because ticking the box copies the dialog's valid pattern and field
    // order over it. -1 marks a pattern that cannot be used.
    c->field_order = -1;
    c->bt_start(nullptr);
    EXPECT_TRUE(c->label_log->text().contains("pattern")) << c->label_log->text().toStdString();
    // The name the first entry would get from image%02d; its absence shows that nothing was
    // written.
    EXPECT_FALSE(QFileInfo::exists(temp.file("out/image01.jpg")));
}

TEST(BatchFromViewer, OpensAtTheViewersFolderAndSaysGoodbye) {
    trace::Capture capture;
    TempFolder temp;
    // The current folder belongs to the whole process. It is restored on the last line, before the
    // temporary folder is removed at the end of the scope.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(temp.path());  // the viewer's trace file goes there
    AppController controller;
    MainWindow window(controller);
    controller.awakeFromNib();
    const QString picture = temp.saveImage("album/a.png", solidImage(8, 8, Qt::red), "png");
    controller.openfile(picture);
    BatchController* batch = controller.batch_window->delegate();
    QString shownPath;
    // The action below runs the batch window until it is closed, so reading its folder and closing
    // it are queued first. Without that the test would wait forever.
    QTimer::singleShot(0, batch, [&] {
        shownPath = batch->filebrowser->path();
        batch->bt_cancel(nullptr);
    });
    // Opening the picture may have left lines in the capture; cleared here, it holds just what the
    // batch window's run adds.
    capture.clear();
    window.action("batch")->trigger();
    // The browser opens at the folder of the picture shown in the viewer, not at the current
    // folder, which is its parent.
    EXPECT_EQ(shownPath, temp.file("album"));
    EXPECT_EQ(capture.outLines(), QStringList({"Adios"}));
    EXPECT_FALSE(controller.batch_window->isVisible());
    QDir::setCurrent(previous);
}
