/*
 * Redraws a text bar in place with carriage returns and wipes it only if one is drawn.
 */
#include "batch/cli/ProgressLine.h"

#include <string>

namespace {
constexpr int kWidth = 30;
}

void ProgressLine::show(int done) {
    if (!shown_) return;
    // Widened so the product cannot overflow an int; 45 of 100 fills 13 of 30.
    const int filled = int((long long)done * kWidth / total_);
    const std::string bar = std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), ' ');
    std::fprintf(stream_, "\r[%s] %d/%d", bar.c_str(), done, total_);
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    drawn_ = false;
}
