// Rename patterns: checking, turning into name formats, expanding and numbering.
#include "batch/core/NamePattern.h"
#include "support/TestSupport.h"

#include <climits>
#include <gtest/gtest.h>

TEST(NamePattern, ChecksAndConvertsPatterns) {
    using P = PatternProblem;
    const struct {
        QString pattern;
        P problem;
        qsizetype marker;
        int digits;
        int order;
        QString format;   // for accepted patterns
    } cases[] = {
        {"image##", P::None, -1, 2, 0, "image%02d"},
        {"photo-$N-###", P::None, 6, 3, 1, "photo-%s-%03d"},
        {"###_$N", P::None, 4, 3, 2, "%03d_%s"},
        {"#", P::None, -1, 1, 0, "%01d"},
        {"$n##", P::None, -1, 2, 0, "$n%02d"},          // the marker is case-sensitive
        {"50%-##", P::None, -1, 2, 0, "50%%-%02d"},
        {"%d#%s", P::None, -1, 1, 0, "%%d%01d%%s"},     // user text never becomes a field
        {"$$N#", P::None, 1, 1, 1, "$%s%01d"},
        {"\U0001F600$N#", P::None, 2, 1, 1, "\U0001F600%s%01d"},   // positions in UTF-16 units
        {"$N", P::NoCounter, 0, 0, 0, {}},
        {"", P::NoCounter, -1, 0, 0, {}},
        {"$N-$N-##", P::SecondNameMarker, 0, 0, 0, {}},
        {"$N$N", P::SecondNameMarker, 0, 0, 0, {}},      // checked before the counter
        {"##x##", P::SecondCounter, -1, 0, 0, {}},
        {"#$N#", P::SecondCounter, 1, 0, 0, {}},
        // A "/" would put outputs outside the output folder.
        {"../escaped##", P::HoldsSlash, -1, 0, 0, {}},
        {"sub/$N-#", P::HoldsSlash, 4, 0, 0, {}},
        {"/#", P::HoldsSlash, -1, 0, 0, {}},
        {"a/b", P::NoCounter, -1, 0, 0, {}},             // the earlier checks come first
        {"..#", P::None, -1, 1, 0, "..%01d"},            // a name beginning with dots is a name
    };
    for (const auto& c : cases) {
        const PatternCheck check = checkPattern(c.pattern);
        EXPECT_EQ(check.problem, c.problem) << c.pattern.toStdString();
        EXPECT_EQ(check.markerPosition, c.marker) << c.pattern.toStdString();
        if (c.problem != P::None) continue;
        EXPECT_EQ(check.digits, c.digits) << c.pattern.toStdString();
        EXPECT_EQ(check.fieldOrder, c.order) << c.pattern.toStdString();
        EXPECT_EQ(nameFormatOf(c.pattern), c.format);
    }
}

TEST(NamePattern, ExpandsOnlyTheCounterNameAndPercentFields) {
    const struct {
        QString format;
        qint32 number;
        QString name;
        QString expected;
    } cases[] = {
        {"image%02d", 1, {}, "image01"},
        {"image%02d", 123, {}, "image123"},        // a larger number takes more digits
        {"%03d", -1, {}, "-01"},                   // the sign first, counted in the width
        {"%01d", -5, {}, "-5"},
        {"%d", 42, {}, "42"},
        {"%5d", 42, {}, "00042"},
        {"%0d", 7, {}, "7"},
        {"%012d", INT_MIN, {}, "-02147483648"},
        {"%03d", INT_MAX, {}, "2147483647"},
        {"photo-%s-%03d", 7, "beach", "photo-beach-007"},
        {"%03d_%s", 2, "a%d%s", "002_a%d%s"},       // the name is copied character for character
        {"50%%-%02d", 1, {}, "50%-01"},
        {"%x%ld%-3d%", 3, "n", "%x%ld%-3d%"},       // anything else stays as it is
        {"plain", 9, "n", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandNameFormat(c.format, c.number, c.name), c.expected) << c.format.toStdString();
}

TEST(NamePattern, AHugeWidthIsCappedInsteadOfFillingMemory) {
    const QString name = expandNameFormat("%099999999999999999999d", 1, {});
    EXPECT_EQ(name.size(), 65535);
    EXPECT_TRUE(name.endsWith("0001"));
}

TEST(NamePattern, CountersStepFromTheStartAndWrapInThirtyTwoBits) {
    EXPECT_EQ(counterFor(1, 1, 0), 1);
    EXPECT_EQ(counterFor(5, -2, 1), 3);
    EXPECT_EQ(counterFor(5, -2, 2), 1);
    EXPECT_EQ(counterFor(5, -2, 3), -1);
    EXPECT_EQ(counterFor(7, 0, 1000), 7);
    EXPECT_EQ(counterFor(INT_MAX, 1, 1), INT_MIN);
    EXPECT_EQ(counterFor(INT_MIN, -1, 1), INT_MAX);
    EXPECT_EQ(counterFor(0, 65536, 65536), 0);
    EXPECT_EQ(counterFor(1, INT_MAX, 2), -1);
}
