/*
 * Provides the extra controls of the save dialog: a format list and a quality field paired with a
 * stepper. The stepper keeps its own number, so the two must be kept in step. Typing updates the
 * stepper here, while a step only emits stepped() and leaves the listener to write the text.
 */
#include "editing/SaveView.h"

#include "dialogs/FloatField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

Stepper::Stepper(int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step), value_(minimum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& [arrow, steps] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(18, 12);
        button->setAccessibleName(steps > 0 ? tr("Up") : tr("Down"));
        // The init-capture makes a plain copy, since C++17 lambdas cannot capture a structured
        // binding directly.
        connect(button, &QToolButton::clicked, this, [this, steps = steps] { stepBy(steps); });
        layout->addWidget(button);
    }
}

void Stepper::setValue(int value) { value_ = std::clamp(value, minimum_, maximum_); }

void Stepper::stepBy(int steps) {
    // Clamping happens in setValue(): with the save view's range of 0 to 100, a step of 5 up from
    // 98 stops at 100. stepped() is emitted even when the value was already at the limit.
    setValue(value_ + steps * step_);
    Q_EMIT stepped();
}

SaveView::SaveView(QWidget* parent)
    : QWidget(parent), format_(new QComboBox(this)), quality_(new QLineEdit(this)), stepper_(new Stepper(0, 100, 5, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(new QLabel(tr("Format:"), this));
    layout->addWidget(format_);
    layout->addSpacing(16);
    layout->addWidget(new QLabel(tr("Quality (%):"), this));
    quality_->setText(QString::number(kInitialQuality));
    quality_->setMaximumWidth(60);
    layout->addWidget(quality_);
    stepper_->setValue(kInitialQuality);
    layout->addWidget(stepper_);
    layout->addStretch(1);
    // Typing a number moves the stepper along, so that the next step starts from it.
    connect(quality_, &QLineEdit::textEdited, this,
            [this](const QString& text) {
                const float typed = floatValue(text);
                // Clamped before rounding so the conversion to int stays in range; setValue() then
                // narrows it to 0 to 100, so 250 becomes 100.
                if (std::isfinite(typed)) stepper_->setValue(int(std::lround(std::clamp(typed, -1000.0f, 1000.0f))));
            });
}
