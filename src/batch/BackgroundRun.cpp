#include "batch/BackgroundRun.h"

BackgroundRun::BackgroundRun(std::unique_ptr<BatchEngine> engine, int workers, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), runner_(*engine_, workers) {
    // Signals are sent from the main thread: each report is queued to this object, so one
    // that comes after its destruction is dropped.
    thread_ = std::thread([this] {
        const int done = runner_.run([this](int index, const BatchEntryResult& result) {
            QMetaObject::invokeMethod(
                this, [this, index, line = result.logLine] { Q_EMIT entryDone(index, line); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                thread_.join();
                Q_EMIT ended(done);
            },
            Qt::QueuedConnection);
    });
}

BackgroundRun::~BackgroundRun() {
    if (!thread_.joinable()) return;
    runner_.stop();
    thread_.join();
}
