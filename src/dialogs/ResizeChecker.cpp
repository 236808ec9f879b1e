/*
 * Turns what the user enters in the resize dialog into an output size, w_out by h_out.
 * setDimensions() supplies the current size and its ratio; after that, a finished field or a
 * picked standard size updates the result and passes it to setNewDimensions(), which shows and
 * stores it. The other radio handlers switch the enabled fields and the recorded mode.
 * awakeFromNib() must run after the outlets are set, since it wires just those present. ok() and
 * cancel() record the outcome and end the dialog.
 */
#include "dialogs/ResizeChecker.h"

#include "dialogs/FloatField.h"
#include "dialogs/RadioMatrix.h"
#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace {

// Cut toward zero for display. Casting NaN or an out-of-range float to int is undefined,
// so NaN shows as 0 and anything beyond the int range saturates.
QString pixelsText(float w, float h) { return QString::asprintf("%d x %d pixels", wholeNumber(w), wholeNumber(h)); }

// Absent controls read as 0 and ignore what they are told, so an unconnected outlet is harmless.
float numberIn(const QObject* field) {
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    return edit ? floatValue(edit->text()) : 0.0f;
}

void showNumber(QLineEdit* field, float value) {
    // setText() does not emit editingFinished, so filling in the partner field cannot set off that
    // field's own action and bounce back.
    if (field) field->setText(floatText(value));
}

void setOn(QAbstractButton* button, bool on) {
    if (button) button->setChecked(on);
}

template <typename Sender, typename Signal>
void wire(ResizeChecker* target, Sender* sender, Signal signal, void (ResizeChecker::*action)(QObject*)) {
    // The target is the connection's context object, so the connection goes when the controller
    // does. The lambda passes the sender on because the actions read their number from it.
    if (sender) QObject::connect(sender, signal, target, [target, sender, action] { (target->*action)(sender); });
}

}  // namespace

ResizeChecker::ResizeChecker(QObject* parent) : QObject(parent) {}

void ResizeChecker::awakeFromNib() {
    wire(this, txt_width, &QLineEdit::editingFinished, &ResizeChecker::changed_width);
    wire(this, txt_height, &QLineEdit::editingFinished, &ResizeChecker::changed_height);
    wire(this, txt_width_per, &QLineEdit::editingFinished, &ResizeChecker::changed_width_per);
    wire(this, txt_height_per, &QLineEdit::editingFinished, &ResizeChecker::changed_height_per);
    wire(this, txt_longest, &QLineEdit::editingFinished, &ResizeChecker::changed_longest);
    wire(this, radio_size, &QAbstractButton::clicked, &ResizeChecker::radio_size_changed);
    wire(this, radio_size_per, &QAbstractButton::clicked, &ResizeChecker::radio_size_per_changed);
    wire(this, radio_longest, &QAbstractButton::clicked, &ResizeChecker::radio_longest_changed);
    wire(this, radio_standard_sizes, &RadioMatrix::clicked, &ResizeChecker::radio_standard_sizes_changed);
}

void ResizeChecker::setDimensions(float w, float h) {
    _w = w;
    _h = h;
    // Height per unit of width: 800 x 600 gives 0.75. Width times this is height, and height
    // divided by it is width.
    _aspect = h / w;
    const QString text = pixelsText(w, h);
    trace::write(QStringLiteral("INICIALES: ") + text);
    if (curr_size) curr_size->setText(text);
}

void ResizeChecker::setEnabledAspectRatio(bool enabled) {
    if (preserve_aspect) preserve_aspect->setEnabled(enabled);
}

void ResizeChecker::setApectRatioValue(float aspect) { _aspect = aspect; }

void ResizeChecker::setNewDimensions() {
    if (new_size) new_size->setText(pixelsText(w_out, h_out));
    settings::setResizedDimensions(w_out, h_out);
}

bool ResizeChecker::isLockOn() const {
    // A disabled box counts as unlocked even when ticked, so setEnabledAspectRatio(false) suspends
    // the lock without losing the user's tick.
    return preserve_aspect && preserve_aspect->isEnabled() && preserve_aspect->isChecked();
}

void ResizeChecker::takePixelFields() {
    w_out = numberIn(txt_width);
    h_out = numberIn(txt_height);
    setNewDimensions();
}

void ResizeChecker::takePerCentFields() {
    // Percentages apply to the current size, not to the last result: 50 and 50 on 800 x 600 give
    // 400 x 300, however often they are entered.
    w_out = (_w * numberIn(txt_width_per)) / 100.0f;
    h_out = (_h * numberIn(txt_height_per)) / 100.0f;
    setNewDimensions();
}

void ResizeChecker::changed_width(QObject* sender) {
    // The partner field is filled first because takePixelFields() reads both. With a ratio of
    // 0.75, a width of 400 puts 300 in the height field.
    if (isLockOn()) showNumber(txt_height, numberIn(sender) * _aspect);
    takePixelFields();
}

void ResizeChecker::changed_height(QObject* sender) {
    if (isLockOn()) showNumber(txt_width, numberIn(sender) / _aspect);
    takePixelFields();
}

void ResizeChecker::changed_width_per(QObject* sender) {
    // Equal percentages keep the current proportions, so the ratio in _aspect is not needed here.
    if (isLockOn()) showNumber(txt_height_per, numberIn(sender));
    takePerCentFields();
}

void ResizeChecker::changed_height_per(QObject* sender) {
    if (isLockOn()) showNumber(txt_width_per, numberIn(sender));
    takePerCentFields();
}

void ResizeChecker::changed_longest(QObject*) {
    const float side = numberIn(txt_longest);
    // The larger current side gets the typed length and the other is scaled to match, whatever the
    // lock says: 400 turns 800 x 600 into 400 x 300, and 600 x 800 into 300 x 400. A square takes
    // the second branch and stays square.
    if (_w > _h) {
        w_out = side;
        h_out = (side * _h) / _w;
    } else {
        h_out = side;
        w_out = (side * _w) / _h;
    }
    longest = numberIn(txt_longest);
    setNewDimensions();
}

void ResizeChecker::radio_size_changed(QObject*) { chooseFieldMode(radio_size, {txt_width, txt_height}, 0); }

void ResizeChecker::radio_size_per_changed(QObject*) {
    chooseFieldMode(radio_size_per, {txt_width_per, txt_height_per}, 0);
}

void ResizeChecker::radio_longest_changed(QObject*) { chooseFieldMode(radio_longest, {txt_longest}, 1); }

void ResizeChecker::radio_standard_sizes_changed(QObject*) {
    turnOffModesBut(nullptr);
    enableOnly({});
    resize_mode = 0;
    const int row = radio_standard_sizes ? radio_standard_sizes->selectedRow() : -1;
    // Row numbers index kStandardSizes, so row 2 means 1024 x 768. With no row selected, or one
    // outside the table, the previous result stays.
    if (row >= 0 && row < int(kStandardSizes.size())) {
        w_out = kStandardSizes[size_t(row)].width;
        h_out = kStandardSizes[size_t(row)].height;
    }
    setNewDimensions();
}

// The list of fields must not be empty, since its first entry is read below; that entry itself may
// be null.
void ResizeChecker::chooseFieldMode(QAbstractButton* chosen, std::initializer_list<QLineEdit*> fields, int mode) {
    turnOffModesBut(chosen);
    if (radio_standard_sizes)
        for (int row = 0; row < radio_standard_sizes->numberOfRows(); ++row)
            setOn(radio_standard_sizes->cellAt(row, 0), false);
    enableOnly(fields);
    if (QLineEdit* first = *fields.begin()) {
        // This has to follow enableOnly(), because a disabled field cannot take the focus.
        // Selecting the text lets typing replace the old number.
        first->setFocus();
        first->selectAll();
    }
    resize_mode = mode;
}

void ResizeChecker::turnOffModesBut(QAbstractButton* chosen) {
    for (QAbstractButton* button : {radio_size, radio_size_per, radio_longest})
        if (button != chosen) setOn(button, false);
}

void ResizeChecker::enableOnly(std::initializer_list<QLineEdit*> fields) {
    for (QLineEdit* field : {txt_width, txt_height, txt_width_per, txt_height_per, txt_longest})
        if (field) field->setEnabled(std::find(fields.begin(), fields.end(), field) != fields.end());
}

void ResizeChecker::ok(QObject*) {
    // Set before close(), because done() ends exec() and the caller then reads this value.
    return_value = 1;
    close(QDialog::Accepted);
}

void ResizeChecker::cancel(QObject*) {
    return_value = -1;
    close(QDialog::Rejected);
}

// done() hides the window and ends the caller's exec(), sheet or not.
void ResizeChecker::close(int result) {
    if (window) window->done(result);
}
