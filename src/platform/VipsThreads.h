#pragma once

#include <functional>

// Runs `task` (which must not throw) on a thread of libvips' own kind (vips_thread_isvips())
// and waits for it. On such threads a pipeline keeps its buffers from one region request to
// the next; on any other thread libvips frees them and allocates them zeroed again each
// time. The threads are kept for the next task (as many as there have been callers at
// once), each task's libvips buffers freed after it, so a decode costs no thread start or
// end.
void runOnVipsThread(const std::function<void()>& task);
