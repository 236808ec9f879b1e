#pragma once

#include <QRadioButton>
#include <QWidget>

// A radio button that a click only ever turns on. It is not auto-exclusive: its
// controller decides which others go off, and may turn them all off.
class RadioCell : public QRadioButton {
public:
    explicit RadioCell(const QString& text, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;
};

// A column of radio cells, one per row. A click turns its row on and every other row
// off; rows can also be set one by one, so that none is on.
class RadioMatrix : public QWidget {
    Q_OBJECT
public:
    explicit RadioMatrix(const QStringList& labels, QWidget* parent = nullptr);

    int numberOfRows() const { return int(cells_.size()); }
    // The cell of `row` (the only column is 0), or null outside the matrix.
    QAbstractButton* cellAt(int row, int column = 0) const;
    // The first row that is on, or -1 when none is.
    int selectedRow() const;

Q_SIGNALS:
    // A row was clicked (after it turned on).
    void clicked();

private:
    void select(QAbstractButton* chosen);

    QList<QAbstractButton*> cells_;
};
