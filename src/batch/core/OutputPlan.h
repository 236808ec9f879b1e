#pragma once

#include "batch/core/BatchEngine.h"

#include <QSizeF>
#include <QString>
#include <optional>

// What a batch entry's output is, worked out from the settings alone.

// The output name of the job entry `index` with source `source`: the source's name without
// its extension, or, when renaming, the name format and extension expanded with the entry's
// counter (and that name, where the format has a place for it).
QString outputName(const BatchSettings& settings, const QString& source, int index);

// The size to resize an image of nominal size `source` to: res_w x res_h in mode 0, else
// the proportional size whose longer side is `longest` (32-bit float, product first).
QSizeF targetSize(const BatchSettings& settings, QSizeF source);

// Whether an image can be made at `size`: finite, positive, and within the pixel budget
// once rounded.
bool isUsableSize(QSizeF size);

// Why a run with these settings cannot resize: resizing is on, but the size is not one an
// image can have (0 x 0 before any size was chosen) or the longest side is not positive.
// Nothing when it can, or when resizing is off.
std::optional<QString> resizeProblem(const BatchSettings& settings);
