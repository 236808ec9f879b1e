/*
 * Builds one JSON line per batch entry, turning raw file-name bytes into valid UTF-8 on the way.
 * Bytes first pass a UTF-8 check; those that fail it get a reversible backslash escape. Both kinds
 * then go through the JSON escaper, so an escaped name carries two layers. The line builder does
 * this for source, output and reason alike.
 */
#include "batch/cli/JsonLog.h"

#include <QFile>

namespace {

using Outcome = BatchEntryResult::Outcome;

// The length of the valid UTF-8 sequence at bytes[at], or 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
int utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short counts as
    // invalid.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0u; };
    const quint8 lead = byte(at);
    const auto follows = [&](qsizetype i, quint8 low = 0x80, quint8 high = 0xBF) {
        return byte(i) >= low && byte(i) <= high;
    };
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte carries the limits: after E0 it starts at A0, as less would fit two
        // bytes; after ED it ends at 9F, since ED A0 would begin the surrogate U+D800.
        const quint8 low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // Likewise, after F0 less than 90 would fit three bytes, and F4 8F BF BF is the top,
        // U+10FFFF.
        const quint8 low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    }
    return 0;
}

bool isUtf8(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8SequenceAt(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Valid UTF-8 text as a JSON string's contents.
QByteArray jsonEscaped(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast keeps bytes from 0x80 up, negative where char is signed, out of this
                // branch.
                if (quint8(c) < 0x20)
                    out += QByteArray("\\u00") + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
                else
                    out += c;
        }
    }
    return out;
}

// The comma means the object must already hold a field; `value` goes in as given, so strings must
// come quoted and escaped.
void addField(QByteArray& line, const char* key, const QByteArray& value) {
    line += ",\"";
    line += key;
    line += "\":";
    line += value;
}

QByteArray quoted(const QByteArray& contents) { return '"' + contents + '"'; }

}  // namespace

const char* outcomeWord(Outcome outcome) {
    switch (outcome) {
        case Outcome::Created:
        case Outcome::Copied: return "created";
        case Outcome::Overwritten: return "overwritten";
        case Outcome::Exists: return "exists";
        case Outcome::Unreadable: return "unreadable";
        case Outcome::Unwritable: return "unwritable";
        case Outcome::Damaged: return "damaged";
    }
    return "unwritable";
}

QByteArray jsonStringContents(const QByteArray& bytes, bool* escaped) {
    *escaped = !isUtf8(bytes);
    // Valid text keeps its single backslashes, so a reader must check the flag before undoing the
    // escape.
    if (!*escaped) return jsonEscaped(bytes);
    QByteArray text;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8SequenceAt(bytes, i);
        if (length == 0) {
            // Only this byte is escaped and the scan resumes at the next: 61 FF 62 becomes a\xFFb
            // here, and a\\xFFb after the JSON step.
            text += "\\x" + QByteArray::number(quint8(bytes[i]), 16).toUpper().rightJustified(2, '0');
            ++i;
        } else if (bytes[i] == '\\') {
            // Doubled so that a literal \xFF in the name cannot be mistaken for an escaped byte.
            text += "\\\\";
            ++i;
        } else {
            text += bytes.mid(i, length);
            i += length;
        }
    }
    return jsonEscaped(text);
}

QByteArray jsonLogLine(const QByteArray& source, const BatchEntryResult& result) {
    bool sourceEscaped = false, outputEscaped = false;
    QByteArray line = "{\"source\":" + quoted(jsonStringContents(source, &sourceEscaped));
    addField(line, "output", quoted(jsonStringContents(QFile::encodeName(result.output), &outputEscaped)));
    addField(line, "outcome", quoted(outcomeWord(result.outcome)));
    const QString reason = result.outcome == Outcome::Exists ? QStringLiteral("the output already exists") : result.reason;
    if (result.failed() || result.outcome == Outcome::Exists) {
        bool ignored = false;
        addField(line, "reason", quoted(jsonStringContents(reason.toUtf8(), &ignored)));
    }
    if (sourceEscaped) addField(line, "source_escaped", "true");
    if (outputEscaped) addField(line, "output_escaped", "true");
    return line + "}\n";
}
