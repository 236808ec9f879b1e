#pragma once

// Starts libvips once for the process: its operation cache off (a file changed on disk
// must decode anew) and every loader blocked but the ones we read with; and the allocator
// keeps freed memory for reuse (MemoryReuse.h).
// Call from main() and from the test runner before any image work. Returns false when
// libvips cannot start.
bool initPlatform(const char* argv0);
