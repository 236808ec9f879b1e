#include "batch/core/NamePattern.h"

#include <algorithm>

namespace {

const QString kNameMarker = QStringLiteral("$N");

// Far beyond any file name, yet it keeps a hostile format from asking for gigabytes.
constexpr qsizetype kMaxWidth = 65535;

qsizetype runLength(const QString& text, qsizetype from, QChar c) {
    qsizetype end = from;
    while (end < text.size() && text[end] == c) ++end;
    return end - from;
}

// The number with a minus sign first, zero-padded to `width` characters in all.
QString paddedNumber(qint32 number, qsizetype width) {
    const QString sign = number < 0 ? QStringLiteral("-") : QString();
    // Widened first: the magnitude of the lowest qint32 does not fit in one.
    const QString digits = QString::number(qAbs(qint64(number)));
    const qsizetype zeros = std::max<qsizetype>(0, width - sign.size() - digits.size());
    return sign + QString(zeros, u'0') + digits;
}

// A counter conversion at format[at] ("%d", "%Nd" or "%0Nd"): its width and the index
// just past it, or a zero end when the text there is something else.
struct Conversion {
    qsizetype width = 0;
    qsizetype end = 0;
};

Conversion counterConversionAt(const QString& format, qsizetype at) {
    qsizetype i = at + 1;
    if (i < format.size() && format[i] == u'0') ++i;
    qsizetype width = 0;
    for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
        width = std::min(kMaxWidth, width * 10 + (format[i].unicode() - '0'));
    if (i < format.size() && format[i] == u'd') return {width, i + 1};
    return {};
}

}  // namespace

PatternCheck checkPattern(const QString& pattern) {
    PatternCheck check;
    check.markerPosition = pattern.indexOf(kNameMarker);
    if (check.markerPosition >= 0 && pattern.indexOf(kNameMarker, check.markerPosition + 1) >= 0) {
        check.problem = PatternProblem::SecondNameMarker;
        return check;
    }
    const qsizetype counter = pattern.indexOf(u'#');
    if (counter < 0) {
        check.problem = PatternProblem::NoCounter;
        return check;
    }
    const qsizetype digits = runLength(pattern, counter, u'#');
    if (pattern.indexOf(u'#', counter + digits) >= 0) {
        check.problem = PatternProblem::SecondCounter;
        return check;
    }
    if (pattern.contains(u'/')) {
        check.problem = PatternProblem::HoldsSlash;
        return check;
    }
    check.digits = int(digits);
    if (check.markerPosition >= 0) check.fieldOrder = check.markerPosition < counter ? 1 : 2;
    return check;
}

QString patternProblemText(PatternProblem problem) {
    switch (problem) {
        case PatternProblem::NoCounter: return QStringLiteral("it has no \"#\" for the number");
        case PatternProblem::SecondCounter: return QStringLiteral("it has more than one run of \"#\"");
        case PatternProblem::SecondNameMarker: return QStringLiteral("it has \"$N\" more than once");
        case PatternProblem::HoldsSlash:
            return QStringLiteral("it has a \"/\", which would put files outside the output folder");
        case PatternProblem::None: break;
    }
    return {};
}

QString nameFormatOf(const QString& pattern) {
    QString format;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] == u'#') {
            const qsizetype digits = runLength(pattern, i, u'#');
            format += QStringLiteral("%0") + QString::number(digits) + u'd';
            i += digits;
        } else if (QStringView(pattern).sliced(i).startsWith(kNameMarker)) {
            format += QStringLiteral("%s");
            i += kNameMarker.size();
        } else {
            if (pattern[i] == u'%') format += u'%';
            format += pattern[i++];
        }
    }
    return format;
}

QString expandNameFormat(const QString& format, qint32 number, const QString& name) {
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar next = i + 1 < format.size() ? format[i + 1] : QChar();
        if (format[i] != u'%') {
            out += format[i++];
        } else if (next == u'%') {
            out += u'%';
            i += 2;
        } else if (next == u's') {
            out += name;
            i += 2;
        } else if (const Conversion counter = counterConversionAt(format, i); counter.end > 0) {
            out += paddedNumber(number, counter.width);
            i = counter.end;
        } else {
            out += format[i++];   // not a field we write: the text stays as it is
        }
    }
    return out;
}

qint32 counterFor(qint32 start, qint32 increment, qint64 index) {
    // Unsigned arithmetic wraps where signed overflow would be undefined; converting
    // back to qint32 is modular since C++20.
    const quint32 sum = quint32(start) + quint32(increment) * quint32(index);
    return qint32(sum);
}
