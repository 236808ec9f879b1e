#include "batch/core/BatchEngine.h"

#include "batch/core/FileKeys.h"
#include "batch/core/OutputFiles.h"
#include "batch/core/OutputPlan.h"
#include "editing/core/Transforms.h"
#include "platform/FileServices.h"
#include "platform/Paths.h"
#include "platform/StreamedConversion.h"
#include "platform/Trace.h"

#include <QHash>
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
        case Outcome::Damaged:
            return QStringLiteral("Warning: %1 is damaged: only part of it could be read.\n").arg(name);
        case Outcome::Copied: break;
    }
    return {};
}

BatchEntryResult resultFor(Outcome outcome, const QString& source, const QString& output,
                           const QString& reason = {}) {
    return {outcome, output, lineFor(outcome, paths::lastPathComponent(source)), reason};
}

// A name that stays inside the output folder: one component, neither "." nor "..".
bool staysInFolder(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

// The image to encode: the source decoded, and resized when resizing. Null when there is
// none; `failure` and `reason` say why when it is not that the source cannot be read.
// `damaged` tells whether only part of the source could be read (a cut-off or corrupt
// file): its output is still written, from what was read.
ImagePtr entryImage(const BatchSettings& settings, const QString& source, Outcome* failure, QString* reason,
                    bool* damaged) {
    if (!settings.resize) {
        ImagePtr decoded = decodeImageFile(source);
        *damaged = decoded && decoded->damaged();
        return decoded;
    }
    QSizeF target;
    const ImagePtr decoded =
        decodeImageFileForSize(source, [&](QSizeF size) { return target = targetSize(settings, size); });
    if (!decoded) return nullptr;
    *damaged = decoded->damaged();
    // No image can be made at, say, 0 x 0 (resizing switched on before any size was
    // chosen), so nothing can be written for the entry.
    if (!isUsableSize(target)) {
        *reason = QStringLiteral("cannot resize to %1 x %2").arg(target.width()).arg(target.height());
        trace::log(QStringLiteral("Cannot resize %1: %2").arg(source, *reason));
        *failure = Outcome::Unwritable;
        return nullptr;
    }
    return resizeImage(*decoded, float(target.width()), float(target.height()));
}

// Writes the output at once, or, without overwrite, only where nothing stands at its
// path, not even a file made since the check. `content`: the bytes, or a files::FileContent.
template <typename Content>
bool writeOutput(const BatchSettings& settings, const QString& output, const Content& content, bool* appeared,
                 QString* error) {
    return settings.overwrite ? files::writeAtomically(output, content, error)
                              : files::writeAtomicallyNew(output, content, appeared, error);
}

// What became of a write, for an output of `source` whose source was read whole or, with
// `damaged`, in part.
BatchEntryResult writtenResult(bool written, bool appeared, const QString& error, bool damaged, bool existed,
                               const QString& source, const QString& output) {
    if (appeared) return resultFor(Outcome::Exists, source, output);
    if (!written) {
        trace::log(QStringLiteral("Cannot write %1: %2").arg(output, error));
        return resultFor(Outcome::Unwritable, source, output, error);
    }
    if (damaged) return resultFor(Outcome::Damaged, source, output);
    return resultFor(existed ? Outcome::Overwritten : Outcome::Created, source, output);
}

BatchEntryResult convertEntry(const BatchSettings& settings, const QString& source, const QString& output,
                              bool existed) {
    const MetadataPolicy policy = settings.keep_metadata ? MetadataPolicy::Keep : MetadataPolicy::Strip;
    bool damaged = false, appeared = false;
    QString error;
    // At its own size a file mostly goes straight from the loader through the saver into
    // the output file; what cannot, or fails, takes the whole-image way, which also says why.
    if (!settings.resize) {
        bool streamed = false;
        const files::FileContent stream = [&](int fd, QString*) {
            const std::optional<StreamedFile> converted =
                convertFileStreamed(source, fd, settings.format, settings.quality, policy);
            if (converted) damaged = converted->damaged;
            return streamed = converted.has_value();
        };
        const bool written = writeOutput(settings, output, stream, &appeared, &error);
        if (streamed) return writtenResult(written, appeared, error, damaged, existed, source, output);
    }
    Outcome failure = Outcome::Unreadable;
    QString reason = QStringLiteral("not a readable image");
    const ImagePtr image = entryImage(settings, source, &failure, &reason, &damaged);
    if (!image) {
        if (failure == Outcome::Unreadable && !files::fileExists(source)) reason = QStringLiteral("no such file");
        return resultFor(failure, source, output, reason);
    }
    const std::optional<QByteArray> bytes = encodeImage(*image, settings.format, settings.quality, policy);
    if (!bytes) return resultFor(Outcome::Unwritable, source, output, QStringLiteral("cannot be encoded"));
    const bool written = writeOutput(settings, output, *bytes, &appeared, &error);
    return writtenResult(written, appeared, error, damaged, existed, source, output);
}

BatchEntryResult copyEntry(const QString& source, const QString& output, bool replace) {
    QString error = QStringLiteral("the copy failed");
    const bool copied = replace ? batchfiles::copyReplacing(source, output, &error) : files::copyPath(source, output);
    if (copied) return resultFor(replace ? Outcome::Overwritten : Outcome::Copied, source, output);
    // A copy that does not replace never leaves anything behind, so what stands there now
    // was made meanwhile by someone else.
    if (!replace && files::fileExists(output)) return resultFor(Outcome::Exists, source, output);
    trace::log(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, output, error));
    return resultFor(Outcome::Unwritable, source, output, error);
}

}  // namespace

BatchEngine::BatchEngine(BatchSettings settings, QStringList jobs)
    : settings_(std::move(settings)), jobs_(std::move(jobs)) {}

std::optional<QString> BatchEngine::prepare() {
    if (settings_.rename && (settings_.field_order < 0 || settings_.field_order > 2))
        return QStringLiteral("The rename pattern is invalid: it needs one run of \"#\" for the number and at "
                              "most one \"$N\" for the name. Choose a valid pattern in the rename options.");
    if (const std::optional<QString> problem = resizeProblem(settings_)) return problem;
    if (settings_.outdir.isEmpty()) return QStringLiteral("No output folder is given.");
    QString error;
    if (count() > 0 && !batchfiles::makeFolder(settings_.outdir, &error))
        return QStringLiteral("The output folder %1 cannot be created: %2.").arg(settings_.outdir, error);

    // Each source and output is looked at once, here: a long job of small files spends
    // its time on the files, not on ordering them.
    FileKeys keys;
    QStringList sourceKeys, outputKeys;
    std::vector<bool> alone(jobs_.size(), false);
    QHash<QString, int> lastReader;
    const bool copying = !settings_.convert && !settings_.resize;
    prepared_ = false;
    outputs_.clear();
    for (int i = 0; i < count(); ++i) {
        outputs_ << outputPathFor(i);
        const FileKeys::Key source = keys.of(jobs_[i]);
        sourceKeys << source.key;
        outputKeys << keys.of(outputs_.back()).key;
        alone[i] = copying && source.isFolder;
        lastReader.insert(source.key, i);
    }
    overLaterSource_.assign(jobs_.size(), false);
    for (int i = 0; i < count(); ++i) overLaterSource_[i] = lastReader.value(outputKeys[i], -1) > i;
    order_ = EntryOrder(sourceKeys, outputKeys, alone);
    prepared_ = true;
    return std::nullopt;
}

QString BatchEngine::outputPathFor(int index) const {
    if (prepared_) return outputs_.at(index);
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
    Q_ASSERT(prepared_);
    const QString source = jobs_.at(index);
    const QString output = outputPathFor(index);
    if (!staysInFolder(outputName(settings_, source, index)))
        return resultFor(Outcome::Unwritable, source, output, QStringLiteral("its output name leaves the output folder"));
    const bool existed = files::fileExists(output);
    const bool copying = !settings_.convert && !settings_.resize;
    const bool mayReplace = settings_.overwrite && (!copying || settings_.copies_replace);
    // An output over a source still to be read would destroy it, whatever `overwrite` says.
    if ((existed && !mayReplace) || overLaterSource_[index])
        return resultFor(Outcome::Exists, source, output);
    if (afterExistenceCheck) afterExistenceCheck(output);
    if (!copying) return convertEntry(settings_, source, output, existed);
    return copyEntry(source, output, existed);
}
