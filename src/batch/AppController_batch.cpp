// Opening the batch window from the viewer.
#include "batch/BatchController.h"
#include "batch/BatchWindow.h"
#include "platform/FileServices.h"
#include "platform/Paths.h"
#include "platform/Trace.h"
#include "viewer/AppController.h"

// Everything the window should show is set before exec(), which returns only once the window has
// been closed.
void AppController::batch(QObject*) {
    BatchController* controller = batch_window->delegate();
    const QString start = wdirectory.isEmpty()
                              ? paths::appendingPathComponent(files::homeDirectory(), QStringLiteral("Pictures"))
                              : wdirectory;
    controller->setInitDir(start);
    if (const QStringList chosen = batchSelection ? batchSelection() : QStringList(); !chosen.isEmpty()) {
        // Paths already in datos stay, with the chosen ones added after them; the list is changed
        // directly, so the table has to be reloaded.
        controller->datos << chosen;
        controller->reloadTable();
    }
    batch_window->setWindowModality(Qt::ApplicationModal);
    batch_window->exec();
    batch_window->close();
    trace::line(QStringLiteral("Adios"));
}
