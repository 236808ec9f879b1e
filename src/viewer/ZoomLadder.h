#pragma once

#include <QPointF>
#include <QString>

// The zoom factors the viewer steps through, and the arithmetic of a zoom that keeps one
// point of the image where it is on screen. Pure functions.
namespace zoom {

constexpr float kMinFactor = 0.1f;
constexpr float kMaxFactor = 16.0f;

// The next step of the ladder above `factor` (or `factor` itself at the top); a factor
// between two steps (the fitted one) goes to the nearer step in that direction.
float stepIn(float factor);
float stepOut(float factor);

// The zoom label's text: "Fit" in fit mode, else the per cent ("100 %", "12.5 %").
QString labelText(bool fit, float factor);

// The scroll offset that puts the image point shown at `anchor` (viewport coordinates)
// before a zoom back under `anchor` after it. The image's top-left corner sits at
// `originBefore`/`originAfter` in view coordinates, scaled by `factorBefore`/`factorAfter`;
// `scroll` is the offset before. The result is not clamped to the scroll range.
QPointF scrollKeepingPoint(QPointF originBefore, float factorBefore, QPointF scroll, QPointF anchor,
                           QPointF originAfter, float factorAfter);

}  // namespace zoom
