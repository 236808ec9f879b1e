#pragma once

#include <QString>

// Rename patterns and name formats.
//
// A pattern is what the user types: one run of "#" is the counter (zero-padded to the run's
// length), "$N" (case-sensitive, at most once) stands for the source's name, and every
// other character is literal text, "%" included.
//
// A name format is the pattern in printf style: "$N" becomes "%s", a run of N "#" becomes
// "%0Nd" and a literal "%" is doubled. Expanding one never hands it to printf.

enum class PatternProblem {
    None,
    SecondNameMarker,   // "$N" more than once
    NoCounter,          // no "#"
    SecondCounter,      // a "#" after the counter run
    HoldsSlash,         // a "/", which would put outputs outside the output folder
};

struct PatternCheck {
    PatternProblem problem = PatternProblem::None;
    qsizetype markerPosition = -1;   // of the first "$N", -1 when there is none
    int digits = 0;                  // length of the counter run (when accepted)
    int fieldOrder = 0;              // 0 counter only, 1 name first, 2 counter first (when accepted)
};

// The checks run in the order above, so a pattern with several problems reports the first.
// (A pattern that passes always holds a digit, so no name made from it is "." or "..".)
PatternCheck checkPattern(const QString& pattern);

// Why a pattern with `problem` cannot be used, for people: "it has no \"#\" for the number".
// Empty for None.
QString patternProblemText(PatternProblem problem);

// The name format of an accepted pattern ("photo-$N-###" -> "photo-%s-%03d").
QString nameFormatOf(const QString& pattern);

// A name format expanded for one file: "%0Nd" (any width, also "%d") becomes `number` in
// decimal, zero-padded to N characters with a minus sign first and counted in the width;
// "%s" becomes `name`; "%%" becomes "%"; everything else is copied as it stands (an
// unknown conversion too).
QString expandNameFormat(const QString& format, qint32 number, const QString& name);

// The counter of the entry at `index` of a job: start + index x increment in 32-bit
// arithmetic that wraps around, never undefined.
qint32 counterFor(qint32 start, qint32 increment, qint64 index);
