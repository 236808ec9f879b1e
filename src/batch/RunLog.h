#pragma once

#include <QString>

class QPlainTextEdit;

// The batch run log: the newest lines stand first.

// How many lines the batch window's log keeps, so a very long run cannot take all memory.
constexpr int kRunLogLineCap = 100000;

// Puts `lines` (each ending in a line end) in front of the log, then drops the oldest lines,
// at the bottom, beyond `cap`. (QPlainTextEdit's own block limit would drop the newest,
// from the top.)
void putInFront(QPlainTextEdit* log, const QString& lines, int cap);
