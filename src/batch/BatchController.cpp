/*
 * Turns what the user does in the batch window into a job list and a set of plain option fields.
 * The list handlers edit datos and then call reloadTable(), so that the table follows. The option
 * handlers copy values from check boxes, the slider, the popup and the two option dialogs into
 * fields such as quality, extension and resize_mode. currentSettings() later builds a run's
 * settings from those fields, not from those widgets, so a widget's new value counts only after
 * its handler has run. The outlets are used here without null checks and must be connected first.
 */
#include "batch/BatchController.h"

#include "batch/FileBrowser.h"
#include "batch/JobListModel.h"
#include "batch/RunLog.h"
#include "batch/core/OutputFolder.h"
#include "dialogs/RenameController.h"
#include "dialogs/RenameWindow.h"
#include "dialogs/ResizeChecker.h"
#include "dialogs/ResizeWindow.h"
#include "editing/core/OutputFormats.h"
#include "platform/FileServices.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTableView>
#include <algorithm>

BatchController::BatchController(QObject* parent)
    : QObject(parent), log_line_cap(kRunLogLineCap), job_list_model_(new JobListModel(datos, this)) {
    // Both lambdas read window when they are called, not here, where the outlet is still null.
    runOutputFolderPanel = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(window, tr("Output Folder"), start);
    };
    // No is the default button, so pressing Enter by reflex keeps the run going.
    askToStopRun = [this] {
        return QMessageBox::question(window, tr("Batch Convert"),
                                     tr("A batch run is under way. Stop it after the images in hand and close the window?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
}

// A run still under way is stopped and waited for (its BackgroundRun is a child).
BatchController::~BatchController() = default;

// Call this once: a second call would connect the signals again, and one double click in the
// browser would then add its path twice.
void BatchController::awakeFromNib() {
    connect(filebrowser, &FileBrowser::clicked, this, [this] { browserSingleClick(filebrowser); });
    connect(filebrowser, &FileBrowser::doubleClicked, this, [this] { browserDoubleClick(filebrowser); });
    connect(table_archivos, &QTableView::doubleClicked, this, [this] { tableViewDoubleClick(table_archivos); });
    datos.clear();
    table_archivos->setModel(job_list_model_);
    // Long paths keep their end, the file's name, in view.
    table_archivos->setTextElideMode(Qt::ElideLeft);
    table_archivos->setWordWrap(false);
    table_archivos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    reloadData(nullptr);
    const QString pictures = paths::appendingPathComponent(files::homeDirectory(), QStringLiteral("Pictures"));
    filebrowser->setPath(pictures);
    txt_outdir->setText(paths::appendingPathComponent(files::homeDirectory(), QStringLiteral("Pictures/batch")));
    popup_format->clear();
    // The titles must keep the order of the output formats, because popup_format_changed() looks
    // the format up by the popup's index.
    popup_format->addItems(outputFormatTitles());
    // Starting values only: bt_check_convert() reads the popup and the slider afresh whenever
    // conversion is turned on.
    extension = QStringLiteral(".jpg");
    quality = 0.75f;
}

void BatchController::setInitDir(const QString& folder) { filebrowser->setPath(folder); }

void BatchController::reloadTable() { job_list_model_->reload(); }

void BatchController::reloadData(QObject*) { filebrowser->loadColumnZero(); }

// A single selection adds the browser's own path. Several are joined to the folder of their
// column: a.jpg and b.jpg selected in /pics add /pics/a.jpg and /pics/b.jpg. With nothing selected
// the list stays as it is, and a path already listed is added again.
void BatchController::bt_add(QObject*) {
    const int selected = filebrowser->selectedCellCount();
    if (selected == 1) {
        datos << filebrowser->path();
    } else if (selected > 1) {
        const QString folder = fsPathToColumn(filebrowser->selectedColumn());
        for (const QString& name : filebrowser->selectedCellNames()) datos << paths::appendingPathComponent(folder, name);
    }
    reloadTable();
}

void BatchController::bt_remove(QObject*) {
    const QItemSelectionModel* selection = table_archivos->selectionModel();
    // From the bottom up, so the rows still to visit keep their indices.
    for (int row = int(datos.size()) - 1; row >= 0; --row)
        if (selection && selection->isRowSelected(row, {})) datos.removeAt(row);
    // Reloading waits until the loop is over, since a reload in between could drop the selection
    // the loop still reads.
    reloadTable();
}

void BatchController::bt_cancel(QObject*) {
    if (isRunning()) {
        // The window closes once the entries in hand are written.
        if (!askToStopRun()) return;
        closeAfterRun_ = true;
        bt_stop(nullptr);
        return;
    }
    window->done(QDialog::Rejected);
}

void BatchController::bt_choose(QObject*) {
    // The panel opens where the outputs go now; the home folder while there is no such path.
    const QString current = outputFolderFromText(txt_outdir->text(), files::homeDirectory()).path;
    const QString chosen = runOutputFolderPanel(current.isEmpty() ? files::homeDirectory() : current);
    // A cancelled panel returns an empty string, which leaves the folder in the text field
    // untouched.
    if (!chosen.isEmpty()) txt_outdir->setText(chosen);
}

void BatchController::bt_check_convert(QObject*) {
    convert = check_convert->isChecked();
    quality_slider->setEnabled(convert);
    popup_format->setEnabled(convert);
    if (!convert) return;
    // The widgets are read again here, so format, extension and quality match what the window
    // shows at the moment conversion is turned on; a slider at 80 gives 0.8.
    popup_format_changed(popup_format);
    quality = float(quality_slider->value()) / 100.0f;
}

void BatchController::bt_check_resize(QObject*) {
    resize = check_resize->isChecked();
    resize_options->setEnabled(resize);
    // Turning resizing off leaves conversion as it is, on or off.
    if (!resize) return;
    // Resizing re-encodes, so it always brings conversion with it.
    check_convert->setChecked(true);
    // Called directly because setChecked() emits no clicked(), and no signal at all when the box
    // was already checked; convert and its controls are set either way.
    bt_check_convert(check_convert);
}

void BatchController::bt_check_rename(QObject*) {
    rename = check_rename->isChecked();
    rename_options->setEnabled(rename);
    txt_name->setEnabled(rename);
    if (rename) copyRenameSettings();
}

void BatchController::bt_check_overwrite(QObject* sender) {
    // A null sender, or one that is not a button, leaves overwrite unchanged.
    if (const auto* box = qobject_cast<QAbstractButton*>(sender)) overwrite = box->isChecked();
}

// Takes a copy of the rename dialog's values, so later edits in the dialog count only after
// another call: when renaming is turned on, or when the dialog ends with return value 1. The
// dialog's name goes just to the text field; the run gets newname.
void BatchController::copyRenameSettings() {
    const RenameController* dialog = rename_window->delegate();
    newname = dialog->get_newname();
    inc = dialog->get_inc();
    start_value = dialog->get_start_number();
    field_order = dialog->get_field_order();
    txt_name->setText(dialog->get_name());
}

void BatchController::bt_rename_options(QObject*) {
    rename_window->exec();
    if (rename_window->delegate()->get_return_value() == 1) copyRenameSettings();
}

void BatchController::bt_resize_options(QObject*) {
    ResizeChecker* dialog = resize_window->delegate();
    dialog->setEnabledAspectRatio(false);
    resize_window->runOver(window, Qt::ApplicationModal);
    // Any other return value keeps the previous mode and sizes. The aspect ratio setting is
    // switched back on below in both cases.
    if (dialog->getReturnValue() == 1) {
        resize_mode = dialog->getResizeMode();
        res_w = dialog->getWidth();
        res_h = dialog->getHeight();
        longest = dialog->getLongest();
    }
    dialog->setEnabledAspectRatio(true);
}

void BatchController::quality_changed(QObject* sender) {
    const auto* slider = qobject_cast<QSlider*>(sender);
    if (!slider) return;
    // The slider counts in hundredths: 75 is stored as 0.75, while the text field shows 75.
    quality = float(slider->value()) / 100.0f;
    txt_quality->setText(QString::number(slider->value()));
    trace::write(QString::asprintf("Q:%f\n", double(quality)));
}

void BatchController::popup_format_changed(QObject*) {
    const int index = popup_format->currentIndex();
    // An empty popup has index -1, for example after the clear() in awakeFromNib(); format and
    // extension then keep their values.
    if (index < 0 || index >= int(outputFormats().size())) return;
    const OutputFormat& chosen = outputFormatAt(index);
    // Type and extension come from the same entry and must change together, or output names would
    // not match their contents.
    format = chosen.type;
    extension = QString::fromLatin1(chosen.extension);
}

void BatchController::tableViewClick(QObject*) {
    const QModelIndex current = table_archivos->currentIndex();
    if (!current.isValid() || current.row() >= datos.size()) return;
    // The path is put in last, so a "%1" inside a file name is not taken for a placeholder.
    trace::write(QStringLiteral("ROW %1 Item %2\n").arg(current.row()).arg(datos.at(current.row())));
}

void BatchController::tableViewDoubleClick(QObject*) {
    const QModelIndex current = table_archivos->currentIndex();
    // The table's current row can be missing, or past the end if datos shrank without a reload;
    // removeAt() needs a row that exists.
    if (!current.isValid() || current.row() >= datos.size()) return;
    datos.removeAt(current.row());
    reloadTable();
}
