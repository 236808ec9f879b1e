// The run: every job list entry through the batch engine, on workers in the background,
// its lines in front of the log as the entries finish, in list order.
#include "batch/BackgroundRun.h"
#include "batch/BatchController.h"
#include "batch/RunLog.h"
#include "batch/core/BatchEngine.h"
#include "batch/core/BatchRunner.h"
#include "batch/core/OutputFolder.h"
#include "platform/FileServices.h"
#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

// Gathers the options into a separate value, so changes made in the window during a run do not
// reach the run's settings.
BatchSettings BatchController::currentSettings() const {
    BatchSettings s;
    s.convert = convert;
    s.resize = resize;
    s.rename = rename;
    s.overwrite = overwrite;
    s.format = format;
    s.quality = quality;
    s.resize_mode = resize_mode;
    s.res_w = res_w;
    s.res_h = res_h;
    s.longest = longest;
    s.newname = newname;
    s.field_order = field_order;
    s.start_value = start_value;
    s.inc = inc;
    s.extension = extension;
    s.outdir = outputFolderFromText(txt_outdir->text(), files::homeDirectory()).path;
    s.keep_metadata = settings::keepMetadata();
    return s;
}

void BatchController::log(const QString& lines) { putInFront(txt_log, lines, log_line_cap); }

void BatchController::refuseRun(const QString& problem) {
    label_log->setText(problem);
    log(problem + QLatin1Char('\n'));
    trace::log(problem);
}

void BatchController::bt_start(QObject*) {
    if (run_) return;
    const OutputFolder folder = outputFolderFromText(txt_outdir->text(), files::homeDirectory());
    if (!folder.problem.isEmpty()) return refuseRun(folder.problem);
    auto engine = std::make_unique<BatchEngine>(currentSettings(), datos);
    // Both refusals come before any widget is changed, so Start stays enabled. The engine must be
    // prepared before BackgroundRun takes it.
    if (const std::optional<QString> problem = engine->prepare()) return refuseRun(*problem);
    // A determinate bar even for an empty job, which ends at once: "0 of 0", never busy.
    spinner->setRange(0, std::max(1, engine->count()));
    // Only %1 is filled in here; %v is left for the progress bar. Twelve entries give "%v of 12",
    // shown as "3 of 12" after the third.
    spinner->setFormat(tr("%v of %1").arg(engine->count()));
    spinner->setValue(0);
    spinner->show();
    label_log->clear();
    start_button->setEnabled(false);
    stop_button->setEnabled(true);
    run_ = new BackgroundRun(std::move(engine), BatchRunner::workersFor(0), this);
    // The thread is already running, but its reports are queued to the main thread and wait until
    // control is back in the event loop, so none is missed by connecting now.
    connect(run_, &BackgroundRun::entryDone, this, &BatchController::entryDone);
    connect(run_, &BackgroundRun::ended, this, &BatchController::endRun);
}

void BatchController::bt_stop(QObject*) {
    if (!run_) return;
    // run_ stays set until endRun(), so isRunning() is still true while the last entries finish.
    run_->stop();
    stop_button->setEnabled(false);
    label_log->setText(tr("Stopping after the images in hand..."));
}

void BatchController::entryDone(int index, const QString& logLine) {
    if (!logLine.isEmpty()) log(logLine);
    // Entries are reported in list order from index 0, so index 2 means three are done. The bar
    // moves even when the entry has no log line.
    spinner->setValue(index + 1);
}

void BatchController::endRun(int done) {
    const int total = run_->total();
    // This slot is called from the run's own ended() signal, so the object must outlive the call;
    // deleteLater() frees it afterwards.
    run_->deleteLater();
    run_ = nullptr;
    start_button->setEnabled(true);
    stop_button->setEnabled(false);
    // Stopping after 5 of 12 gets here with done at 5. An empty job has 0 of 0 and counts as
    // finished.
    if (done < total) {
        log(QStringLiteral("Stopped after %1 of %2 entries\n").arg(done).arg(total));
        label_log->setText(QStringLiteral("Batch Convert Stopped"));
    } else {
        label_log->setText(QStringLiteral("Batch Convert Finalished"));
    }
    Q_EMIT runEnded();
    if (closeAfterRun_) {
        // Cleared before closing, or the next run in this window would close it too.
        closeAfterRun_ = false;
        window->done(QDialog::Rejected);
    }
}
