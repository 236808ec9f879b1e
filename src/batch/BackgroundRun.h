#pragma once

#include "batch/core/BatchEngine.h"
#include "batch/core/BatchRunner.h"

#include <QObject>
#include <memory>
#include <thread>

// A batch run off the main thread, so the window stays alive: the engine's entries go to a
// pool of workers, and each finished entry comes back as a signal on the main thread, in
// list order.
class BackgroundRun : public QObject {
    Q_OBJECT
public:
    // Starts running `engine`, which must be prepared, on `workers` workers.
    BackgroundRun(std::unique_ptr<BatchEngine> engine, int workers, QObject* parent = nullptr);
    // Stops the run and waits for the entries in hand.
    ~BackgroundRun() override;

    int total() const { return engine_->count(); }
    // Takes no further entry; the entries in hand finish, then ended() comes.
    void stop() { runner_.stop(); }

Q_SIGNALS:
    void entryDone(int index, const QString& logLine);
    // The run is over: `done` entries of total() were run (fewer after stop()).
    void ended(int done);

private:
    std::unique_ptr<BatchEngine> engine_;
    BatchRunner runner_;
    std::thread thread_;
};
