#include "qv/textorder.h"

#include <QString>

#include <unicode/ucol.h>

#include <cstring>

namespace qv {

namespace {

// Secondary strength: case is a third-level difference and so ignored, while
// Ё differs from Е at the second level, which keeps it right beside Е.
UCollator *collator()
{
    static UCollator *const c = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *coll = ucol_open("ru_RU", &status);
        if (U_FAILURE(status) || !coll) {
            status = U_ZERO_ERROR;
            coll = ucol_open("", &status); // the root order still sorts Cyrillic alphabetically
        }
        if (coll) {
            ucol_setStrength(coll, UCOL_SECONDARY);
            // The Russian tailoring puts Cyrillic before Latin; the server's
            // Cyrillic collation keeps Latin first, as the root order does.
            status = U_ZERO_ERROR;
            ucol_setReorderCodes(coll, nullptr, 0, &status);
        }
        return coll;
    }();
    return c;
}

const UChar *uchars(QStringView s)
{
    return reinterpret_cast<const UChar *>(s.utf16());
}

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

int compareTexts(QStringView a, QStringView b)
{
    UCollator *c = collator();
    if (!c)
        return sign(a.compare(b, Qt::CaseInsensitive));
    switch (ucol_strcoll(c, uchars(a), int32_t(a.size()), uchars(b), int32_t(b.size()))) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
    }
}

int compareTextsUtf8(const char *a, int lengthA, const char *b, int lengthB)
{
    UCollator *c = collator();
    if (!c)
        return compareTexts(QString::fromUtf8(a, lengthA), QString::fromUtf8(b, lengthB));
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a, lengthA, b, lengthB, &status);
    if (U_FAILURE(status))
        return compareTexts(QString::fromUtf8(a, lengthA), QString::fromUtf8(b, lengthB));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::size_t appendTextSortKey(QStringView text, std::vector<char> &keys)
{
    UCollator *c = collator();
    const std::size_t start = keys.size();
    if (!c) {
        const QByteArray folded = text.toString().toCaseFolded().toUtf8();
        keys.insert(keys.end(), folded.begin(), folded.end());
        keys.push_back('\0');
        return keys.size() - start;
    }
    // Most keys are short: try a buffer of a likely size first.
    std::size_t room = std::size_t(text.size()) * 3 + 16;
    for (;;) {
        keys.resize(start + room);
        const int32_t n = ucol_getSortKey(c, uchars(text), int32_t(text.size()),
                                          reinterpret_cast<uint8_t *>(keys.data() + start), int32_t(room));
        if (n > 0 && std::size_t(n) <= room) {
            keys.resize(start + std::size_t(n));
            return std::size_t(n);
        }
        if (n <= 0) { // cannot happen for a valid collator; keep the key non-empty
            keys.resize(start);
            keys.push_back('\0');
            return 1;
        }
        room = std::size_t(n);
    }
}

QByteArray textSortKey(QStringView text)
{
    std::vector<char> key;
    appendTextSortKey(text, key);
    return QByteArray(key.data(), qsizetype(key.size()));
}

int compareSortKeys(const char *a, std::size_t lengthA, const char *b, std::size_t lengthB)
{
    const int r = std::memcmp(a, b, std::min(lengthA, lengthB));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

} // namespace qv
