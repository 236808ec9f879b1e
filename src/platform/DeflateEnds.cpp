#include "platform/DeflateEnds.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxBits = 15;    // the longest code deflate allows
constexpr int kFastBits = 10;   // codes up to this long are looked up at once

// Bits read from the lowest of each byte up, as deflate packs them, through a 64-bit
// buffer refilled a whole word at a time where the bytes allow.
class Bits {
public:
    Bits(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    // At least 56 bits from the current one on; zeros past the end. Refilled every time:
    // that costs less than a branch on how much is held, which is hard to predict.
    uint64_t peek() {
        refill();
        return buffer_;
    }
    uint32_t take(int count) {
        const uint32_t value = uint32_t(peek() & ((uint64_t(1) << count) - 1));
        skip(count);
        return value;
    }
    // `count` at most 56, after a peek.
    void skip(int count) {
        buffer_ >>= count;
        held_ -= count;
    }
    void skipBytes(size_t count) {
        const size_t bits = at() + count * 8;
        next_ = bits / 8;
        buffer_ = 0;
        held_ = 0;
    }
    void toByte() { skip(held_ % 8); }
    size_t at() const { return next_ * 8 - size_t(held_); }
    bool overrun() const { return at() > size_ * 8; }

private:
    void refill() {
        if (std::endian::native == std::endian::little && next_ + 8 <= size_) {
            uint64_t word;
            std::memcpy(&word, data_ + next_, 8);
            buffer_ |= word << held_;
            next_ += size_t(63 - held_) / 8;
            held_ |= 56;
            return;
        }
        for (; held_ < 56; held_ += 8, ++next_)   // past the end: zeros, still counted
            buffer_ |= uint64_t(next_ < size_ ? data_[next_] : 0) << held_;
    }

    const unsigned char* data_;
    size_t size_;
    size_t next_ = 0;        // the next byte to go into the buffer
    uint64_t buffer_ = 0;
    int held_ = 0;           // bits in the buffer
};

// A table entry: the symbol from bit 8 up; below, the bits that its code and extra bits
// take, and two marks.
constexpr uint32_t kBitsTaken = 0x3F;
constexpr uint32_t kLengthMark = 0x40;   // a match's length: a distance follows
constexpr uint32_t kSlowMark = 0x80;     // no short code, or one the walk decides on apart

// A canonical Huffman code: a table for the short codes, and counts and symbols in code
// order for the long ones, read a bit at a time. Each symbol may be followed by extra bits
// that the walk never needs to read; decoding skips them with the code, in one step for the
// short codes.
class Huffman {
public:
    // False when the lengths give more codes than fit. `extra`, when given, holds each
    // symbol's count of extra bits (kept, so it must outlive the code), and `marks` the
    // marks its table entries carry.
    bool build(const uint8_t* lengths, int symbols, const uint8_t* extra = nullptr, const uint8_t* marks = nullptr) {
        count_.fill(0);
        for (int s = 0; s < symbols; ++s) ++count_[lengths[s]];
        count_[0] = 0;
        int left = 1;
        for (int length = 1; length <= kMaxBits; ++length) {
            left = left * 2 - count_[length];
            if (left < 0) return false;
        }
        std::array<int, kMaxBits + 2> offset{};
        for (int length = 1; length <= kMaxBits; ++length) offset[length + 1] = offset[length] + count_[length];
        std::array<int, kMaxBits + 1> next{};
        for (int length = 1, code = 0; length <= kMaxBits; ++length) {
            code = (code + count_[length - 1]) << 1;
            next[length] = code;
        }
        extra_ = extra;
        fast_.fill(kSlowMark);
        for (int s = 0; s < symbols; ++s) {
            const int length = lengths[s];
            if (length == 0) continue;
            symbol_[offset[length]++] = uint16_t(s);
            const int code = next[length]++;
            if (length > kFastBits) continue;
            int reversed = 0;
            for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1) << (length - 1 - bit);
            for (int i = reversed; i < (1 << kFastBits); i += 1 << length)
                fast_[i] = uint32_t(s) << 8 | (marks ? marks[s] : 0) | uint32_t(length + extraBits(s));
        }
        return true;
    }
    // The table's entry for the code at the start of `peeked`.
    uint32_t entry(uint64_t peeked) const { return fast_[peeked & ((1 << kFastBits) - 1)]; }
    // The next symbol, its extra bits skipped, or -1 for a code that is not there.
    int decode(Bits& bits) const {
        const uint32_t found = entry(bits.peek());
        if (!(found & kSlowMark)) {
            bits.skip(int(found & kBitsTaken));   // at most 10 + 13 bits, within what a peek holds
            return int(found >> 8);
        }
        int code = 0, first = 0, index = 0;
        for (int length = 1; length <= kMaxBits; ++length) {
            code |= int(bits.take(1));
            const int count = count_[length];
            if (code - first < count) {
                const int symbol = symbol_[index + code - first];
                bits.take(extraBits(symbol));
                return symbol;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    int extraBits(int symbol) const { return extra_ ? extra_[symbol] : 0; }

    const uint8_t* extra_ = nullptr;   // one of the constant tables below, or none
    std::array<uint16_t, kMaxBits + 1> count_{};
    std::array<uint16_t, 288> symbol_{};
    std::array<uint32_t, 1 << kFastBits> fast_{};
};

// Extra bits after each literal/length symbol (lengths from 257 on) and each distance.
constexpr std::array<uint8_t, 288> kLiteralExtra = [] {
    constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<uint8_t, 288> extra{};
    for (int s = 0; s < 29; ++s) extra[257 + s] = kLengthExtra[s];
    return extra;
}();
// The end of a block and the two symbols that fixed codes have but deflate does not allow
// are decided on by the bit-at-a-time path.
constexpr std::array<uint8_t, 288> kLiteralMarks = [] {
    std::array<uint8_t, 288> marks{};
    for (int s = 256; s < 288; ++s) marks[s] = s == 256 || s >= 286 ? kSlowMark : kLengthMark;
    return marks;
}();
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks one Huffman-coded block's symbols to its end; decoding skips their extra bits.
bool walkCodes(Bits& bits, const Huffman& literals, const Huffman& distances) {
    for (;;) {
        const uint64_t peeked = bits.peek();
        const uint32_t entry = literals.entry(peeked);
        if (!(entry & kSlowMark)) {
            // Literals and lengths come mixed, so a branch on which this is would often be
            // mispredicted: the distance's entry is looked up either way, its bits counted
            // only after a length. Both codes fit in one peek (at most 15 + 23 bits).
            const int taken = int(entry & kBitsTaken);
            const uint32_t distance = distances.entry(peeked >> taken);
            if (entry & (distance >> 1) & kLengthMark) {   // a length, then a long distance code
                bits.skip(taken);
                const int symbol = distances.decode(bits);
                if (symbol < 0 || symbol >= 30 || bits.overrun()) return false;
                continue;
            }
            bits.skip(taken + int((entry & kLengthMark) ? distance & kBitsTaken : 0));
            if (bits.overrun()) return false;
            continue;
        }
        const int symbol = literals.decode(bits);
        if (bits.overrun() || symbol < 0) return false;
        if (symbol < 256) continue;
        if (symbol == 256) return true;
        if (symbol - 257 >= 29) return false;
        const int distance = distances.decode(bits);
        if (distance < 0 || distance >= 30 || bits.overrun()) return false;
    }
}

bool fixedCodes(Huffman& literals, Huffman& distances) {
    std::array<uint8_t, 288> lengths{};
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint8_t, 30> distanceLengths;
    distanceLengths.fill(5);
    return literals.build(lengths.data(), 288, kLiteralExtra.data(), kLiteralMarks.data()) &&
           distances.build(distanceLengths.data(), 30, kDistanceExtra);
}

bool dynamicCodes(Bits& bits, Huffman& literals, Huffman& distances) {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(bits.take(5)) + 257, distanceCount = int(bits.take(5)) + 1;
    const int lengthCodes = int(bits.take(4)) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    std::array<uint8_t, 19> codeLengths{};
    for (int i = 0; i < lengthCodes; ++i) codeLengths[kOrder[i]] = uint8_t(bits.take(3));
    Huffman lengthCode;
    if (!lengthCode.build(codeLengths.data(), 19)) return false;
    std::array<uint8_t, 286 + 30> lengths{};
    for (int i = 0; i < literalCount + distanceCount;) {
        const int symbol = lengthCode.decode(bits);
        if (symbol < 0 || bits.overrun()) return false;
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        if (symbol == 16 && i == 0) return false;
        const uint8_t repeated = symbol == 16 ? lengths[i - 1] : 0;
        const int times = symbol == 16 ? 3 + int(bits.take(2)) : symbol == 17 ? 3 + int(bits.take(3)) : 11 + int(bits.take(7));
        if (i + times > literalCount + distanceCount) return false;
        for (int t = 0; t < times; ++t) lengths[i++] = repeated;
    }
    return lengths[256] != 0 && literals.build(lengths.data(), literalCount, kLiteralExtra.data(), kLiteralMarks.data()) &&
           distances.build(lengths.data() + literalCount, distanceCount, kDistanceExtra);
}

}  // namespace

std::optional<DeflateEnds> deflateEnds(const unsigned char* data, size_t size) {
    Bits bits(data, size);
    Huffman literals, distances;
    for (;;) {
        const size_t start = bits.at();
        const bool final = bits.take(1) != 0;
        const uint32_t type = bits.take(2);
        if (type == 0) {
            bits.toByte();
            const uint32_t length = bits.take(16), complement = bits.take(16);
            if ((length ^ 0xFFFF) != complement) return std::nullopt;
            bits.skipBytes(length);
        } else {
            const bool coded = type == 1 ? fixedCodes(literals, distances) : type == 2 && dynamicCodes(bits, literals, distances);
            if (!coded || !walkCodes(bits, literals, distances)) return std::nullopt;
        }
        if (bits.overrun()) return std::nullopt;
        if (final) return DeflateEnds{start, bits.at()};
    }
}
