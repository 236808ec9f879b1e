/*
 * Sorts names with digit runs compared by value and other characters by case-folded form.
 * compareNaturally walks both strings with an index each, and compareNumbers moves both indices
 * past a pair of digit runs; naturalLess settles ties.
 */
#include "platform/NaturalOrder.h"

#include <algorithm>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Compares the digit runs starting at a[i] and b[j] by value; advances i and j past them.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j) {
    while (i < a.size() && a.at(i) == u'0' && i + 1 < a.size() && isDigit(a.at(i + 1))) ++i;
    while (j < b.size() && b.at(j) == u'0' && j + 1 < b.size() && isDigit(b.at(j + 1))) ++j;
    qsizetype ei = i, ej = j;
    while (ei < a.size() && isDigit(a.at(ei))) ++ei;
    while (ej < b.size() && isDigit(b.at(ej))) ++ej;
    int result = 0;
    // With leading zeros skipped, the longer run is the larger number: "12" beats "9". Nothing is
    // converted, so long runs cannot overflow.
    if (ei - i != ej - j) {
        result = ei - i < ej - j ? -1 : 1;
    } else {
        for (qsizetype k = 0; k < ei - i && result == 0; ++k)
            if (a.at(i + k) != b.at(j + k)) result = a.at(i + k) < b.at(j + k) ? -1 : 1;
    }
    i = ei;
    j = ej;
    return result;
}

int compareNaturally(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            if (const int c = compareNumbers(a, i, b, j)) return c;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded(), cb = b.at(j).toCaseFolded();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is a prefix of the other in these terms; the shorter comes first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool naturalLess(const QString& a, const QString& b) {
    const int c = compareNaturally(a, b);
    // "img07" and "img7" tie above; the exact comparison puts "img07" first, so only identical
    // names count as equivalent in the sort.
    return c != 0 ? c < 0 : a < b;
}

void sortNaturally(QStringList& names) { std::sort(names.begin(), names.end(), naturalLess); }
