#pragma once

#include "platform/ImageCodec.h"

#include <QObject>
#include <QStringList>
#include <functional>

struct BatchSettings;
class BackgroundRun;
class FSNodeInfo;
class FileBrowser;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QTableView;
class RenameWindow;
class ResizeWindow;
class JobListModel;
class QDialog;

// The batch window's controller: the folder browser and its inspector, the job list and
// its options, and the run.
class BatchController : public QObject {
    Q_OBJECT
public:
    explicit BatchController(QObject* parent = nullptr);
    ~BatchController() override;

    // Outlets, connected by the batch window before awakeFromNib(); not owned.
    QAbstractButton* check_convert = nullptr;
    QAbstractButton* check_rename = nullptr;
    QAbstractButton* check_resize = nullptr;
    QAbstractButton* rename_options = nullptr;
    QAbstractButton* resize_options = nullptr;
    FileBrowser* filebrowser = nullptr;
    QLabel* node_icon = nullptr;
    QLabel* label_log = nullptr;
    QTableView* table_archivos = nullptr;
    QSlider* quality_slider = nullptr;
    QComboBox* popup_format = nullptr;
    QProgressBar* spinner = nullptr;     // the run's progress: entries done of the total
    QAbstractButton* start_button = nullptr;
    QAbstractButton* stop_button = nullptr;
    QLabel* node_info = nullptr;
    QPlainTextEdit* txt_log = nullptr;
    QLineEdit* txt_outdir = nullptr;
    QLineEdit* txt_quality = nullptr;
    QLineEdit* txt_name = nullptr;
    RenameWindow* rename_window = nullptr;
    ResizeWindow* resize_window = nullptr;
    QDialog* window = nullptr;

    // The job list and the options.
    QStringList datos;
    bool rename = false;
    bool convert = false;
    bool resize = false;
    QString newname;
    qint32 field_order = 0;
    qint32 inc = 0;
    qint32 start_value = 0;
    qint32 resize_mode = 0;
    float res_w = 0.0f;
    float res_h = 0.0f;
    float longest = 0.0f;
    BitmapFileType format = BitmapFileType::TIFF;
    float quality = 0.0f;
    bool overwrite = false;
    QString extension;

    // The most lines the run log keeps; beyond it the oldest go.
    int log_line_cap;

    void awakeFromNib();
    void setInitDir(const QString& folder);

    // The folder browser and its inspector.
    QString fsPathToColumn(int column) const;
    void browserSingleClick(QObject* sender = nullptr);
    void browserDoubleClick(QObject* sender = nullptr);
    // The inspector's text for a node: bold "Name: " and "Type: " with the node's name and type.
    static QString attributedInspectorStringForFSNode(const FSNodeInfo& node);

    // The job list table.
    JobListModel* jobListModel() const { return job_list_model_; }
    void reloadTable();

    // The settings of a run as the window holds them now.
    BatchSettings currentSettings() const;

    // Asks the user for the output folder, starting in `start`; empty when cancelled.
    // Replaceable by tests.
    std::function<QString(const QString& start)> runOutputFolderPanel;
    // Asks whether to stop the run under way so the window can close. Replaceable by tests.
    std::function<bool()> askToStopRun;

    // Whether a run is under way (started by bt_start, not yet ended).
    bool isRunning() const { return run_ != nullptr; }

Q_SIGNALS:
    // A run has ended, whole or stopped, and the window shows how it ended.
    void runEnded();

public Q_SLOTS:
    void bt_add(QObject* sender = nullptr);
    void bt_remove(QObject* sender = nullptr);
    void bt_cancel(QObject* sender = nullptr);
    void bt_choose(QObject* sender = nullptr);
    void bt_check_convert(QObject* sender = nullptr);
    void bt_check_rename(QObject* sender = nullptr);
    void bt_check_resize(QObject* sender = nullptr);
    void bt_check_overwrite(QObject* sender);
    void bt_rename_options(QObject* sender = nullptr);
    void bt_resize_options(QObject* sender = nullptr);
    void quality_changed(QObject* sender);
    void popup_format_changed(QObject* sender = nullptr);
    void bt_start(QObject* sender = nullptr);
    void bt_stop(QObject* sender = nullptr);
    void tableViewClick(QObject* sender = nullptr);
    void tableViewDoubleClick(QObject* sender = nullptr);
    void reloadData(QObject* sender = nullptr);

private:
    void copyRenameSettings();
    void log(const QString& lines);
    // Shows why the run cannot start, in label_log and the log; nothing is written.
    void refuseRun(const QString& problem);
    void entryDone(int index, const QString& logLine);
    void endRun(int done);

    BackgroundRun* run_ = nullptr;
    bool closeAfterRun_ = false;
    JobListModel* job_list_model_ = nullptr;
};
