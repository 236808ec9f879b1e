// The run: every job list entry through the batch engine, its lines in front of the log.
#include "batch/BatchController.h"
#include "batch/core/BatchEngine.h"
#include "platform/Trace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>

namespace {

// The newest line stands first; the log is redrawn at once so the user sees it grow.
void putInFront(QPlainTextEdit* log, const QString& line) {
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(line);
    log->repaint();
}

}  // namespace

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
    s.outdir = txt_outdir->text();
    return s;
}

void BatchController::bt_start(QObject*) {
    BatchEngine engine(currentSettings(), datos);
    if (const std::optional<QString> problem = engine.prepare()) {
        label_log->setText(*problem);
        putInFront(txt_log, *problem + QLatin1Char('\n'));
        trace::log(*problem);
        return;
    }
    spinner->show();
    spinner->setRange(0, 0);   // busy: animated
    for (int i = 0; i < engine.count(); ++i) {
        const BatchEntryResult result = engine.runEntry(i);
        if (!result.logLine.isEmpty()) putInFront(txt_log, result.logLine);
    }
    label_log->setText(QStringLiteral("Batch Convert Finalished"));
    spinner->setRange(0, 1);   // stopped, still shown
    spinner->setValue(0);
}
