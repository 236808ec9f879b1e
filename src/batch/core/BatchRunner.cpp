/*
 * Runs a job's entries on worker threads while the calling thread reports their results in list
 * order. Workers take indexes in ascending order under one lock, wait for the entries theirs
 * depends on, run unlocked and park the result in a map. The calling thread takes results out by
 * the next index due, which in turn lets the workers move on. One condition variable serves every
 * wait, which is why wakes go to all threads.
 */
#include "batch/core/BatchRunner.h"

#include "platform/Settings.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How far, in entries per worker, the workers may run ahead of the entries reported.
constexpr int kLookaheadPerWorker = 8;

// What the workers and the reporting thread share, under one lock.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;                    // the next entry to take
    int firstUnfinished = 0;         // every entry before it has finished
    int reported = 0;                // every entry before it has been reported
    std::vector<bool> finished;
    std::map<int, BatchEntryResult> unreported;
    int workersLeft = 0;
};

}  // namespace

BatchRunner::BatchRunner(const BatchEngine& engine, int workers) : engine_(engine), workers_(std::max(1, workers)) {}

int BatchRunner::workersFor(int asked) {
    if (asked > 0) return asked;
    if (const int chosen = settings::batchWorkers(); chosen > 0) return chosen;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int BatchRunner::run(const Report& report) {
    const int count = engine_.count();
    const EntryOrder& order = engine_.order();
    const int workers = std::min(workers_, std::max(1, count));
    const int lookahead = kLookaheadPerWorker * workers;
    Shared shared;
    shared.finished.assign(count, false);
    shared.workersLeft = workers;

    const auto mayStart = [&](int index) {
        if (order.waitsForAllEarlier(index)) return shared.firstUnfinished == index;
        const std::vector<int>& waits = order.waitsFor(index);
        return std::all_of(waits.begin(), waits.end(), [&](int earlier) { return shared.finished[earlier]; });
    };

    const auto work = [&] {
        std::unique_lock lock(shared.mutex);
        for (;;) {
            // Bounds how many results can pile up: with 4 workers and 10 entries reported, indexes
            // up to 41 may be taken.
            shared.changed.wait(lock, [&] {
                return stopRequested_ || shared.next >= count || shared.next < shared.reported + lookahead;
            });
            if (stopRequested_ || shared.next >= count) break;
            // Taking indexes in order also rules out deadlock: an entry waits only for earlier
            // ones, and those are already in some worker's hands.
            const int index = shared.next++;
            // Taken: the entry is in hand and runs even if a stop comes while it waits.
            shared.changed.wait(lock, [&] { return mayStart(index); });
            lock.unlock();
            BatchEntryResult result = engine_.runEntry(index);
            lock.lock();
            shared.finished[index] = true;
            while (shared.firstUnfinished < count && shared.finished[shared.firstUnfinished]) ++shared.firstUnfinished;
            shared.unreported.emplace(index, std::move(result));
            shared.changed.notify_all();
        }
        // The last worker's exit must wake the reporting thread, or it would wait for a result
        // that never comes.
        --shared.workersLeft;
        shared.changed.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (int i = 0; i < workers; ++i) threads.emplace_back(work);

    {
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.changed.wait(lock, [&] {
                return shared.unreported.count(shared.reported) > 0 || shared.workersLeft == 0;
            });
            // Looked up before ending, since results may still be parked after every worker has
            // left.
            auto found = shared.unreported.find(shared.reported);
            if (found == shared.unreported.end()) break;   // every worker has ended
            const BatchEntryResult result = std::move(found->second);
            shared.unreported.erase(found);
            lock.unlock();
            // `reported` can be read without the lock because this thread alone writes it; a slow
            // `report` then does not hold the lock against workers.
            report(shared.reported, result);
            lock.lock();
            ++shared.reported;
            shared.changed.notify_all();
        }
    }
    for (std::thread& thread : threads) thread.join();
    return shared.reported;
}
