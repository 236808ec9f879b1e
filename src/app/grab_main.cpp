// Saves what the X display shows, optionally once a given window is up and has finished painting.

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Grabs the X screen through Qt and writes it to one file. With --wait-title, main first polls
// xwininfo until a matching window is viewable, then compares grabs until two in a row are equal.
// Each of those waits gets its own deadline. Errors found on the way end the process through fail,
// while Qt's own fatal messages end it in messageHandler, which has to be installed before the
// application object is made.
constexpr int pollMs = 100;
// The gap between two compared grabs, so a settled result takes at least this long.
constexpr int settleMs = 300;

// Does not return, so callers may use a pointer or value straight after the check that guards it.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "pelmora-grab: %s\n", qPrintable(message));
    std::exit(1);
}

// Stays false while QGuiApplication is being constructed, which lets messageHandler report a fatal
// message from that phase as a display that could not be reached.
bool appStarted = false;

// Without a display Qt aborts from qFatal; turn that into the tool's usual failure, and keep
// its start-up warnings (e.g. about XDG_RUNTIME_DIR) off stderr.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        if (appStarted)
            std::fprintf(stderr, "pelmora-grab: %s\n", qPrintable(message));
        else
            std::fprintf(stderr, "pelmora-grab: cannot connect to X display \"%s\"\n", qgetenv("DISPLAY").constData());
        // Qt would abort once the handler returned from a fatal message. Leaving here gives exit
        // code 1 instead, and _Exit skips the clean-up of a half-built application.
        std::_Exit(1);
    }
    if (type == QtCriticalMsg)
        std::fprintf(stderr, "pelmora-grab: %s\n", qPrintable(message));
}

// Waits inside an event loop instead of sleeping, so Qt goes on handling its events meanwhile.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString runXwininfo(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), args);
    // A failed start, a crash or more than five seconds counts as failure, but a non-zero exit
    // code does not. A window that closes between the listing and its own query therefore does not
    // end the tool.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("cannot run xwininfo (from x11-utils): %1").arg(process.errorString()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool viewableWindowTitled(const QString &text)
{
    // Lines look like:   0x200001 "title": ("name" "Class")  200x100+0+0  +540+350
    static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"(.*)\": \\("),
                                         QRegularExpression::MultilineOption);
    // The tree also lists unmapped windows and does not show their state, so each window with a
    // matching title needs a second query by its id.
    const QString tree = runXwininfo({QStringLiteral("-root"), QStringLiteral("-tree")});
    for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(2).contains(text))
            continue;
        const QString info = runXwininfo({QStringLiteral("-id"), match.captured(1)});
        // IsViewable means that the window and all its ancestors are mapped; a mapped window
        // inside an unmapped parent does not count.
        if (info.contains(QStringLiteral("Map State: IsViewable")))
            return true;
    }
    return false;
}

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        fail(QStringLiteral("no screen"));
    // Window id 0 stands for the whole screen.
    return screen->grabWindow(0).toImage();
}

// Two identical grabs in a row mean nothing is still being painted.
std::optional<QImage> grabWhenSettled(QDeadlineTimer deadline)
{
    QImage previous = grabScreen();
    // The deadline is checked before each pause, so the last comparison may finish a little after
    // it has passed.
    while (!deadline.hasExpired()) {
        pause(settleMs);
        QImage current = grabScreen();
        if (current == previous)
            return current;
        previous = std::move(current);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(messageHandler);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        fail(QStringLiteral("DISPLAY is not set"));
    // Forces the X11 plugin even where the session would make Qt choose another, so the grab and
    // xwininfo look at the same display.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appStarted = true;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves the whole X screen of $DISPLAY as an image."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUT.png"), QStringLiteral("Image file to write."));
    const QCommandLineOption waitTitle(
        QStringLiteral("wait-title"),
        QStringLiteral("First wait until a mapped window whose title contains TEXT exists, "
                       "then until the screen stops changing."),
        QStringLiteral("TEXT"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Longest wait for each of those two steps (default 20)."),
                                     QStringLiteral("SECONDS"), QStringLiteral("20"));
    parser.addOption(waitTitle);
    parser.addOption(timeout);
    // Prints the help or reports an unknown option and exits by itself in those cases.
    parser.process(app);

    if (parser.positionalArguments().size() != 1)
        fail(QStringLiteral("expected one output file; see --help"));
    const QString outPath = parser.positionalArguments().constFirst();
    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds <= 0)
        fail(QStringLiteral("--timeout needs a positive number of seconds"));
    // Fractions of a second are kept down to the millisecond: 1.5 becomes 1500.
    const auto timeoutMs = qint64(seconds * 1000);

    QImage image;
    if (parser.isSet(waitTitle)) {
        const QString title = parser.value(waitTitle);
        const QDeadlineTimer windowDeadline(timeoutMs);
        // The look comes before the deadline check, so even a very short timeout gets one try.
        while (!viewableWindowTitled(title)) {
            if (windowDeadline.hasExpired())
                fail(QStringLiteral("no window titled \"%1\" appeared within %2 s").arg(title).arg(seconds));
            pause(pollMs);
        }
        // A new deadline starts here, so the two steps together may take twice the timeout.
        const std::optional<QImage> settled = grabWhenSettled(QDeadlineTimer(timeoutMs));
        if (!settled)
            fail(QStringLiteral("the screen kept changing for %1 s").arg(seconds));
        image = *settled;
    } else {
        image = grabScreen();
    }
    if (image.isNull())
        fail(QStringLiteral("grabbing the screen failed"));

    QImageWriter writer(outPath);
    if (writer.format().isEmpty())
        writer.setFormat("png");
    if (!writer.write(image))
        fail(QStringLiteral("cannot write %1: %2").arg(outPath, writer.errorString()));
    return 0;
}
