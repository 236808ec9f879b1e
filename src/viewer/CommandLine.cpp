/*
 * Turns the program's arguments into paths or an exit code, with two passes over the same option
 * table. answerBeforeDisplay takes the raw arguments and tolerates Qt's own options;
 * parseCommandLine takes the list from which Qt has removed them and refuses whatever is still
 * unknown. Both use describe and answerQuestion, so their help and version answers agree.
 * openFromCommandLine then hands the resulting paths to the controller.
 */
#include "viewer/CommandLine.h"

#include "platform/FileServices.h"
#include "viewer/AppController.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// The bytes go out as UTF-8 whatever the locale, and the flush makes them appear at once instead
// of waiting in the stream's buffer.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's own options, which QApplication takes out of the arguments once it is up.
bool isQtOption(const QString& name) {
    static const QStringList names = {
        QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),     QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),          QStringLiteral("session"),
        QStringLiteral("display"),    QStringLiteral("geometry"),           QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("widgetcount"),        QStringLiteral("qmljsdebugger"),
        QStringLiteral("nograb"),     QStringLiteral("dograb"),             QStringLiteral("sync"),
        QStringLiteral("name"),       QStringLiteral("title"),              QStringLiteral("visual"),
        QStringLiteral("ncols"),      QStringLiteral("cmap")};
    // The part before '=' is what counts, so "platform=xcb" matches "platform".
    return names.contains(name.section(QLatin1Char('='), 0, 0));
}

void refuse(const QCommandLineParser& parser) {
    print(stderr, QStringLiteral("pelmora: %1\nTry 'pelmora --help' for more information.\n").arg(parser.errorText()));
}

// The viewer's options; the parser's help text is made from them.
void describe(QCommandLineParser& parser) {
    // "-platform xcb" is one of Qt's options, not seven single-letter ones.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Pelmora: look through folders of images, turn, mirror, grey and resize them, and save them."));
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("An image to open (its folder becomes the list), or a folder "
                                                "(its first image opens)."),
                                 QStringLiteral("[FILE|FOLDER...]"));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")});
    parser.addOption(
        {{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit.")});
}

// Answers --help or --version on standard output; nothing when neither is asked for.
std::optional<int> answerQuestion(const QCommandLineParser& parser) {
    // Help wins when both options are given.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("pelmora %1\n").arg(QStringLiteral(PELMORA_VERSION)));
        return 0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> answerBeforeDisplay(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser);
    // One unknown option makes the parse fail, so --help together with -platform is not answered
    // here but left to parseCommandLine.
    if (parser.parse(arguments)) return answerQuestion(parser);
    // Qt's options are judged once Qt is up; anything else is refused now, before Qt
    // would need a display.
    for (const QString& name : parser.unknownOptionNames())
        if (!isQtOption(name)) {
            refuse(parser);
            return 2;
        }
    // Reached when no unknown name is foreign to Qt; any other parse error is left for
    // parseCommandLine to report.
    return std::nullopt;
}

// Call it with the arguments that QApplication has left: an option such as -platform still in the
// list is unknown here and gives exit code 2.
CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser);
    CommandLine result;
    if (!parser.parse(arguments)) {
        refuse(parser);
        result.exitCode = 2;
        return result;
    }
    result.exitCode = answerQuestion(parser);
    if (result.exitCode) return result;
    // Relative names are resolved against the current directory and tidied: with /home/photos
    // current, "../a.png" becomes "/home/a.png".
    for (const QString& path : parser.positionalArguments())
        result.paths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return result;
}

// The first path decides: if it is a folder the others are ignored, otherwise the whole list goes
// to applicationOpenFiles, even when fileExists does not find the first path.
void openFromCommandLine(AppController& controller, const QStringList& paths) {
    if (paths.isEmpty()) return;
    bool isDirectory = false;
    if (files::fileExists(paths.first(), &isDirectory) && isDirectory)
        controller.loadPicture(paths.first());
    else
        controller.applicationOpenFiles(paths);
}
