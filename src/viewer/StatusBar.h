#pragma once

#include <QWidget>

// The status strip along the bottom of the viewer window: a plain view painted in the
// window frame colour that holds the status texts.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    void awakeFromNib() {}

    static constexpr int kHeight = 22;

protected:
    void paintEvent(QPaintEvent* event) override;
};
