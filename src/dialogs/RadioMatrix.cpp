/*
 * Builds a column of independent radio cells that become exclusive only through a click: the cell
 * turns itself on, the matrix turns the others off, then its own signal goes out.
 */
#include "dialogs/RadioMatrix.h"

#include <QVBoxLayout>

RadioCell::RadioCell(const QString& text, QWidget* parent) : QRadioButton(text, parent) { setAutoExclusive(false); }

// Replaces the default toggle, which would turn a cell that is on off again at a second click.
void RadioCell::nextCheckState() { setChecked(true); }

RadioMatrix::RadioMatrix(const QStringList& labels, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString& label : labels) {
        auto* cell = new RadioCell(label, this);
        column->addWidget(cell);
        cells_ << cell;
        connect(cell, &QAbstractButton::clicked, this, [this, cell] {
            // Done before the signal, so listeners already find the new row in selectedRow().
            select(cell);
            Q_EMIT clicked();
        });
    }
}

QAbstractButton* RadioMatrix::cellAt(int row, int column) const {
    return column == 0 && row >= 0 && row < numberOfRows() ? cells_.at(row) : nullptr;
}

int RadioMatrix::selectedRow() const {
    for (int row = 0; row < numberOfRows(); ++row)
        if (cells_.at(row)->isChecked()) return row;
    return -1;
}

void RadioMatrix::select(QAbstractButton* chosen) {
    for (QAbstractButton* cell : cells_) cell->setChecked(cell == chosen);
}
