#pragma once

#include <cstddef>
#include <vector>

struct libdeflate_compressor;

// One zlib stream made of runs of bytes, each deflated on its own by libdeflate, which
// takes whole buffers only and is about twice as fast as zlib at a smaller size. A run
// holds only what it is given, so memory follows the run, not the whole stream. Every run
// but the last is made to end on a byte: its final block is marked as not final, and an
// empty stored block follows it (as zlib's sync flush ends one), which takes finding where
// libdeflate's blocks end (DeflateEnds.h).
class DeflateRuns {
public:
    // `level`: libdeflate's compression level, 1 to 12.
    explicit DeflateRuns(int level);
    ~DeflateRuns();
    DeflateRuns(const DeflateRuns&) = delete;
    DeflateRuns& operator=(const DeflateRuns&) = delete;

    // Deflates the next run of `size` bytes (`last`: the stream's final one) and returns
    // the stream's next bytes: the zlib header before the first run, the Adler-32 of
    // every run after the last. Valid until the next call. Throws std::runtime_error.
    const std::vector<unsigned char>& add(const unsigned char* bytes, size_t size, bool last);

private:
    libdeflate_compressor* compressor_;
    std::vector<unsigned char> out_;
    bool started_ = false;
    unsigned adler_ = 1;
};
