// The rename pattern: checked, turned into a name format and expanded, and compared with
// what the pattern means when read by hand: "$N" the name, the "#" run the zero-padded
// number, every other character as it stands.
#include "batch/core/NamePattern.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QString byHand(const QString& pattern, qint32 number, const QString& name) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.mid(i, 2) == QLatin1String("$N")) {
            out += name;
            i += 2;
        } else if (pattern[i] == u'#') {
            qsizetype run = 0;
            while (i + run < pattern.size() && pattern[i + run] == u'#') ++run;
            const QString digits = QString::number(qAbs(qint64(number)));
            const QString sign = number < 0 ? QStringLiteral("-") : QString();
            out += sign + QString(qMax<qsizetype>(0, run - sign.size() - digits.size()), u'0') + digits;
            i += run;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    qint32 number, start, increment;
    std::memcpy(&number, data, 4);
    std::memcpy(&start, data + 4, 4);
    std::memcpy(&increment, data + 8, 4);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 12), qsizetype(size - 12));
    const QString name = QStringLiteral("photo");

    // Any text may reach the expander as a stored name format.
    expandNameFormat(text, number, name);
    counterFor(start, increment, qint64(number));

    const PatternCheck check = checkPattern(text);
    if (check.problem != PatternProblem::None) return 0;
    const QString format = nameFormatOf(text);
    if (expandNameFormat(format, number, name) != byHand(text, number, name)) std::abort();
    return 0;
}
