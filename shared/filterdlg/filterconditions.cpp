/*
 * Turns the filter dialog's conditions into a filter expression and supplies the dialog's
 * captions, column rules, value sorting and OK check. BuildFilterExpr walks the conditions in row
 * order, skips unused ones, passes each field name through fieldRef and each value through quoted,
 * and joins the terms with " and ". The list operator reads its values through filterListValues,
 * the same helper checkFilterCondition uses, so a list that passed the check never builds an empty
 * "in ()". The column tables are built once, on the first call, and returned by reference.
 */
#include "filterconditions.h"

#include "qv/textorder.h"

#include <algorithm>

namespace qv {
namespace {

// Doubles each single quote, then wraps the value: O'Neil becomes 'O''Neil'.
QString quoted(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Compared case-insensitively, so a field called "Null" or "IN" counts as a keyword and gets
// bracketed.
bool isExpressionKeyword(const QString &name)
{
    for (const char *kw : {"and", "or", "not", "is", "null", "like", "in", "true", "false"})
        if (name.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Field names from database views may hold spaces or punctuation; such a name (or one
// that reads as a keyword) is bracketed so that the expression still parses.
QString fieldRef(const QString &name)
{
    // A plain name starts with a letter or underscore and then holds only letters, digits,
    // underscores and dots: "Sum total" gives "[Sum total]", "1st" gives "[1st]", and "and" gives
    // "[and]".
    bool plain = !name.isEmpty() && (name.at(0).isLetter() || name.at(0) == QLatin1Char('_'));
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'));
    if ((plain && !isExpressionKeyword(name)) || name.contains(QLatin1Char(']')))
        return name;
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QStringList nameLines(const QString &text)
{
    // Trims each line and drops blank ones, so "  Code \n\nName" gives Code and Name;
    // filterListValues, by contrast, keeps inner spaces.
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

} // namespace

const std::vector<ConditionColumn> &conditionsPacketColumns()
{
    // Listed in the order of FilterCondition's members; the static is built on the first call
    // only.
    static const std::vector<ConditionColumn> columns = {
        {"fldName", FieldType::String, 255},     {"colTitle", FieldType::String, 255},
        {"reverse", FieldType::Boolean, 0},      {"filterOper", FieldType::Integer, 0},
        {"firstValue", FieldType::String, 255},  {"secondValue", FieldType::String, 255},
        {"listOfValue", FieldType::Memo, 0},     {"used", FieldType::Boolean, 0},
    };
    return columns;
}

const std::vector<ConditionColumn> &columnListColumns()
{
    // fldName is 30 wide here, but 255 in the conditions packet.
    static const std::vector<ConditionColumn> columns = {
        {"fldName", FieldType::String, 30},
        {"colTitle", FieldType::String, 255},
    };
    return columns;
}

QStringList filterListValues(const QString &listOfValue)
{
    QStringList out;
    for (QString line : listOfValue.split(QLatin1Char('\n'))) {
        // Drops a trailing \r so that CRLF texts split cleanly: "a\r\n\r\nb" gives a and b, with
        // the blank line dropped.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QString BuildFilterExpr(const std::vector<FilterCondition> &conditions)
{
    QStringList terms;
    for (const FilterCondition &c : conditions) {
        if (!c.used)
            continue;
        const QString f = fieldRef(c.fldName);
        // A quote inside a like pattern is doubled too: left alone it would end the
        // literal early and break the whole filter.
        QString likeValue = c.firstValue;
        likeValue.replace(QLatin1Char('\''), QLatin1String("''"));
        // reverse affects only the like operators and foEmpty; the comparison operators ignore it.
        const QString notLike = c.reverse ? QStringLiteral(" not like '") : QStringLiteral(" like '");
        switch (c.filterOper) {
        case foEqual: terms << f + QLatin1String(" = ") + quoted(c.firstValue); break;
        case foNotEqual: terms << f + QLatin1String(" <> ") + quoted(c.firstValue); break;
        case foLess: terms << f + QLatin1String(" < ") + quoted(c.firstValue); break;
        case foGreater: terms << f + QLatin1String(" > ") + quoted(c.firstValue); break;
        case foLessOrEqual: terms << f + QLatin1String(" <= ") + quoted(c.firstValue); break;
        case foGreaterOrEqual: terms << f + QLatin1String(" >= ") + quoted(c.firstValue); break;
        case foEmpty: terms << f + (c.reverse ? QLatin1String(" is not null") : QLatin1String(" is null")); break;
        // For field Name and value ab: begins with gives Name like 'ab%'; a reversed contains
        // gives Name not like '%ab%'.
        case foBeginsWith: terms << f + notLike + likeValue + QLatin1String("%'"); break;
        case foContains: terms << f + notLike + QLatin1Char('%') + likeValue + QLatin1String("%'"); break;
        case foBetween:
            // Both bounds are quoted even for numbers, e.g. (Price >= '10' and Price <= '20').
            terms << QLatin1Char('(') + f + QLatin1String(" >= ") + quoted(c.firstValue) + QLatin1String(" and ")
                         + f + QLatin1String(" <= ") + quoted(c.secondValue) + QLatin1Char(')');
            break;
        case foInList: {
            QStringList items;
            for (const QString &v : filterListValues(c.listOfValue))
                items << quoted(v);
            terms << f + QLatin1String(" in (") + items.join(QLatin1String(", ")) + QLatin1Char(')');
            break;
        }
        default: // an operator this version does not know adds nothing
            break;
        }
    }
    // Returns an empty text when no condition is used; two used terms give "A = '1' and B > '2'".
    return terms.join(QLatin1String(" and "));
}

QString filterOperCaption(int filterOper, bool reverse)
{
    // Indexed by the operator value, so the order must follow the FilterOper enum.
    static const char *const captions[kFilterOperCount] = {
        "равно", "не равно", "меньше", "больше", "меньше либо рано", "больше либо равно",
        "пустое", "начинается с", "содержит", "между", "в списке",
    };
    if (filterOper < 0 || filterOper >= kFilterOperCount)
        return {};
    const QString caption = QString::fromUtf8(captions[filterOper]);
    // Only these three operators show "не "; the reverse flag is ignored for the rest.
    const bool negatable = filterOper == foEmpty || filterOper == foBeginsWith || filterOper == foContains;
    return negatable && reverse ? QStringLiteral("не ") + caption : caption;
}

QString filterConditionValueText(int filterOper, const QString &firstValue, const QString &secondValue,
                                 const QString &listOfValue)
{
    switch (filterOper) {
    case foEmpty:
        return {};
    case foBetween:
        return firstValue + QStringLiteral(" .. ") + secondValue;
    case foInList: {
        QString list = listOfValue;
        // CRLF becomes LF, and only one trailing newline is dropped, so "a\nb\n" gives "a, b"
        // while "a\n\nb" gives "a, , b".
        list.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (list.endsWith(u'\n'))
            list.chop(1);
        return list.split(u'\n').join(QStringLiteral(", "));
    }
    default:
        return firstValue;
    }
}

FilterPage filterPageFor(int filterOper)
{
    if (filterOper == foBetween)
        return FilterPage::Range;
    if (filterOper == foInList)
        return FilterPage::List;
    return FilterPage::Simple;
}

QString filterPageCaption(FilterPage page)
{
    switch (page) {
    case FilterPage::Simple: return QStringLiteral("простое");
    case FilterPage::Range: return QStringLiteral("диапазон");
    case FilterPage::List: return QStringLiteral("множество");
    }
    return {};
}

bool isFilterableFieldType(FieldType type, bool anyType)
{
    // anyType skips the type test, so Boolean, Memo and Blob columns are offered too.
    if (anyType)
        return true;
    switch (type) {
    case FieldType::Unknown: case FieldType::Boolean: case FieldType::Memo: case FieldType::Blob: case FieldType::Bytes:
        return false;
    default:
        return true;
    }
}

bool isFilterColumnOffered(const FilterColumnInfo &column, bool visibleOnly, bool skipImageColumns,
                           const QString &includeFields, const QString &excludeFields, bool anyType)
{
    if (!isFilterableFieldType(column.type, anyType))
        return false;
    const QStringList include = nameLines(includeFields);
    // A non-empty include list ignores visibleOnly, skipImageColumns and the exclude list; the
    // type test above still applies first.
    if (!include.isEmpty())
        return include.contains(column.fieldName, Qt::CaseInsensitive);
    return (!visibleOnly || column.visible) && (!skipImageColumns || !column.showsImages)
        && !nameLines(excludeFields).contains(column.fieldName, Qt::CaseInsensitive);
}

QStringList filterDistinctValues(QStringList values)
{
    // Removes only exact duplicates, so "abc" and "ABC" both stay.
    values.removeDuplicates();
    // The alphabet the grid sorts by, through sort keys made once per value;
    // texts it counts as equal (letter case alone) keep a fixed order.
    std::vector<char> keys;
    // Holds, per value, its offset into the shared keys buffer and what appendTextSortKey returns,
    // which compareSortKeys takes as the key's length; offsets are kept rather than pointers
    // because keys reallocates as it grows.
    std::vector<std::pair<std::size_t, std::size_t>> at(std::size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const std::size_t start = keys.size();
        at[std::size_t(i)] = {start, qv::appendTextSortKey(values[i], keys)};
    }
    std::vector<qsizetype> order(std::size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        order[std::size_t(i)] = i;
    // Sorts indices so each key stays paired with its value; on equal keys the plain QString
    // comparison puts "ABC" before "abc".
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const auto &ka = at[std::size_t(a)], &kb = at[std::size_t(b)];
        const int c = qv::compareSortKeys(keys.data() + ka.first, ka.second, keys.data() + kb.first, kb.second);
        return c != 0 ? c < 0 : values[a] < values[b];
    });
    QStringList sorted;
    sorted.reserve(values.size());
    for (qsizetype i : order)
        sorted << values[i];
    return sorted;
}

QString checkFilterCondition(FilterCondition &condition, FilterPage page, int pressedTag)
{
    // Every page needs a column: without one the expression cannot be built.
    if (condition.fldName.trimmed().isEmpty())
        return QStringLiteral("Укажите колонку фильтра");
    switch (page) {
    case FilterPage::Simple:
        if (condition.firstValue.isEmpty())
            return QStringLiteral("Укажите значение");
        // Only tags 0 to 8 are taken; -1, or a range or list tag, keeps the operator already set.
        if (pressedTag >= foEqual && pressedTag <= foContains)
            condition.filterOper = pressedTag;
        break;
    case FilterPage::Range:
        if (condition.firstValue.isEmpty())
            return QStringLiteral("Укажите начальное значение");
        if (condition.secondValue.isEmpty())
            return QStringLiteral("Укажите конечное значение");
        // The range page always stores foBetween, whatever the condition held before.
        condition.filterOper = foBetween;
        break;
    case FilterPage::List:
        // A list of blank lines would give "in ()", which no filter accepts.
        if (filterListValues(condition.listOfValue).isEmpty())
            return QStringLiteral("Добавьте хотя бы одно значение");
        // The list page always stores foInList once at least one non-blank line exists.
        condition.filterOper = foInList;
        break;
    }
    return {};
}

} // namespace qv
