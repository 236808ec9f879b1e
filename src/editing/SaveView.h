#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;

// Two small arrow buttons that step a whole number up and down within a range.
class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, int step, QWidget* parent = nullptr);
    int value() const { return value_; }
    // Sets the value (clamped); emits nothing.
    void setValue(int value);
    void stepBy(int steps);

Q_SIGNALS:
    // Sent when the user steps.
    void stepped();

private:
    int minimum_, maximum_, step_, value_;
};

// The save dialog's extra view: the output format popup and the quality field with its
// stepper.
class SaveView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInitialQuality = 90;
    explicit SaveView(QWidget* parent = nullptr);

    QComboBox* format() const { return format_; }
    QLineEdit* quality() const { return quality_; }
    Stepper* stepper() const { return stepper_; }

private:
    QComboBox* format_;
    QLineEdit* quality_;
    Stepper* stepper_;
};
