#include "platform/DeflateRuns.h"

#include "platform/DeflateEnds.h"

#include <libdeflate.h>
#include <stdexcept>

namespace {

// Where libdeflate's stream for a run ends and where its final block starts.
DeflateEnds endsOf(const unsigned char* data, size_t size) {
    const std::optional<DeflateEnds> ends = deflateEnds(data, size);
    if (!ends || !(data[ends->finalBlock / 8] & (1u << (ends->finalBlock % 8))))
        throw std::runtime_error("libdeflate's output is not a deflate stream as expected");
    return *ends;
}

}  // namespace

DeflateRuns::DeflateRuns(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (!compressor_) throw std::runtime_error("cannot start libdeflate");
}

DeflateRuns::~DeflateRuns() { libdeflate_free_compressor(compressor_); }

const std::vector<unsigned char>& DeflateRuns::add(const unsigned char* bytes, size_t size, bool last) {
    out_.clear();
    if (!started_) {
        out_ = {0x78, 0x5E};   // deflate, 32 KB window, fast level; a multiple of 31
        started_ = true;
    }
    const size_t header = out_.size();
    out_.resize(header + libdeflate_deflate_compress_bound(compressor_, size));
    const size_t written = libdeflate_deflate_compress(compressor_, bytes, size, out_.data() + header,
                                                       out_.size() - header);
    if (written == 0) throw std::runtime_error("libdeflate cannot compress");
    adler_ = libdeflate_adler32(adler_, bytes, size);
    out_.resize(header + written);
    if (last) {
        for (int shift = 24; shift >= 0; shift -= 8) out_.push_back((unsigned char)(adler_ >> shift));
        return out_;
    }
    const DeflateEnds ends = endsOf(out_.data() + header, written);
    out_[header + ends.finalBlock / 8] &= (unsigned char)~(1u << (ends.finalBlock % 8));
    // An empty stored block: three bits of zeros (not final, stored), zeros up to the
    // byte, then its length, 0, and that length's complement. libdeflate pads the last
    // byte with zeros, so the three bits fit there when at least three are unused.
    const size_t unused = (8 - ends.end % 8) % 8;
    if (unused < 3) out_.push_back(0x00);
    out_.insert(out_.end(), {0x00, 0x00, 0xFF, 0xFF});
    return out_;
}
