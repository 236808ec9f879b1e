#include "batch/core/BatchEngine.h"

#include "batch/core/OutputFiles.h"
#include "batch/core/OutputPlan.h"
#include "editing/core/Transforms.h"
#include "platform/FileServices.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QFileInfo>
#include <exception>

using Outcome = BatchEntryResult::Outcome;

namespace {

QString lineFor(Outcome outcome, const QString& name) {
    switch (outcome) {
        case Outcome::Created: return QStringLiteral("OK: %1 created.\n").arg(name);
        case Outcome::Overwritten: return QStringLiteral("Warning: %1 already exists. Overwrited.\n").arg(name);
        case Outcome::Exists: return QStringLiteral("Error: %1 already exists\n").arg(name);
        case Outcome::Unreadable: return QStringLiteral("Error: %1 cannot be read\n").arg(name);
        case Outcome::Unwritable: return QStringLiteral("Error: %1 cannot be written\n").arg(name);
        case Outcome::Copied: break;
    }
    return {};
}

BatchEntryResult resultFor(Outcome outcome, const QString& source, const QString& output) {
    return {outcome, output, lineFor(outcome, paths::lastPathComponent(source))};
}

// The image to encode: the source decoded, and resized when resizing. Null when there is
// none; `failure` says why when it is not that the source cannot be read.
ImagePtr entryImage(const BatchSettings& settings, const QString& source, Outcome* failure) {
    if (!settings.resize) return decodeImageFile(source);
    QSizeF target;
    const ImagePtr decoded =
        decodeImageFileForSize(source, [&](QSizeF size) { return target = targetSize(settings, size); });
    if (!decoded) return nullptr;
    // No image can be made at, say, 0 x 0 (resizing switched on before any size was
    // chosen), so nothing can be written for the entry.
    if (!isUsableSize(target)) {
        trace::log(QStringLiteral("Cannot resize %1 to %2 x %3").arg(source).arg(target.width()).arg(target.height()));
        *failure = Outcome::Unwritable;
        return nullptr;
    }
    return resizeImage(*decoded, float(target.width()), float(target.height()));
}

BatchEntryResult convertEntry(const BatchSettings& settings, const QString& source, const QString& output,
                              bool existed) {
    Outcome failure = Outcome::Unreadable;
    const ImagePtr image = entryImage(settings, source, &failure);
    if (!image) return resultFor(failure, source, output);
    const std::optional<QByteArray> bytes = encodeImage(*image, settings.format, settings.quality,
                                                        settings.keep_metadata ? MetadataPolicy::Keep : MetadataPolicy::Strip);
    if (!bytes) return resultFor(Outcome::Unwritable, source, output);
    QString error;
    if (!files::writeAtomically(output, *bytes, &error)) {
        trace::log(QStringLiteral("Cannot write %1: %2").arg(output, error));
        return resultFor(Outcome::Unwritable, source, output);
    }
    return resultFor(existed ? Outcome::Overwritten : Outcome::Created, source, output);
}

BatchEntryResult copyEntry(const QString& source, const QString& output, bool existed) {
    QString error = QStringLiteral("the copy failed");
    const bool copied = existed ? batchfiles::copyReplacing(source, output, &error) : files::copyPath(source, output);
    if (!copied) {
        trace::log(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, output, error));
        return resultFor(Outcome::Unwritable, source, output);
    }
    return resultFor(existed ? Outcome::Overwritten : Outcome::Copied, source, output);
}

}  // namespace

BatchEngine::BatchEngine(BatchSettings settings, QStringList jobs)
    : settings_(std::move(settings)), jobs_(std::move(jobs)) {}

std::optional<QString> BatchEngine::prepare() {
    if (settings_.rename && (settings_.field_order < 0 || settings_.field_order > 2))
        return QStringLiteral("The rename pattern is invalid: it needs one run of \"#\" for the number and at "
                              "most one \"$N\" for the name. Choose a valid pattern in the rename options.");
    if (settings_.outdir.isEmpty()) return QStringLiteral("No output folder is given.");
    QString error;
    if (!batchfiles::makeFolder(settings_.outdir, &error))
        return QStringLiteral("The output folder %1 cannot be created: %2.").arg(settings_.outdir, error);

    laterSources_.emplace(jobs_);
    QStringList outputs;
    std::vector<bool> alone(jobs_.size(), false);
    const bool copying = !settings_.convert && !settings_.resize;
    for (int i = 0; i < count(); ++i) {
        outputs << outputPathFor(i);
        alone[i] = copying && QFileInfo(jobs_[i]).isDir();
    }
    order_ = EntryOrder(jobs_, outputs, alone);
    return std::nullopt;
}

QString BatchEngine::outputPathFor(int index) const {
    return paths::appendingPathComponent(settings_.outdir, outputName(settings_, jobs_.at(index), index));
}

BatchEntryResult BatchEngine::runEntry(int index) const {
    try {
        return processEntry(index);
    } catch (const std::exception& e) {   // out of memory, most likely
        trace::log(QStringLiteral("Cannot convert %1: %2").arg(jobs_.at(index), QString::fromLocal8Bit(e.what())));
        return resultFor(Outcome::Unwritable, jobs_.at(index), outputPathFor(index));
    }
}

BatchEntryResult BatchEngine::processEntry(int index) const {
    Q_ASSERT(laterSources_);
    const QString source = jobs_.at(index);
    const QString output = outputPathFor(index);
    const bool existed = files::fileExists(output);
    // An output over a source still to be read would destroy it, whatever `overwrite` says.
    if ((existed && !settings_.overwrite) || laterSources_->isLaterSource(output, index))
        return resultFor(Outcome::Exists, source, output);
    if (settings_.convert || settings_.resize) return convertEntry(settings_, source, output, existed);
    return copyEntry(source, output, existed);
}
