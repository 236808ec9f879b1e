#pragma once

#include "batch/core/BatchEngine.h"

#include <QByteArray>
#include <QString>

// pelmora-batch's --log jsonl: one JSON object a line per entry, valid UTF-8 whatever the
// file names hold, so tools can gather the results of many runs.
//
//   {"source":"in/a.png","output":"out/a.png","outcome":"created"}
//   {"source":"in/b.png","output":"out/b.png","outcome":"unreadable","reason":"not a readable image"}
//
// "outcome" is one of created, overwritten, exists, unreadable, unwritable, damaged (a plain
// copy counts as created); "reason" comes with exists, unreadable and unwritable. A name whose bytes are not UTF-8 is written escaped and flagged
// with "source_escaped" (or "output_escaped") true: each byte that is not part of valid
// UTF-8 becomes the four characters \xHH (H an upper-case hex digit) and each backslash
// is doubled. Undoing that gives the name's bytes back.

// The word for an outcome in the "outcome" field.
const char* outcomeWord(BatchEntryResult::Outcome outcome);

// The contents of a JSON string (without its quotes) for `bytes`; `escaped` is set when
// they are not UTF-8 and were escaped as above.
QByteArray jsonStringContents(const QByteArray& bytes, bool* escaped);

// The line for one entry, with its line end. `source` is the source path's bytes as given.
QByteArray jsonLogLine(const QByteArray& source, const BatchEntryResult& result);
