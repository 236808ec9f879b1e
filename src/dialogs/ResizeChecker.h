#pragma once

#include <QObject>
#include <array>
#include <initializer_list>

class QAbstractButton;
class QDialog;
class QLabel;
class QLineEdit;
class RadioMatrix;

// The sizes offered by the standard-size rows, in row order.
struct StandardSize {
    float width;
    float height;
};
inline constexpr std::array<StandardSize, 6> kStandardSizes{
    {{320, 240}, {640, 480}, {1024, 768}, {1280, 960}, {1280, 768}, {1600, 1200}}};

// The resize options dialog's controller: the new size chosen by pixels, per cent, longest
// side or a standard size. Callers hand it the current size, run its window modally and
// read the result through the getters; its state carries over from run to run.
class ResizeChecker : public QObject {
    Q_OBJECT
public:
    explicit ResizeChecker(QObject* parent = nullptr);

    // Outlets, connected by the dialog window before awakeFromNib(); not owned.
    QDialog* window = nullptr;
    QLineEdit* txt_width = nullptr;
    QLineEdit* txt_height = nullptr;
    QLineEdit* txt_width_per = nullptr;
    QLineEdit* txt_height_per = nullptr;
    QLineEdit* txt_longest = nullptr;
    QAbstractButton* preserve_aspect = nullptr;
    QAbstractButton* radio_size = nullptr;
    QAbstractButton* radio_size_per = nullptr;
    QAbstractButton* radio_longest = nullptr;
    RadioMatrix* radio_standard_sizes = nullptr;
    QLabel* curr_size = nullptr;
    QLabel* new_size = nullptr;

    // State.
    float _w = 0;
    float _h = 0;
    float _aspect = 0;
    float w_out = 0;
    float h_out = 0;
    float longest = 0;
    qint32 return_value = 0;
    qint32 resize_mode = 0;

    // Wires each control to its action.
    void awakeFromNib();

    // Calls from the callers.
    void setDimensions(float w, float h);
    void setEnabledAspectRatio(bool enabled);
    void setApectRatioValue(float aspect);

    // The resize settings: return value 1 after OK, -1 after Cancel; mode 0 for the
    // explicit size getWidth() x getHeight(), 1 for the longest side getLongest().
    int getReturnValue() const { return return_value; }
    int getResizeMode() const { return resize_mode; }
    float getWidth() const { return w_out; }
    float getHeight() const { return h_out; }
    float getLongest() const { return longest; }

    // Shows the new size and remembers it in the preferences.
    void setNewDimensions();

public Q_SLOTS:
    void changed_width(QObject* sender = nullptr);
    void changed_height(QObject* sender = nullptr);
    void changed_width_per(QObject* sender = nullptr);
    void changed_height_per(QObject* sender = nullptr);
    void changed_longest(QObject* sender = nullptr);
    void radio_size_changed(QObject* sender = nullptr);
    void radio_size_per_changed(QObject* sender = nullptr);
    void radio_longest_changed(QObject* sender = nullptr);
    void radio_standard_sizes_changed(QObject* sender = nullptr);
    void ok(QObject* sender = nullptr);
    void cancel(QObject* sender = nullptr);

private:
    bool isLockOn() const;
    void takePixelFields();
    void takePerCentFields();
    void chooseFieldMode(QAbstractButton* chosen, std::initializer_list<QLineEdit*> fields, int mode);
    void turnOffModesBut(QAbstractButton* chosen);
    void enableOnly(std::initializer_list<QLineEdit*> fields);
    void close(int result);
};
