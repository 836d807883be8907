// The quick reading of a worksheet part and of the shared-string table. It
// follows readSheetCells and readSharedStrings step by step, over the bytes of the part in place of QStrings: a number, an index or
// a row number that is plain digits is read from the bytes; any other value
// goes through the very QString conversion the streamed reading makes.

#include "quickxml_p.h"
#include "xlsxsheet_p.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv::xls::detail {

namespace {

// An empty text is a null QString, as QXmlStreamReader gives it.
QString fromUtf8(std::string_view bytes)
{
    return bytes.empty() ? QString() : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// QStringView::toInt() of the value (0 when it is no number), *ok as its own.
int toInt(std::string_view bytes, bool *ok = nullptr)
{
    if (bytes.empty()) { // an attribute left out
        if (ok)
            *ok = false;
        return 0;
    }
    if (!bytes.empty() && bytes.size() <= 9 && std::all_of(bytes.cbegin(), bytes.cend(), isDigit)) {
        int v = 0;
        for (const char c : bytes)
            v = v * 10 + (c - '0');
        if (ok)
            *ok = true;
        return v;
    }
    return fromUtf8(bytes).toInt(ok);
}

// Digits with an optional sign, point and exponent: what a number cell holds
// as Excel writes it.
bool isPlainNumber(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && s[i] == '-')
        ++i;
    const size_t whole = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i == whole)
        return false;
    if (i < s.size() && s[i] == '.') {
        const size_t fraction = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == fraction)
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t exponent = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == exponent)
            return false;
    }
    return i == s.size();
}

// QString::trimmed().toDouble(ok) of the value. Both round to the nearest
// double; a result at the edges (zero, beyond the normal range) is left to Qt,
// which has its own word on under- and overflow.
double toDouble(std::string_view bytes, bool *ok)
{
    if (isPlainNumber(bytes)) {
        double n = 0;
        const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), n);
        if (ec == std::errc() && end == bytes.data() + bytes.size() && std::isnormal(n)) {
            *ok = true;
            return n;
        }
    }
    return fromUtf8(bytes).trimmed().toDouble(ok);
}

// Column letters of a reference, as columnOfRef reads them.
int columnOf(std::string_view ref)
{
    int col = 0;
    size_t i = 0;
    for (; i < ref.size(); ++i) {
        char c = ref[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return columnOfRef(fromUtf8(ref)); // letters of other scripts have their own capitals
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        if (col > 16384)
            return -1;
    }
    return i == 0 ? -1 : col - 1;
}

enum class Type { None, InlineText, Error, Shared, FormulaText, Boolean, IsoDate, Other };

Type typeOf(const std::optional<std::string_view> &t)
{
    if (!t || t->empty())
        return Type::None;
    if (*t == "inlineStr")
        return Type::InlineText;
    if (*t == "e")
        return Type::Error;
    if (*t == "s")
        return Type::Shared;
    if (*t == "str")
        return Type::FormulaText;
    if (*t == "b")
        return Type::Boolean;
    if (*t == "d")
        return Type::IsoDate;
    return Type::Other;
}

// The cell as readSheetCells makes it; false for a shared text the book does not hold.
bool makeCell(Type type, std::string_view value, std::string_view inlineText, bool hasValue, int style,
              const XlsxBook &book, Cell *cell)
{
    if (type == Type::InlineText) {
        *cell = Cell::makeText(fromUtf8(inlineText));
    } else if (!hasValue) {
        // a formula never calculated, or a cell with a format alone
    } else if (type == Type::Error) {
        const QString e = fromUtf8(value).trimmed();
        *cell = Cell::makeError(e.isEmpty() ? QStringLiteral("#ЗНАЧ!") : e);
    } else if (type == Type::Shared) {
        bool ok = false;
        const int i = toInt(value, &ok);
        if (!ok || i < 0 || i >= book.shared.size())
            return false;
        *cell = Cell::makeText(book.shared[i]);
    } else if (type == Type::FormulaText) {
        *cell = Cell::makeText(fromUtf8(value));
    } else if (type == Type::Boolean) {
        const bool one = value == "1" || (value != "0" && fromUtf8(value).trimmed() == u"1");
        *cell = Cell::makeNumber(one ? 1 : 0);
    } else {
        bool ok = false;
        const double n = toDouble(value, &ok);
        if (!ok || !std::isfinite(n))
            *cell = Cell::makeText(fromUtf8(value));
        else if (type == Type::IsoDate)
            *cell = Cell::makeDate(isoCellDateTime(fromUtf8(value)));
        else
            *cell = numberCell(n, style >= 0 && style < book.dateStyle.size() && book.dateStyle[style], book.date1904);
    }
    if (type == Type::IsoDate && hasValue && cell->type != CellType::Date)
        *cell = Cell::makeDate(isoCellDateTime(fromUtf8(value)));
    return true;
}

bool readCells(QuickXmlReader &xml, const XlsxBook &book, int maxCells, Sheet *out, QuickBound *bound)
{
    using Token = QuickXmlReader::Token;
    int rowIndex = -1;
    int colIndex = -1;
    bool inRow = false;
    qint64 ownText = 0;
    std::string value;
    std::string inlineText;
    for (;;) {
        const Token token = xml.readNext();
        if (token == Token::EndDocument) {
            out->settle();
            return true;
        }
        if (token == Token::GaveUp)
            return false;
        if (token != Token::StartElement)
            continue;
        if (xml.name() == "row") {
            const int r = toInt(xml.attribute("r").value_or(std::string_view()));
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            if (rowIndex >= 1048576)
                return false;
            inRow = true;
            colIndex = -1;
        } else if (xml.name() == "c" && inRow) {
            const std::string_view ref = xml.attribute("r").value_or(std::string_view());
            const int c = ref.empty() ? colIndex + 1 : columnOf(ref);
            if (c < 0 || c >= 16384)
                return false;
            colIndex = c;
            const Type type = typeOf(xml.attribute("t"));
            const int style = toInt(xml.attribute("s").value_or(std::string_view()));
            value.clear();
            inlineText.clear();
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == "v") {
                    value.clear();
                    if (!xml.readElementText(&value))
                        return false;
                    hasValue = true;
                } else if (xml.name() == "is") {
                    while (xml.readNextStartElement()) {
                        if (xml.name() == "t") {
                            if (!xml.readElementText(&inlineText))
                                return false;
                        } else if (xml.name() == "r") {
                            while (xml.readNextStartElement()) {
                                if (xml.name() == "t") {
                                    if (!xml.readElementText(&inlineText))
                                        return false;
                                } else if (!xml.skipCurrentElement()) {
                                    return false;
                                }
                            }
                        } else if (!xml.skipCurrentElement()) {
                            return false;
                        }
                    }
                    hasValue = true;
                } else if (!xml.skipCurrentElement()) {
                    return false;
                }
            }
            if (xml.gaveUp())
                return false;
            // A text of more bytes than the bound may still be within it in
            // characters (UTF-8 takes up to four bytes for one): the streamed reading decides.
            if (value.size() > size_t(kMaxCellText) || inlineText.size() > size_t(kMaxCellText))
                return false;
            Cell cell;
            if (!makeCell(type, value, inlineText, hasValue, style, book, &cell))
                return false;
            if (!cell.isEmpty()) {
                if (out->storedCellCount() >= maxCells) {
                    *bound = QuickBound::Cells;
                    return false;
                }
                if (type != Type::Shared && (cell.type == CellType::Text || cell.type == CellType::Error)) {
                    ownText += cell.text.size();
                    if (ownText > kMaxTextChars) {
                        *bound = QuickBound::OwnText;
                        return false;
                    }
                }
                out->set(rowIndex, c, std::move(cell));
            }
        }
    }
}

} // namespace

bool readSheetQuickly(QIODevice &in, const XlsxBook &book, int maxCells, Sheet *out, QuickBound *bound)
{
    QuickBound none = QuickBound::None;
    if (!bound)
        bound = &none;
    *bound = QuickBound::None;
    QuickXmlReader xml(in);
    if (readCells(xml, book, maxCells, out, bound))
        return true;
    const QString name = out->name;
    *out = Sheet();
    out->name = name;
    return false;
}

bool readSharedStringsQuickly(QIODevice &in, int maxTexts, QStringList *shared)
{
    using Token = QuickXmlReader::Token;
    QuickXmlReader xml(in);
    std::string current;
    bool inItem = false;
    int phonetic = 0;
    qint64 total = 0; // bytes, never fewer than the characters the streamed reading counts
    for (;;) {
        switch (xml.readNext()) {
        case Token::EndDocument:
            return true;
        case Token::GaveUp:
            shared->clear();
            return false;
        case Token::StartElement:
            if (xml.name() == "si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == "rPh") {
                ++phonetic;
            } else if (xml.name() == "t" && inItem && phonetic == 0
                       && (!xml.readElementText(&current) || current.size() > size_t(kMaxCellText))) {
                shared->clear();
                return false;
            }
            break;
        case Token::EndElement:
            if (xml.name() == "si") {
                total += qint64(current.size());
                if (shared->size() >= maxTexts || total > kMaxTextChars) {
                    shared->clear();
                    return false;
                }
                shared->append(fromUtf8(current));
                inItem = false;
            } else if (xml.name() == "rPh") {
                --phonetic;
            }
            break;
        case Token::Text:
            break;
        }
    }
}

} // namespace qv::xls::detail
