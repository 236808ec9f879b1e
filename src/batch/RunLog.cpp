#include "batch/RunLog.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void putInFront(QPlainTextEdit* log, const QString& lines, int cap) {
    QTextDocument* document = log->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(lines);
    // Every line ends in a line end, so block `cap` starts the first line beyond the cap.
    const QTextBlock firstDropped = document->findBlockByNumber(cap);
    if (!firstDropped.isValid() || (firstDropped == document->lastBlock() && firstDropped.text().isEmpty())) return;
    cursor.setPosition(firstDropped.position());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
