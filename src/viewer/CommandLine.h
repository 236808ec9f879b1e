#pragma once

#include <QStringList>
#include <optional>

class AppController;

// What the viewer's command line asks for.
struct CommandLine {
    QStringList paths;              // absolute paths to open, in the order given
    std::optional<int> exitCode;    // set when the program should stop at once (help, version, bad usage)
};

// Parses `arguments` (the program's name first). --help and --version answer on standard
// output; an unknown option gives a message on standard error and exit code 2.
CommandLine parseCommandLine(const QStringList& arguments);

// Answers --help and --version before Qt needs a display: the exit code when it did.
// Nothing when the full parse must decide, as for what may be one of Qt's own options
// (-platform, -style, ...) that QApplication takes out of the arguments.
std::optional<int> answerBeforeDisplay(const QStringList& arguments);

// Opens what the command line names: the first image of a folder, or the first file.
void openFromCommandLine(AppController& controller, const QStringList& paths);
