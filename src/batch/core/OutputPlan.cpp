#include "batch/core/OutputPlan.h"

#include "batch/core/NamePattern.h"
#include "platform/ImageCodec.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

namespace {

// The extension a renamed output gets, and one named after its source when outputs are
// named by type.
QString extensionFor(const BatchSettings& settings, const QString& name, const QString& base) {
    if (!settings.name_outputs_by_type || settings.convert || settings.resize) return settings.extension;
    return name.mid(base.size());   // what naming after the source took off, dot included
}

}  // namespace

QString outputName(const BatchSettings& settings, const QString& source, int index) {
    const QString name = paths::lastPathComponent(source);
    const QString base = paths::deletingPathExtension(name);
    if (!settings.rename) return settings.name_outputs_by_type ? base + extensionFor(settings, name, base) : base;
    // A counter-only format has no "%s", so the name is simply not used. A source's own
    // extension may hold a "%", which the format must not read as a conversion.
    QString extension = extensionFor(settings, name, base);
    extension.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return expandNameFormat(settings.newname + extension, counterFor(settings.start_value, settings.inc, index),
                            base);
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

std::optional<QString> resizeProblem(const BatchSettings& settings) {
    if (!settings.resize) return std::nullopt;
    if (settings.resize_mode == 0) {
        if (isUsableSize({settings.res_w, settings.res_h})) return std::nullopt;
        return QStringLiteral("Resize has no usable size (%1 x %2 pixels). Choose a size in the resize options.")
            .arg(settings.res_w)
            .arg(settings.res_h);
    }
    if (std::isfinite(settings.longest) && settings.longest > 0) return std::nullopt;
    return QStringLiteral("Resize has no usable longest side (%1 pixels). Choose a size in the resize options.")
        .arg(settings.longest);
}
