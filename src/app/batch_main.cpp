// pelmora-batch [OPTION]... -o OUTDIR FILE...: the batch converter from a terminal, a script
// or a pipeline.
#include "batch/cli/BatchCommandLine.h"
#include "batch/cli/FileList.h"
#include "batch/cli/JsonLog.h"
#include "batch/cli/ProgressLine.h"
#include "batch/core/BatchEngine.h"
#include "batch/core/BatchRunner.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryReuse.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

BatchRunner* runnerToStop = nullptr;

// The first Ctrl+C stops the run after the images in hand; a second one ends the program.
extern "C" void stopOnSignal(int signal) {
    if (runnerToStop) runnerToStop->stop();
    std::signal(signal, SIG_DFL);
}

// False when the bytes could not be written, as when a pipe's reader has gone.
bool put(std::FILE* stream, const QByteArray& bytes) {
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    return std::fflush(stream) == 0 && written;
}

bool put(std::FILE* stream, const QString& text) { return put(stream, text.toLocal8Bit()); }

using Outcome = BatchEntryResult::Outcome;

bool succeeded(const BatchEntryResult& result) {
    return result.outcome == Outcome::Created || result.outcome == Outcome::Overwritten ||
           result.outcome == Outcome::Copied;
}

// The sources as given: the arguments, then the paths of --files-from. The paths' own
// bytes are kept for the JSON log, where a name that is not UTF-8 is escaped rather than
// lost. Nothing when the list cannot be read (the reason is in `error`).
struct Sources {
    QStringList paths;
    QHash<QString, QByteArray> givenBytes;   // list entries whose bytes are not what encodeName gives
    QByteArray bytesOf(const QString& path) const { return givenBytes.value(path, QFile::encodeName(path)); }
};

std::optional<Sources> givenSources(const BatchCommand& command, QString* error) {
    Sources sources{command.sources, {}};
    if (command.filesFrom.isEmpty()) return sources;
    const std::optional<QByteArray> list = readFileList(command.filesFrom, error);
    if (!list) return std::nullopt;
    for (const QByteArray& bytes : splitFileList(*list, command.nulSeparated)) {
        const QString path = QFile::decodeName(bytes);
        if (QFile::encodeName(path) != bytes) sources.givenBytes.insert(path, bytes);
        sources.paths << path;
    }
    return sources;
}

int dryRun(const BatchEngine& engine, const QStringList& sources) {
    for (int i = 0; i < engine.count(); ++i) put(stdout, sources[i] + QStringLiteral(" -> ") + engine.outputPathFor(i) + u'\n');
    return 0;
}

int run(const BatchEngine& engine, int workers, const QStringList& sources, const Sources& given,
        BatchCommand::Log format) {
    shareCoresAmong(std::min(workers, engine.count()));
    BatchRunner runner(engine, workers);
    ProgressLine progress(stderr, engine.count(), ::isatty(STDERR_FILENO) == 1);
    int failed = 0, damaged = 0;
    runnerToStop = &runner;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    const int done = runner.run([&](int index, const BatchEntryResult& result) {
        if (result.outcome == Outcome::Damaged)
            ++damaged;
        else if (!succeeded(result))
            ++failed;
        progress.clear();
        const QByteArray line = format == BatchCommand::Log::Jsonl
                                    ? jsonLogLine(given.bytesOf(sources[index]), result)
                                    : result.logLine.toLocal8Bit();
        // With no one left to read the log (say, piped into head) the run stops as on Ctrl+C.
        if (!line.isEmpty() && !put(stdout, line)) runner.stop();
        progress.show(index + 1);
    });
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    runnerToStop = nullptr;
    progress.clear();
    if (done < engine.count()) {
        put(stderr, QStringLiteral("pelmora-batch: stopped after %1 of %2 images\n").arg(done).arg(engine.count()));
        return 1;
    }
    if (failed > 0) put(stderr, QStringLiteral("pelmora-batch: %1 of %2 images not done\n").arg(failed).arg(engine.count()));
    if (damaged > 0)
        put(stderr, QStringLiteral("pelmora-batch: %1 of %2 images damaged: written from the part that could be read\n")
                        .arg(damaged)
                        .arg(engine.count()));
    return failed == 0 && damaged == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pelmora"));
    QCoreApplication::setApplicationName(QStringLiteral("pelmora-batch"));
    const BatchCommandLine line = parseBatchCommandLine(QCoreApplication::arguments());
    put(stdout, line.out);
    put(stderr, line.error);
    if (!line.command) return line.exitCode;
    const BatchCommand& command = *line.command;

    if (!initPlatform(argv[0])) return 1;
    memoryreuse::shareOneHeap();
    memoryreuse::keepBatchBlocks();
    setDecodePixelBudget(settings::maxImagePixels());
    trace::dropLines(true);   // standard output carries the run's log
    std::signal(SIGPIPE, SIG_IGN);   // a closed pipe stops the run in order instead of killing it

    QString listError;
    const std::optional<Sources> given = givenSources(command, &listError);
    if (!given) {
        put(stderr, QStringLiteral("pelmora-batch: cannot read the list %1: %2\n"
                                   "Try 'pelmora-batch --help' for more information.\n")
                        .arg(command.filesFrom, listError));
        return 2;
    }
    const QStringList sources = expandSources(given->paths);
    BatchEngine engine(command.settings, sources);
    if (command.dryRun) return dryRun(engine, sources);
    if (sources.isEmpty()) {
        const QString from = command.filesFrom.isEmpty() ? command.sources.join(QStringLiteral(", ")) : command.filesFrom;
        put(stderr, QStringLiteral("pelmora-batch: no image files in %1\n").arg(from));
        return 0;
    }
    if (const std::optional<QString> problem = engine.prepare()) {
        put(stderr, QStringLiteral("pelmora-batch: %1\n").arg(*problem));
        return 1;
    }
    return run(engine, BatchRunner::workersFor(command.workers), sources, *given, command.log);
}
