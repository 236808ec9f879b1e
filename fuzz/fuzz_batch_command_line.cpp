// pelmora-batch's command line: the input split at NUL bytes into arguments. A command it
// accepts is planned as a run would (output names, which entry waits for which), without
// writing anything.
#include "batch/cli/BatchCommandLine.h"
#include "batch/core/BatchEngine.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);   // lives as long as the fuzzer
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList arguments{QStringLiteral("pelmora-batch")};
    for (const QByteArray& argument : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    const BatchCommandLine line = parseBatchCommandLine(arguments);
    if (!line.command) {
        if ((line.exitCode == 2) == line.error.isEmpty()) std::abort();   // bad usage always says why
        return 0;
    }
    if (line.exitCode != 0 || line.command->sources.isEmpty() || line.command->settings.outdir.isEmpty()) std::abort();
    const BatchEngine engine(line.command->settings, line.command->sources);
    for (int i = 0; i < engine.count() && i < 16; ++i)
        if (engine.outputPathFor(i).isEmpty()) std::abort();
    return 0;
}
