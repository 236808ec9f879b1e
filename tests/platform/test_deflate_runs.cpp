// Runs deflated on their own make one zlib stream that inflates to all of them in order,
// whatever bit each run's deflate data ends on.
#include "platform/DeflateRuns.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Compressible (a ramp with a little noise), noise alone (libdeflate stores it as it is),
// or one byte repeated.
enum class Kind { Ramp, Noise, Flat };

Bytes run(Kind kind, size_t size, std::mt19937& random) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
            case Kind::Ramp: bytes[i] = (unsigned char)(i / 97 + (i % 11 == 0 ? random() % 7 : 0)); break;
            case Kind::Noise: bytes[i] = (unsigned char)random(); break;
            case Kind::Flat: bytes[i] = 42; break;
        }
    }
    return bytes;
}

struct Case {
    const char* label;
    std::vector<std::pair<Kind, size_t>> runs;
};

class DeflateRunsStream : public ::testing::TestWithParam<Case> {};

TEST_P(DeflateRunsStream, InflatesToEveryRunInOrder) {
    std::mt19937 random(7);
    DeflateRuns runs(2);
    Bytes all, stream;
    const auto& given = GetParam().runs;
    for (size_t i = 0; i < given.size(); ++i) {
        const Bytes bytes = run(given[i].first, given[i].second, random);
        all.insert(all.end(), bytes.begin(), bytes.end());
        const Bytes& next = runs.add(bytes.data(), bytes.size(), i + 1 == given.size());
        stream.insert(stream.end(), next.begin(), next.end());
    }
    Bytes back(all.size() + 1);
    uLongf size = uLongf(back.size());
    ASSERT_EQ(uncompress(back.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
    back.resize(size);
    EXPECT_TRUE(back == all);
}

// Many runs of sizes that leave every count of unused bits at their ends, in all kinds.
std::vector<std::pair<Kind, size_t>> assorted() {
    std::vector<std::pair<Kind, size_t>> runs;
    for (size_t i = 0; i < 60; ++i) runs.emplace_back(Kind(i % 3), 1 + i * 1237 % 20000);
    return runs;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DeflateRunsStream,
    ::testing::Values(Case{"OneRun", {{Kind::Ramp, 5000}}}, Case{"OneByteRuns", {{Kind::Ramp, 1}, {Kind::Noise, 1}, {Kind::Flat, 1}}},
                      Case{"RunsOfSeveralBlocks", {{Kind::Ramp, 900000}, {Kind::Noise, 300000}, {Kind::Ramp, 700000}}},
                      Case{"Assorted", assorted()}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
