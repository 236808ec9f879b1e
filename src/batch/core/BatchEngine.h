#pragma once

#include "batch/core/EntryOrder.h"
#include "platform/ImageCodec.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What a batch run does to every entry of its job list.
struct BatchSettings {
    bool convert = false;
    bool resize = false;
    bool rename = false;
    bool overwrite = false;
    BitmapFileType format = BitmapFileType::TIFF;
    float quality = 0.75f;          // compression factor, 0 to 1
    int resize_mode = 0;            // 0: res_w x res_h for every file; otherwise the longest side
    float res_w = 0.0f;
    float res_h = 0.0f;
    float longest = 0.0f;
    QString newname = QStringLiteral("image%02d");   // name format (see NamePattern.h)
    int field_order = 0;            // 0 counter, 1 name then counter, 2 counter then name, -1 invalid
    qint32 start_value = 0;
    qint32 inc = 0;
    QString extension = QStringLiteral(".jpg");   // appended to renamed outputs
    QString outdir;                 // the output folder
    // Outputs named after their source get an extension too: that of the format, or the
    // source's own for a copy; a renamed copy keeps the source's extension as well.
    bool name_outputs_by_type = false;
    // A plain copy (neither converting nor resizing) replaces an existing output only when
    // this and `overwrite` are both on: the command line's --copy --overwrite asks for it by
    // name, while the window's copies never replace anything.
    bool copies_replace = false;

    // Converted outputs keep the colour profile, EXIF and XMP where their type holds them;
    // otherwise none, in sRGB.
    bool keep_metadata = true;
};

// How one entry ended.
struct BatchEntryResult {
    enum class Outcome {
        Created,        // "OK: %s created.\n"
        Overwritten,    // "Warning: %s already exists. Overwrited.\n"
        Exists,         // "Error: %s already exists\n" (skipped)
        Copied,         // a plain copy; no log line
        Unreadable,     // "Error: %s cannot be read\n"
        Unwritable,     // "Error: %s cannot be written\n"
        Damaged,        // "Warning: %s is damaged: only part of it could be read.\n" (written)
    };
    Outcome outcome = Outcome::Created;
    QString output;     // the output path
    QString logLine;    // the run log's line for it, with its line end; empty for a plain copy
    QString reason;     // for a failure: the system's reason when there is one
    bool failed() const { return outcome == Outcome::Unreadable || outcome == Outcome::Unwritable; }
};

// The batch run without any window: settings and a job list in, files and log lines out.
// Nothing of one entry outlives it. Entries may run on several threads at once, as long as
// each starts only after the entries `order()` names for it have finished: then the files
// and lines are those of running the entries one after another, in list order.
class BatchEngine {
public:
    BatchEngine(BatchSettings settings, QStringList jobs);

    // Checks what the whole run needs before anything is written: a valid rename pattern
    // when renaming, a usable size when resizing, and the output folder, created with its
    // parents when missing (unless the job is empty: then nothing is made); then looks at
    // the sources and outputs as they are at the start.
    // Returns the reason the run cannot start, or nothing when it can.
    std::optional<QString> prepare();

    int count() const { return int(jobs_.size()); }
    // The output path of entry `index` (its name from the rename settings or the source).
    QString outputPathFor(int index) const;
    // Which entries must wait for which (after prepare()).
    const EntryOrder& order() const { return order_; }
    // Processes entry `index` (after prepare()): copies it, or decodes, resizes and encodes
    // it, and writes the output atomically. Never destroys a source that a later entry still
    // needs. Safe to call from several threads for entries that need not wait for each other.
    BatchEntryResult runEntry(int index) const;

    // Called with an entry's output path after its existence check, before anything is
    // written: tests make a file appear there to show that it is never replaced.
    std::function<void(const QString& output)> afterExistenceCheck;

private:
    BatchEntryResult processEntry(int index) const;

    BatchSettings settings_;
    QStringList jobs_;
    bool prepared_ = false;
    QStringList outputs_;                 // each entry's output path
    std::vector<bool> overLaterSource_;   // whether it is the source of a later entry
    EntryOrder order_;
};
