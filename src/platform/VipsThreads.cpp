#include "platform/VipsThreads.h"

#include <condition_variable>
#include <mutex>
#include <vector>
#include <vips/vips.h>

namespace {

// One kept thread and the task handed to it.
struct Worker {
    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* task = nullptr;
    bool done = false;
};

std::mutex idleLock;
// Never freed: the threads, and so their workers, live as long as the program.
std::vector<Worker*>& idleWorkers() {
    static auto* idle = new std::vector<Worker*>;
    return *idle;
}

gpointer serve(gpointer data) {
    Worker& worker = *static_cast<Worker*>(data);
    for (;;) {
        std::unique_lock<std::mutex> hold(worker.lock);
        worker.changed.wait(hold, [&] { return worker.task != nullptr; });
        const std::function<void()>& task = *worker.task;
        hold.unlock();
        task();
        vips_thread_shutdown();   // this task's buffers are no use to the next
        hold.lock();
        worker.task = nullptr;
        worker.done = true;
        worker.changed.notify_all();
    }
    return nullptr;
}

Worker* takeWorker() {
    {
        const std::lock_guard<std::mutex> hold(idleLock);
        if (!idleWorkers().empty()) {
            Worker* worker = idleWorkers().back();
            idleWorkers().pop_back();
            return worker;
        }
    }
    auto* worker = new Worker;
    GThread* thread = vips_g_thread_new("pelmora", serve, worker);
    if (!thread) {
        delete worker;
        return nullptr;
    }
    g_thread_unref(thread);   // never joined: it serves until the program ends
    return worker;
}

}  // namespace

void runOnVipsThread(const std::function<void()>& task) {
    Worker* worker = takeWorker();
    if (!worker) {   // no thread to be had: here, with fresh buffers
        task();
        return;
    }
    {
        std::unique_lock<std::mutex> hold(worker->lock);
        worker->done = false;
        worker->task = &task;
        worker->changed.notify_all();
        worker->changed.wait(hold, [&] { return worker->done; });
    }
    const std::lock_guard<std::mutex> hold(idleLock);
    idleWorkers().push_back(worker);
}
