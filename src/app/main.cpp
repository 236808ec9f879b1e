// pelmora [FILE|FOLDER]...: the image viewer.
#include "platform/ImageCodec.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "viewer/AppController.h"
#include "viewer/AppIcon.h"
#include "viewer/MainWindow.h"
#include "viewer/CommandLine.h"

#include <QApplication>

// Lets answerBeforeDisplay finish the run under a QCoreApplication, which needs no display, and
// otherwise starts the full application, prepares the decoder, opens the given paths and enters
// the event loop.
int main(int argc, char** argv) {
    {
        // The inner scope destroys this object before QApplication is made, because Qt allows one
        // application object at a time.
        const QCoreApplication early(argc, argv);
        if (const auto exitCode = answerBeforeDisplay(QCoreApplication::arguments())) return *exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pelmora"));
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("pelmora"));
    QApplication::setWindowIcon(pelmoraIcon());

    const CommandLine command = parseCommandLine(QApplication::arguments());
    if (command.exitCode) return *command.exitCode;
    if (!initPlatform(argv[0])) return 1;
    setDecodePixelBudget(settings::maxImagePixels());

    // Declared before the window, which is built on it, so that it is destroyed after the window.
    AppController controller;
    MainWindow window(controller);
    controller.awakeFromNib();
    window.show();
    openFromCommandLine(controller, command.paths);
    return app.exec();
}
