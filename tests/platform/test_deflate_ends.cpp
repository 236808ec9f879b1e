// Finding where a deflate stream's final block starts and where the stream ends.
#include "platform/DeflateEnds.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

struct Known {
    const char* label;
    Bytes stream;
    size_t finalBlock, end;
};

class DeflateEndsOf : public ::testing::TestWithParam<Known> {};

TEST_P(DeflateEndsOf, StreamsWrittenByHand) {
    const Known& known = GetParam();
    const std::optional<DeflateEnds> ends = deflateEnds(known.stream.data(), known.stream.size());
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->finalBlock, known.finalBlock);
    EXPECT_EQ(ends->end, known.end);
}

// An empty fixed-code block is its three header bits and the 7-bit end code; a stored
// block is its header, the rest of that byte, its length and complement, and its bytes.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DeflateEndsOf,
    ::testing::Values(Known{"EmptyFixed", {0x03, 0x00}, 0, 10},
                      Known{"Stored", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}, 0, 64},
                      Known{"StoredThenFixed", {0x00, 0x01, 0x00, 0xFE, 0xFF, 'x', 0x03, 0x00}, 48, 58}),
    [](const auto& info) { return std::string(info.param.label); });

// zlib's own account of the same stream: inflating with Z_BLOCK stops after each block and
// says how many bits of the last byte it took are unread, and whether that was the final one.
DeflateEnds zlibEnds(const Bytes& stream) {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    Bytes scratch(1 << 16);
    DeflateEnds ends;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = scratch.data();
        z.avail_out = uInt(scratch.size());
        status = inflate(&z, Z_BLOCK);
        if (status != Z_OK || !(z.data_type & 128)) continue;
        const size_t at = size_t(z.total_in) * 8 - size_t(z.data_type & 7);
        (z.data_type & 64 ? ends.end : ends.finalBlock) = at;
    }
    inflateEnd(&z);
    return ends;
}

TEST(DeflateEnds, AgreeWithZlibOnLibdeflatesStreams) {
    std::mt19937 random(3);
    for (int level : {1, 2, 6, 12}) {
        for (size_t size : {size_t(1), size_t(700), size_t(50000), size_t(1500000)}) {
            for (int noise : {0, 1, 256}) {   // flat, photo-like, random
                Bytes bytes(size);
                for (size_t i = 0; i < size; ++i)
                    bytes[i] = (unsigned char)(i / 301 + (noise > 1 ? random() : noise ? random() % 5 : 0));
                libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
                Bytes stream(libdeflate_deflate_compress_bound(compressor, size));
                stream.resize(libdeflate_deflate_compress(compressor, bytes.data(), size, stream.data(), stream.size()));
                libdeflate_free_compressor(compressor);
                SCOPED_TRACE(testing::Message() << "level " << level << ", " << size << " bytes, noise " << noise);
                const std::optional<DeflateEnds> ends = deflateEnds(stream.data(), stream.size());
                ASSERT_TRUE(ends);
                const DeflateEnds expected = zlibEnds(stream);
                EXPECT_EQ(ends->finalBlock, expected.finalBlock);
                EXPECT_EQ(ends->end, expected.end);
            }
        }
    }
}

TEST(DeflateEnds, NothingForWhatIsNotOneWholeStream) {
    const Bytes whole = {0x00, 0x01, 0x00, 0xFE, 0xFF, 'x', 0x03, 0x00};
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(deflateEnds(whole.data(), cut)) << "cut at " << cut;
    const Bytes badLength = {0x01, 0x03, 0x00, 0xFC, 0xFE, 'a', 'b', 'c'};
    EXPECT_FALSE(deflateEnds(badLength.data(), badLength.size()));
    const Bytes reservedType = {0x07, 0x00};
    EXPECT_FALSE(deflateEnds(reservedType.data(), reservedType.size()));
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i) {   // noise: refused or walked, never read past its end
        Bytes noise(1 + random() % 300);
        for (unsigned char& byte : noise) byte = (unsigned char)random();
        if (const std::optional<DeflateEnds> ends = deflateEnds(noise.data(), noise.size())) {
            EXPECT_LE(ends->end, noise.size() * 8);
        }
    }
}

}  // namespace
