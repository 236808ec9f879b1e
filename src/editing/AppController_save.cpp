// Saving the current image, edits included, in one of the output formats.
#include "dialogs/FloatField.h"
#include "editing/core/OutputFormats.h"
#include "editing/SaveView.h"
#include "platform/FileServices.h"
#include "platform/ImageCodec.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "viewer/AppController.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>

// The image is encoded completely in memory before the file is touched, so a failed encoding
// writes nothing. imageSaved is emitted only after the write has succeeded too.
void AppController::save(QObject*) {
    // Without an image there is nothing to write; the command is disabled then.
    if (!imagen) return;
    const QString folder = paths::deletingLastPathComponent(wdirectory);
    const QString name = archivo;

    // Refilled on each save, so entries do not pile up and the choice starts again at the first
    // format.
    save_format->clear();
    save_format->addItems(outputFormatTitles());
    save_format->setCurrentIndex(0);
    trace::log(QStringLiteral("Escribiendo"));
    const QString path = runSavePanel(folder, name);
    if (path.isEmpty()) return;

    // Read after the panel closes, since the user picks the format inside it. The index relies on
    // outputFormatTitles() and outputFormatAt() sharing one order.
    const OutputFormat& format = outputFormatAt(save_format->currentIndex());
    trace::log(QStringLiteral("Nombre Guardar: ") + path);
    // The text field decides, not the stepper, so a typed 87 gives 0.87 even though the stepper
    // moves in fives.
    const float factor = floatValue(save_quality->text()) / 100.0f;
    const std::optional<QByteArray> bytes = encodeImage(
        *imagen, format.type, factor, settings::keepMetadata() ? MetadataPolicy::Keep : MetadataPolicy::Strip);
    if (!bytes) {
        tellUser(tr("Cannot save"), tr("%1 could not be saved: the image could not be encoded as %2.")
                                        .arg(path, QString::fromLatin1(format.title)));
        return;
    }
    QString reason;
    if (!files::writeAtomically(path, *bytes, &reason)) {
        tellUser(tr("Cannot save"), tr("%1 could not be saved: %2.").arg(path, reason));
        return;
    }
    trace::log(QStringLiteral("Escrito"));
    Q_EMIT imageSaved();
}

void AppController::save_format_change(QObject*) { trace::line(save_format->currentText()); }

void AppController::save_stepper_change(QObject* sender) {
    // setText() does not emit textEdited, so SaveView does not send this number back to the
    // stepper.
    if (auto* stepper = qobject_cast<Stepper*>(sender)) save_quality->setText(QString::number(stepper->value()));
}

// Returns the chosen path, or an empty string if the user cancels, which save() takes as a reason
// to stop quietly.
QString AppController::defaultSavePanel(const QString& folder, const QString& name) {
    // Qt's own dialog, so that the save view can be placed inside it.
    QFileDialog dialog(window, tr("Save Image"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!name.isEmpty()) dialog.selectFile(name);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Takes a new bottom row across all columns. This makes the dialog the view's parent, and
        // show() is needed because the view was hidden after the previous run.
        grid->addWidget(save_view, grid->rowCount(), 0, 1, grid->columnCount());
        save_view->show();
    }
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The view outlives the dialog: give it back to the window before the dialog goes.
    save_view->hide();
    save_view->setParent(window);
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}
