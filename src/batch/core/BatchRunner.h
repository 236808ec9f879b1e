#pragma once

#include "batch/core/BatchEngine.h"

#include <atomic>
#include <functional>

// Runs a prepared batch engine's entries on a pool of worker threads and hands their
// results back in list order, as if they had run one after another.
//
// Each worker holds one entry at a time, and no worker runs further than a few entries per
// worker ahead of the entries reported, so memory follows the number of workers, not the
// length of the job.
class BatchRunner {
public:
    // `engine` must be prepared and outlive the runner. `workers` below 1 counts as 1.
    BatchRunner(const BatchEngine& engine, int workers);

    using Report = std::function<void(int index, const BatchEntryResult& result)>;

    // Runs the job and calls `report` for each finished entry in list order, on the calling
    // thread, as soon as it and every entry before it have finished. Returns the number of
    // entries done: all of them, or after stop() those that were in hand.
    int run(const Report& report);

    // Asks the run to take no further entry; the entries in hand finish (their outputs are
    // written whole). Safe from any thread, also from `report`.
    void stop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }

    // The number of workers for a run: `asked` when above 0, else the setting, else one
    // per core.
    static int workersFor(int asked);

private:
    const BatchEngine& engine_;
    int workers_;
    std::atomic<bool> stopRequested_{false};
};
