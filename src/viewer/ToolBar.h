#pragma once

#include <QWidget>

// A plain strip painted in the window frame colour, for a window to place behind a row of
// controls.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
