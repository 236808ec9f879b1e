#include "batch/core/OutputPlan.h"

#include "batch/core/NamePattern.h"
#include "platform/ImageCodec.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

QString outputName(const BatchSettings& settings, const QString& source, int index) {
    const QString base = paths::deletingPathExtension(paths::lastPathComponent(source));
    if (!settings.rename) return base;
    // A counter-only format has no "%s", so the name is simply not used.
    return expandNameFormat(settings.newname + settings.extension,
                            counterFor(settings.start_value, settings.inc, index), base);
}

QSizeF targetSize(const BatchSettings& settings, QSizeF source) {
    if (settings.resize_mode == 0) return {settings.res_w, settings.res_h};
    const float w = float(source.width());
    const float h = float(source.height());
    const float longest = settings.longest;
    if (w > h) return {longest, (h * longest) / w};
    return {(w * longest) / h, longest};
}

bool isUsableSize(QSizeF size) {
    const double w = size.width(), h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return false;
    return std::max(1.0, std::round(w)) * std::max(1.0, std::round(h)) <= double(decodePixelBudget());
}
