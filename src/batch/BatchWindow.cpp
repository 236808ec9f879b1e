/*
 * Builds the whole batch dialog in its constructor and hands the running of it to the controller.
 * Each widget the controller works with is stored in one of the controller's fields, and user
 * actions reach its methods through signal connections, most of them with the widget concerned as
 * argument. The build order matters: fields are filled and starting values set first, and
 * awakeFromNib() comes last, when the controller can use them all. After that the window itself
 * only saves the splitter's position and passes reject() on.
 */
#include "batch/BatchWindow.h"

#include "batch/BatchController.h"
#include "batch/FileBrowser.h"
#include "dialogs/RenameWindow.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The new button is captured by the click handler, so the action receives the very button that was
// pressed as its sender. With the controller as context object, Qt drops the connection when the
// controller is destroyed.
QPushButton* button(const QString& text, QWidget* parent, BatchController* controller,
                    void (BatchController::*action)(QObject*)) {
    auto* b = new QPushButton(text, parent);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter would press
    // whichever has the focus. Turning this off leaves Enter to the one button made default
    // explicitly.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, controller, [controller, b, action] { (controller->*action)(b); });
    return b;
}

// Works like button(), but for check boxes. It listens to clicked rather than toggled, so a
// setChecked() from code does not run the action; only the user's own change does.
QCheckBox* checkBox(const QString& text, QWidget* parent, BatchController* controller,
                    void (BatchController::*action)(QObject*)) {
    auto* box = new QCheckBox(text, parent);
    QObject::connect(box, &QCheckBox::clicked, controller, [controller, box, action] { (controller->*action)(box); });
    return box;
}

}  // namespace

BatchWindow::BatchWindow(ResizeWindow* sharedResizeWindow, QWidget* parent)
    : QDialog(parent), controller_(new BatchController(this)) {
    BatchController* c = controller_;
    setWindowTitle(tr("Batch Convert"));
    setModal(true);
    resize(980, 860);
    c->window = this;
    c->resize_window = sharedResizeWindow;
    c->rename_window = new RenameWindow(this);

    // Browser and inspector.
    c->filebrowser = new FileBrowser(this);
    c->node_icon = new QLabel(this);
    c->node_icon->setFixedSize(128, 128);
    c->node_icon->setAlignment(Qt::AlignCenter);
    c->node_info = new QLabel(this);
    // Text set here is read as HTML, so characters such as < in a file name have to be escaped by
    // whoever sets it.
    c->node_info->setTextFormat(Qt::RichText);
    c->node_info->setWordWrap(true);
    c->node_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* inspector = new QWidget(this);
    auto* inspectorLayout = new QVBoxLayout(inspector);
    inspectorLayout->addWidget(c->node_icon, 0, Qt::AlignHCenter);
    inspectorLayout->addWidget(c->node_info, 1);
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(c->filebrowser);
    top->addWidget(inspector);
    // Extra width is shared 4 to 1 between the browser and the inspector.
    top->setStretchFactor(0, 4);
    top->setStretchFactor(1, 1);

    // The job list.
    c->table_archivos = new QTableView(this);
    c->table_archivos->setSelectionBehavior(QAbstractItemView::SelectRows);
    c->table_archivos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c->table_archivos->verticalHeader()->hide();
    connect(c->table_archivos, &QTableView::clicked, c, [c] { c->tableViewClick(c->table_archivos); });
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(button(tr("&Add"), this, c, &BatchController::bt_add));
    listButtons->addWidget(button(tr("&Remove"), this, c, &BatchController::bt_remove));
    listButtons->addStretch(1);
    auto* jobs = new QHBoxLayout;
    jobs->addWidget(c->table_archivos, 1);
    jobs->addLayout(listButtons);

    // Options.
    auto* options = new QGroupBox(tr("Options"), this);
    auto* grid = new QGridLayout(options);
    c->check_convert = checkBox(tr("&Convert"), options, c, &BatchController::bt_check_convert);
    c->popup_format = new QComboBox(options);
    // The signal activated comes only from a choice by the user, so filling the list or setting
    // its index from code does not call the controller.
    connect(c->popup_format, &QComboBox::activated, c, [c] { c->popup_format_changed(c->popup_format); });
    c->quality_slider = new QSlider(Qt::Horizontal, options);
    c->quality_slider->setRange(0, 100);
    // Set before the connection below, so quality_changed() does not run while the window is half
    // built. The text field is therefore given the same 75 by hand; change both together.
    c->quality_slider->setValue(75);
    connect(c->quality_slider, &QSlider::valueChanged, c, [c] { c->quality_changed(c->quality_slider); });
    c->txt_quality = new QLineEdit(QStringLiteral("75"), options);
    c->txt_quality->setReadOnly(true);
    c->txt_quality->setMaximumWidth(48);
    grid->addWidget(c->check_convert, 0, 0);
    grid->addWidget(new QLabel(tr("Format:"), options), 0, 1);
    grid->addWidget(c->popup_format, 0, 2);
    grid->addWidget(new QLabel(tr("Quality:"), options), 0, 3);
    grid->addWidget(c->quality_slider, 0, 4);
    grid->addWidget(c->txt_quality, 0, 5);

    c->check_resize = checkBox(tr("Re&size"), options, c, &BatchController::bt_check_resize);
    c->resize_options = button(tr("Resize Options..."), options, c, &BatchController::bt_resize_options);
    grid->addWidget(c->check_resize, 1, 0);
    grid->addWidget(c->resize_options, 1, 1, 1, 2);

    c->check_rename = checkBox(tr("Re&name"), options, c, &BatchController::bt_check_rename);
    c->rename_options = button(tr("Rename Options..."), options, c, &BatchController::bt_rename_options);
    c->txt_name = new QLineEdit(options);
    c->txt_name->setReadOnly(true);
    grid->addWidget(c->check_rename, 2, 0);
    grid->addWidget(c->rename_options, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Pattern:"), options), 2, 3);
    grid->addWidget(c->txt_name, 2, 4, 1, 2);

    // No controller field holds this box: the controller meets it as the sender passed to
    // bt_check_overwrite().
    grid->addWidget(checkBox(tr("Replace &existing files"), options, c, &BatchController::bt_check_overwrite), 3, 0,
                    1, 3);
    c->txt_outdir = new QLineEdit(options);
    grid->addWidget(new QLabel(tr("Output folder:"), options), 4, 0);
    grid->addWidget(c->txt_outdir, 4, 1, 1, 4);
    grid->addWidget(button(tr("C&hoose..."), options, c, &BatchController::bt_choose), 4, 5);
    // Column 4 takes the spare width, which lengthens the slider, the pattern field and the output
    // folder field together.
    grid->setColumnStretch(4, 1);
    // The check boxes start unchecked, so the controls belonging to Convert, Resize and Rename
    // start disabled to agree with them.
    c->popup_format->setEnabled(false);
    c->quality_slider->setEnabled(false);
    c->resize_options->setEnabled(false);
    c->rename_options->setEnabled(false);
    c->txt_name->setEnabled(false);

    // The run.
    c->txt_log = new QPlainTextEdit(this);
    c->txt_log->setReadOnly(true);
    c->label_log = new QLabel(this);
    c->spinner = new QProgressBar(this);
    // A range of 0 to 0 would turn the bar into a moving busy indicator; 0 to 1 keeps it an
    // ordinary one until a real maximum is set. With the format below, value 3 of maximum 12 reads
    // "3 of 12".
    c->spinner->setRange(0, 1);
    c->spinner->setFormat(tr("%v of %m"));
    c->spinner->setMinimumWidth(200);
    c->spinner->hide();
    auto* start = button(tr("&Start"), this, c, &BatchController::bt_start);
    // Enter presses Start, the only button here made the default.
    start->setDefault(true);
    c->start_button = start;
    c->stop_button = button(tr("S&top"), this, c, &BatchController::bt_stop);
    c->stop_button->setEnabled(false);
    auto* status = new QHBoxLayout;
    status->addWidget(start);
    status->addWidget(c->stop_button);
    status->addWidget(c->label_log, 1);
    status->addWidget(c->spinner);
    status->addWidget(button(tr("Close"), this, c, &BatchController::bt_cancel));

    // The browser above, the job and its run below, split where the user last left it.
    auto* job = new QWidget(this);
    auto* jobLayout = new QVBoxLayout(job);
    jobLayout->setContentsMargins(0, 0, 0, 0);
    jobLayout->addLayout(jobs, 1);
    jobLayout->addWidget(options);
    jobLayout->addLayout(status);
    jobLayout->addWidget(c->txt_log, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("browser_split"));
    split->addWidget(top);
    split->addWidget(job);
    // Neither pane can be dragged shut, so the share saved below does not come to stand for a
    // hidden pane.
    split->setChildrenCollapsible(false);
    const double share = settings::batchBrowserShare();
    constexpr int kScale = 10000;   // sizes in proportion; the splitter scales them to its height
    // A share of 0.5 gives 5000 and 5000. The window's height is not known yet, and only the ratio
    // of the two counts.
    split->setSizes({int(share * kScale), int((1.0 - share) * kScale)});
    // Emitted when the handle is moved, not by setSizes(), so restoring the share above does not
    // write it back to the settings.
    connect(split, &QSplitter::splitterMoved, this, [split] {
        // Panes 300 and 500 high are saved as 300 / 800 = 0.375. value() yields 0 for a missing
        // entry, and the test of the total keeps the division away from zero before the splitter
        // has been laid out.
        const QList<int> sizes = split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0) settings::setBatchBrowserShare(double(sizes.value(0)) / total);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    // Must stay after all the assignments above: from here on the controller may touch any of its
    // fields.
    c->awakeFromNib();
}

// QDialog calls this for Escape as well as for the window's close button. The base version is not
// called, so it is up to bt_cancel() whether the window closes; calling reject() from there would
// lead straight back here. The sender is the window, not a button.
void BatchWindow::reject() { controller_->bt_cancel(this); }
