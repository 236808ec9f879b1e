// pelmora-batch [OPTION]... -o OUTDIR FILE...: the batch converter from a terminal or a script.
#include "batch/cli/BatchCommandLine.h"
#include "batch/cli/ProgressLine.h"
#include "batch/core/BatchEngine.h"
#include "batch/core/BatchRunner.h"
#include "platform/ImageCodec.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QCoreApplication>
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

// False when the text could not be written, as when a pipe's reader has gone.
bool put(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    return std::fflush(stream) == 0 && written;
}

bool succeeded(const BatchEntryResult& result) {
    using Outcome = BatchEntryResult::Outcome;
    return result.outcome == Outcome::Created || result.outcome == Outcome::Overwritten ||
           result.outcome == Outcome::Copied;
}

int dryRun(const BatchEngine& engine, const QStringList& sources) {
    for (int i = 0; i < engine.count(); ++i) put(stdout, sources[i] + QStringLiteral(" -> ") + engine.outputPathFor(i) + u'\n');
    return 0;
}

int run(const BatchEngine& engine, int workers) {
    BatchRunner runner(engine, workers);
    ProgressLine progress(stderr, engine.count(), ::isatty(STDERR_FILENO) == 1);
    int failed = 0;
    runnerToStop = &runner;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    const int done = runner.run([&](int index, const BatchEntryResult& result) {
        if (!succeeded(result)) ++failed;
        progress.clear();
        // With no one left to read the log (say, piped into head) the run stops as on Ctrl+C.
        if (!result.logLine.isEmpty() && !put(stdout, result.logLine)) runner.stop();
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
    return failed == 0 ? 0 : 1;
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
    setDecodePixelBudget(settings::maxImagePixels());
    trace::dropLines(true);   // standard output carries the run's log
    std::signal(SIGPIPE, SIG_IGN);   // a closed pipe stops the run in order instead of killing it

    const QStringList sources = expandSources(command.sources);
    BatchEngine engine(command.settings, sources);
    if (command.dryRun) return dryRun(engine, sources);
    if (sources.isEmpty()) {
        put(stderr, QStringLiteral("pelmora-batch: no image files in %1\n").arg(command.sources.join(QStringLiteral(", "))));
        return 0;
    }
    if (const std::optional<QString> problem = engine.prepare()) {
        put(stderr, QStringLiteral("pelmora-batch: %1\n").arg(*problem));
        return 1;
    }
    return run(engine, BatchRunner::workersFor(command.workers));
}
