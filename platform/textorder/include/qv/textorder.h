#pragma once
// Texts in Russian alphabetical order, as the server's Russian collation gives
// it: letter case ignored, Ё beside Е, blanks and punctuation before digits,
// digits before Latin letters, Latin before Cyrillic. Every sort and range
// comparison of texts in the program goes through here, so that a list sorted
// on the server and sorted again in a grid keeps its order.

#include <QByteArray>
#include <QStringView>

#include <vector>

namespace qv {

// <0, 0 or >0. Texts that differ in letter case alone are equal.
int compareTexts(QStringView a, QStringView b);
// The same for UTF-8 texts (the embedded server's values).
int compareTextsUtf8(const char *a, int lengthA, const char *b, int lengthB);

// Appends the sort key of text to keys and returns its length: two keys
// compared byte by byte as unsigned (std::memcmp, then the shorter first)
// order as compareTexts orders their texts. A key is never empty.
std::size_t appendTextSortKey(QStringView text, std::vector<char> &keys);
QByteArray textSortKey(QStringView text);

// Compares two keys made by appendTextSortKey.
int compareSortKeys(const char *a, std::size_t lengthA, const char *b, std::size_t lengthB);

} // namespace qv
