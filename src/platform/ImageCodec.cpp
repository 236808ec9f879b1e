#include "platform/ImageCodec.h"

#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <climits>

namespace {

std::atomic<qint64> pixelBudget{kDefaultDecodePixelBudget};

// Qt refuses images over its own allocation limit (128 MiB by default, less than one
// ordinary 48 MP photo), so it follows the budget: four bytes a pixel, in MiB, rounded up.
void matchQtAllocationLimit(qint64 pixels) {
    const qint64 bytes = std::clamp<qint64>(pixels, 1, qint64(INT_MAX) << 18) * 4;
    QImageReader::setAllocationLimit(int((bytes + (1 << 20) - 1) >> 20));
}

}  // namespace

qint64 decodePixelBudget() { return pixelBudget.load(); }

void setDecodePixelBudget(qint64 pixels) {
    pixelBudget.store(pixels);
    matchQtAllocationLimit(pixels);
}
