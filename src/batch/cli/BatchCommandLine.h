#pragma once

#include "batch/core/BatchEngine.h"

#include <QString>
#include <QStringList>
#include <optional>

// The command line of pelmora-batch: what to do, or what to say and the exit status.
struct BatchCommand {
    enum class Log { Text, Jsonl };

    BatchSettings settings;
    QStringList sources;   // as given; folders are expanded by expandSources()
    QString filesFrom;     // --files-from: a file holding more sources ("-": standard input)
    bool nulSeparated = false;   // -0: that file's paths end in NUL bytes, not line ends
    Log log = Log::Text;
    int workers = 0;       // 0: one per core
    bool dryRun = false;
};

struct BatchCommandLine {
    std::optional<BatchCommand> command;   // set when there is a job to run
    int exitCode = 0;                      // otherwise: 0 after --help or --version, 2 on bad usage
    QString out;                           // for standard output (help, version)
    QString error;                         // for standard error (what was wrong, and where to look)
};

// Reads `arguments` (the program name first). Every option, pattern and size is checked
// here, so bad usage is refused before anything is written.
BatchCommandLine parseBatchCommandLine(const QStringList& arguments);

// The job list of `paths`: a folder stands for its image files (by extension, in natural
// name order, not descending into sub-folders); anything else is kept as it is.
QStringList expandSources(const QStringList& paths);

// The usage text of --help.
QString batchUsage();
