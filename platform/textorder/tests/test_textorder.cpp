#include "qv/textorder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

using namespace qv;

namespace {

int byKeys(const QString &a, const QString &b)
{
    const QByteArray ka = textSortKey(a), kb = textSortKey(b);
    return compareSortKeys(ka.constData(), std::size_t(ka.size()), kb.constData(), std::size_t(kb.size()));
}

int utf8(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return compareTextsUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

} // namespace

// Each pair in the order the alphabet gives; the three ways of comparing agree.
TEST(TextOrder, RussianAlphabetIgnoringCase)
{
    const struct {
        const char *a;
        const char *b;
        int expected;
    } cases[] = {
        {"а", "Б", -1},          // case does not put capitals first
        {"Я", "а", 1},
        {"Ёлка", "Ж", -1},       // Ё beside Е, not after Я
        {"ёж", "Ж", -1},
        {"ёж", "я", -1},
        {"Ежевика", "Ёлка", -1},
        {"Ель", "Ёлка", 1},      // ь after к: the letters decide before Е and Ё do
        {"еж", "ёж", -1},        // the two letters differ, side by side
        {"Ёлка", "ёлка", 0},     // letter case alone is no difference
        {"Сталь", "СТАЛЬ", 0},
        {"", "0", -1},           // the empty text first
        {"9", "A", -1},          // digits before letters
        {"Zeta", "а", -1},       // Latin before Cyrillic
        {"apple", "Banana", -1},
        {"Контейнер 2", "Контейнер 10", 1}, // character by character, as the server
    };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(compareTexts(a, b), c.expected);
        EXPECT_EQ(compareTexts(b, a), -c.expected);
        EXPECT_EQ(utf8(a, b), c.expected);
        EXPECT_EQ(byKeys(a, b), c.expected);
        EXPECT_EQ(byKeys(b, a), -c.expected);
    }
}

TEST(TextOrder, SortKeysAppendEndToEnd)
{
    std::vector<char> keys;
    const std::size_t n1 = appendTextSortKey(u"ёж", keys);
    const std::size_t n2 = appendTextSortKey(QString(200, QChar(0x0416)), keys); // longer than the first guess
    const std::size_t n3 = appendTextSortKey(u"", keys);
    ASSERT_EQ(keys.size(), n1 + n2 + n3);
    EXPECT_GT(n3, 0u);
    EXPECT_LT(compareSortKeys(keys.data(), n1, keys.data() + n1, n2), 0);
    EXPECT_GT(compareSortKeys(keys.data(), n1, keys.data() + n1 + n2, n3), 0);
    const QByteArray again = textSortKey(QString(200, QChar(0x0416)));
    EXPECT_EQ(QByteArray(keys.data() + n1, qsizetype(n2)), again);
}
