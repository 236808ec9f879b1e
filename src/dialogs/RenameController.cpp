#include "dialogs/RenameController.h"

#include "batch/core/NamePattern.h"
#include "dialogs/FloatField.h"
#include "platform/Trace.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <climits>
#include <cmath>

namespace {

// What the trace says of a rejected pattern; empty for an accepted one.
QString complaintAbout(PatternProblem problem) {
    switch (problem) {
    case PatternProblem::SecondNameMarker: return QStringLiteral("MAl, mas de 1 mal");
    case PatternProblem::NoCounter: return QStringLiteral("Faltan los contadores de numeros");
    case PatternProblem::SecondCounter: return QStringLiteral("Solo un contador por nombre");
    case PatternProblem::HoldsSlash:   // refused with its reason in the dialog, without a trace line
    case PatternProblem::None: break;
    }
    return {};
}

// A field's value is taken by its action, on Return, or by OK; leaving the field (for
// Cancel, say) takes nothing.
template <typename Action>
void wire(RenameController* target, QLineEdit* field, Action action) {
    if (field)
        QObject::connect(field, &QLineEdit::returnPressed, target, [target, field, action] { (target->*action)(field); });
}

}  // namespace

RenameController::RenameController(QObject* parent) : QObject(parent) {}

void RenameController::awakeFromNib() {
    wire(this, txt_newname, &RenameController::changed_newname);
    wire(this, txt_start_number, &RenameController::changed_start_number);
    wire(this, txt_inc, &RenameController::changed_inc);
    start_number = 1;
    inc = 1;
    newname = QStringLiteral("image%02d");
    name = QStringLiteral("image##");
    if (txt_newname) txt_newname->setText(name);
    number_digits = 2;
    field_order = 0;
}

void RenameController::changed_newname(QObject*) {
    if (txt_newname) txt_newname->setModified(false);
    const QString pattern = txt_newname ? txt_newname->text() : QString();
    const PatternCheck check = checkPattern(pattern);
    const bool hasMarker = check.markerPosition >= 0;
    trace::write(QStringLiteral("R1 En %1 length %2\n")
                     .arg(hasMarker ? qint64(check.markerPosition) : qint64(INT_MAX))
                     .arg(hasMarker ? 2 : 0));

    if (check.problem != PatternProblem::None) {
        if (const QString complaint = complaintAbout(check.problem); !complaint.isEmpty()) trace::line(complaint);
        // A second name marker leaves every setting as it was; any other problem voids the order.
        if (check.problem != PatternProblem::SecondNameMarker) field_order = -1;
        showProblem(tr("This pattern cannot be used: %1.").arg(patternProblemText(check.problem)));
        if (txt_newname) txt_newname->setFocus(Qt::OtherFocusReason);
        return;
    }
    showProblem(QString());

    number_digits = check.digits;
    newname = nameFormatOf(pattern);
    field_order = check.fieldOrder;
    trace::write(QStringLiteral("Ini: %1\n").arg(pattern));
    trace::write(QStringLiteral("Fin: %1\n").arg(newname));
    name = pattern;
    setTest();
}

void RenameController::showProblem(const QString& reason) {
    if (!label_problem) return;
    label_problem->setText(reason);
    label_problem->setVisible(!reason.isEmpty());
}

void RenameController::takeNumber(QLineEdit* field, qint32& number) {
    if (field) field->setModified(false);
    number = field ? wholeNumber(floatValue(field->text())) : 0;
    if (!newname.isEmpty()) setTest();
}

void RenameController::changed_start_number(QObject*) { takeNumber(txt_start_number, start_number); }

void RenameController::changed_inc(QObject*) { takeNumber(txt_inc, inc); }

void RenameController::setTest() {
    // Only a format with a name field uses the name. While the order is -1 the sample keeps
    // showing the last accepted format, which newname still holds.
    const QString placeholder = QStringLiteral("NAME");
    QStringList names;
    for (qint64 index = 0; index < 3; ++index)
        names << expandNameFormat(newname, counterFor(start_number, inc, index), placeholder);
    const QString sample = names.join(QStringLiteral(",\n")) + QStringLiteral("...");
    if (txt_sample) txt_sample->setPlainText(sample);
    trace::write(QStringLiteral("Test: %1\n").arg(sample));
}

void RenameController::ok(QObject*) {
    commitTypedFields();
    return_value = 1;
    close(QDialog::Accepted);
}

void RenameController::cancel(QObject*) {
    restoreTypedFields();
    return_value = -1;
    close(QDialog::Rejected);
}

void RenameController::commitTypedFields() {
    if (txt_newname && txt_newname->isModified()) changed_newname(txt_newname);
    if (txt_start_number && txt_start_number->isModified()) changed_start_number(txt_start_number);
    if (txt_inc && txt_inc->isModified()) changed_inc(txt_inc);
}

void RenameController::restoreTypedFields() {
    // setText() also clears the field's modified flag.
    if (txt_newname && txt_newname->isModified()) txt_newname->setText(name);
    if (txt_start_number && txt_start_number->isModified()) txt_start_number->setText(QString::number(start_number));
    if (txt_inc && txt_inc->isModified()) txt_inc->setText(QString::number(inc));
}

// done() hides the window and ends the caller's exec(), sheet or not. The fields are quiet
// meanwhile, so losing the focus there sends nothing after the choice was made.
void RenameController::close(int result) {
    if (!window) return;
    const QSignalBlocker pattern(txt_newname), start(txt_start_number), step(txt_inc);
    window->done(result);
}
