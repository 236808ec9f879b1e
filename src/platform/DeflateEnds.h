#pragma once

#include <cstddef>
#include <optional>

// Where a raw deflate stream's final block starts and where the stream ends, in bits from
// its start (bits count from each byte's lowest), found by walking its blocks' codes
// without producing what they hold. Nothing when the bytes are not one whole stream.
struct DeflateEnds {
    size_t finalBlock = 0;
    size_t end = 0;
};
std::optional<DeflateEnds> deflateEnds(const unsigned char* data, size_t size);
