/*
 * Finds the neighbouring step in a fixed table, writes the label's text and solves for the scroll
 * offset of a zoom.
 */
#include "viewer/ZoomLadder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zoom {

namespace {

// Must stay in ascending order: stepIn takes the first larger entry from the front, stepOut the
// first smaller one from the back.
constexpr std::array kSteps{0.1f,  0.125f, 1.0f / 6, 0.25f, 1.0f / 3, 0.5f, 2.0f / 3, 1.0f,  1.5f,
                            2.0f,  3.0f,   4.0f,     6.0f,  8.0f,     12.0f, 16.0f};
// Factors this close count as equal, so that a fitted factor a hair off a step is on it.
constexpr float kTolerance = 1e-3f;

}  // namespace

float stepIn(float factor) {
    for (float step : kSteps)
        if (step > factor * (1 + kTolerance)) return step;
    // A factor already past the top, such as a fitted 20, stays as it is and does not fall back to
    // 16.
    return std::max(factor, kSteps.back());
}

float stepOut(float factor) {
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
        if (*it < factor * (1 - kTolerance)) return *it;
    return std::min(factor, kSteps.front());
}

QString labelText(bool fit, float factor) {
    if (fit) return QStringLiteral("Fit");
    // Rounded to a tenth of a per cent: 1/6 becomes 167 / 10 = 16.7, while 0.5 becomes 50 and is
    // shown without a decimal.
    const double percent = std::round(double(factor) * 1000.0) / 10.0;
    return QString::number(percent, 'f', percent == std::floor(percent) ? 0 : 1) + QStringLiteral(" %");
}

QPointF scrollKeepingPoint(QPointF originBefore, float factorBefore, QPointF scroll, QPointF anchor,
                           QPointF originAfter, float factorAfter) {
    // From factor 1 to 2 with both origins at 0, anchor 100 and scroll 50: the image point is 150,
    // and the new offset is 300 - 100 = 200.
    const QPointF imagePoint = (anchor + scroll - originBefore) / double(factorBefore);
    return imagePoint * double(factorAfter) + originAfter - anchor;
}

}  // namespace zoom
