#pragma once

#include <QObject>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The rename options dialog's controller: checks the pattern typed, turns it into a name
// format (see batch/core/NamePattern.h), shows the first three names and keeps the rename
// settings, which callers read through the getters once the dialog has closed. Its state
// carries over from run to run.
class RenameController : public QObject {
    Q_OBJECT
public:
    explicit RenameController(QObject* parent = nullptr);

    // Outlets, connected by the dialog window before awakeFromNib(); not owned.
    QLineEdit* txt_newname = nullptr;
    QLineEdit* txt_start_number = nullptr;
    QLineEdit* txt_inc = nullptr;
    QPlainTextEdit* txt_sample = nullptr;
    QLabel* label_problem = nullptr;   // why the last pattern committed was refused; optional
    QDialog* window = nullptr;

    // State. newname, name and number_digits are those of the last accepted pattern;
    // field_order is -1 while the last pattern committed has no counter or two.
    QString newname;
    QString name;
    qint32 field_order = 0;
    qint32 number_digits = 0;
    qint32 start_number = 0;
    qint32 inc = 0;
    qint32 return_value = 0;

    // Wires the fields to their actions (each runs on Return) and sets the initial pattern
    // "image##".
    void awakeFromNib();

    // Recomputes the sample of the first three names, shows and traces it.
    void setTest();

    // The rename settings: return value 1 after OK, -1 after Cancel, 0 before either.
    QString get_newname() const { return newname; }
    QString get_name() const { return name; }
    qint32 get_field_order() const { return field_order; }
    qint32 get_start_number() const { return start_number; }
    qint32 get_inc() const { return inc; }
    qint32 get_return_value() const { return return_value; }

    // Store as given: no check, no sample.
    void set_newname(const QString& format) { newname = format; }
    void set_start_number(qint32 number) { start_number = number; }
    void set_inc(qint32 step) { inc = step; }

public Q_SLOTS:
    void changed_newname(QObject* sender = nullptr);
    void changed_start_number(QObject* sender = nullptr);
    void changed_inc(QObject* sender = nullptr);
    void ok(QObject* sender = nullptr);
    void cancel(QObject* sender = nullptr);

private:
    void takeNumber(QLineEdit* field, qint32& number);
    void showProblem(const QString& reason);
    // OK takes what was typed in a field and not yet committed with Return; Cancel puts
    // the field back to what was last accepted.
    void commitTypedFields();
    void restoreTypedFields();
    void close(int result);
};
