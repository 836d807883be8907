/*
 * Converts filter conditions between three forms: FilterCondition values, a ClientDataSet with one
 * row per condition, and that dataset's packet text. Reading runs packet text through loadPacket
 * into conditionsFromDataSet, and writing runs conditionsToDataSet and then packet(). The writer's
 * fields come from conditionsPacketColumns through packetFields. BuildFilterExpr and
 * conditionsFilterExpr pass a packet, or an open dataset's packet, through the reader into the
 * vector overload of BuildFilterExpr. conditionRefusedBy tries one condition as a filter on a
 * cloned cursor, and the listValue functions edit the newline-separated text of a list value line
 * by line.
 */
#include "filterpacket.h"

#include "qv/clientdataset.h"

namespace qv {

namespace {

// Turns each column description of the conditions packet into a dataset field, in the order
// conditionsPacketColumns gives them; the names are read as Latin-1.
QList<Field> packetFields()
{
    QList<Field> fields;
    for (const ConditionColumn &c : conditionsPacketColumns())
        fields << Field(QString::fromLatin1(c.name), c.type, c.size);
    return fields;
}

} // namespace

// An inactive dataset gives an empty vector. A column the dataset lacks (fieldIndex below zero) or
// a null cell falls back to empty text, false for reverse, foEqual as the operator and true for
// used. This lets a packet with fewer columns still read.
std::vector<FilterCondition> conditionsFromDataSet(const ClientDataSet &src)
{
    std::vector<FilterCondition> out;
    if (!src.isActive())
        return out;
    // A second cursor, so that the caller's current row stays where it is.
    ClientDataSet ds;
    ds.cloneCursor(src, false);
    const int fName = ds.fieldIndex(u"fldName"), fTitle = ds.fieldIndex(u"colTitle"),
              fReverse = ds.fieldIndex(u"reverse"), fOper = ds.fieldIndex(u"filterOper"),
              fFirst = ds.fieldIndex(u"firstValue"), fSecond = ds.fieldIndex(u"secondValue"),
              fList = ds.fieldIndex(u"listOfValue"), fUsed = ds.fieldIndex(u"used");
    // Empty QString for a missing column or a null cell, otherwise the cell as text.
    auto text = [&](int f) { return f >= 0 && !ds.isNull(f) ? ds.value(f).toString() : QString(); };
    for (ds.first(); !ds.eof(); ds.next()) {
        FilterCondition c;
        c.fldName = text(fName);
        c.colTitle = text(fTitle);
        c.reverse = fReverse >= 0 && !ds.isNull(fReverse) && ds.value(fReverse).toBool();
        // A null or missing operator reads as foEqual.
        c.filterOper = fOper >= 0 && !ds.isNull(fOper) ? ds.value(fOper).toInt() : foEqual;
        c.firstValue = text(fFirst);
        c.secondValue = text(fSecond);
        c.listOfValue = text(fList);
        // A row without the flag takes part, as a new condition does.
        c.used = fUsed < 0 || ds.isNull(fUsed) || ds.value(fUsed).toBool();
        out.push_back(c);
    }
    return out;
}

// *conditions is cleared first, so on failure the caller gets an empty vector rather than stale
// entries. Whitespace-only text counts as empty and succeeds with no conditions. error may be null
// and is written only when the load fails.
bool conditionsFromPacket(const QString &conditionsXml, std::vector<FilterCondition> *conditions, QString *error)
{
    conditions->clear();
    if (conditionsXml.trimmed().isEmpty())
        return true;
    ClientDataSet ds;
    if (!ds.loadPacket(conditionsXml.toUtf8())) {
        if (error)
            *error = ds.errorText();
        return false;
    }
    *conditions = conditionsFromDataSet(ds);
    return true;
}

// Closes ds and recreates it with the packet's fields, then appends and posts one row per
// condition, in order. A failed create or post returns false at once, leaving ds with the rows
// posted so far. Only after every row is posted is the change log merged and the cursor moved to
// the first condition.
bool conditionsToDataSet(const std::vector<FilterCondition> &conditions, ClientDataSet &ds)
{
    ds.close();
    if (!ds.createDataSet(packetFields()))
        return false;
    for (const FilterCondition &c : conditions) {
        ds.append();
        ds.setValue(u"fldName", c.fldName);
        ds.setValue(u"colTitle", c.colTitle);
        ds.setValue(u"reverse", c.reverse);
        ds.setValue(u"filterOper", c.filterOper);
        ds.setValue(u"firstValue", c.firstValue);
        ds.setValue(u"secondValue", c.secondValue);
        ds.setValue(u"listOfValue", c.listOfValue);
        ds.setValue(u"used", c.used);
        if (!ds.post())
            return false;
    }
    ds.mergeChangeLog();
    ds.first();
    return true;
}

// An empty string when the dataset cannot be built. Otherwise the packet bytes are decoded as
// UTF-8, matching the toUtf8 used by conditionsFromPacket and loadConditionsForGrid.
QString conditionsToPacket(const std::vector<FilterCondition> &conditions)
{
    ClientDataSet ds;
    if (!conditionsToDataSet(conditions, ds))
        return QString();
    return QString::fromUtf8(ds.packet());
}

// Copies the condition with used forced to true, because BuildFilterExpr leaves unused conditions
// out of the expression. It then sets that one-condition expression as the filter text of a clone
// of rows, so rows itself is neither filtered nor moved. A refusal comes back as the clone's error
// text; an inactive rows or an accepted filter gives an empty text.
QString conditionRefusedBy(const FilterCondition &condition, const ClientDataSet &rows)
{
    if (!rows.isActive())
        return {};
    FilterCondition used = condition;
    used.used = true;
    ClientDataSet probe;
    probe.cloneCursor(rows);
    if (!probe.setFilterText(BuildFilterExpr(std::vector<FilterCondition>{used})))
        return probe.errorText();
    return {};
}

// Filter is cleared on a malformed packet, so an old expression never survives a failure. An empty
// packet gives true and an empty expression.
bool BuildFilterExpr(const QString &ConditionsXml, QString &Filter)
{
    std::vector<FilterCondition> conditions;
    if (!conditionsFromPacket(ConditionsXml, &conditions)) {
        Filter.clear();
        return false;
    }
    Filter = BuildFilterExpr(conditions);
    return true;
}

// Splits on \n and drops one trailing \r from each line, so Windows line ends read alike. Example:
// "A\r\nB\r\n" splits into A, B and an empty last item, which is removed, giving [A, B]. "\n"
// gives a single empty line, and an empty text gives none.
QStringList listValueLines(const QString &listOfValue)
{
    if (listOfValue.isEmpty())
        return {};
    QStringList lines = listOfValue.split(u'\n');
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it starts none
    return lines;
}

// Always joins with \n, so text read with \r\n comes back with \n only.
QString listValueText(const QStringList &lines) { return lines.join(u'\n'); }

// Example: "A\r\nB\r\n" with C added gives "A\nB\nC".
QString listValueAdd(const QString &listOfValue, const QString &value)
{
    QStringList lines = listValueLines(listOfValue);
    lines << value;
    return listValueText(lines);
}

// An out-of-range line returns the input untouched, keeping its original line ends, rather than a
// rejoined text.
QString listValueReplace(const QString &listOfValue, int line, const QString &value)
{
    QStringList lines = listValueLines(listOfValue);
    if (line < 0 || line >= lines.size())
        return listOfValue;
    lines[line] = value;
    return listValueText(lines);
}

// Deleting the only line of "A" leaves no lines and so an empty text.
QString listValueDelete(const QString &listOfValue, int line)
{
    QStringList lines = listValueLines(listOfValue);
    if (line < 0 || line >= lines.size())
        return listOfValue;
    lines.removeAt(line);
    return listValueText(lines);
}

// Closes ds first, so a packet that fails to load leaves it closed. ds gets the packet's own
// fields followed by two calculated string columns. Values are copied by field index, which lines
// up because the packet's definitions come first in defs, and nulls stay null. Post results are
// not checked.
bool loadConditionsForGrid(const QString &conditionsXml, ClientDataSet &ds)
{
    ClientDataSet src;
    ds.close();
    if (!src.loadPacket(conditionsXml.toUtf8()))
        return false;
    QList<Field> defs = src.fieldDefs();
    Field oper(QStringLiteral("operWord"), FieldType::String, 40);
    // Worked out per row from the operator and the reverse flag, read by name. For example,
    // foBeginsWith with reverse shows "не начинается с" in the grid test.
    oper.calculate = [](const ClientDataSet &d) {
        return filterOperCaption(d.value(u"filterOper").toInt(), d.value(u"reverse").toBool());
    };
    Field value(QStringLiteral("valueText"), FieldType::String, 255);
    // Joins the row's value fields into display text, as the grid test shows: a range as "A .. K",
    // a list as "Riga, Kotka".
    value.calculate = [](const ClientDataSet &d) {
        return filterConditionValueText(d.value(u"filterOper").toInt(), d.value(u"firstValue").toString(),
                                        d.value(u"secondValue").toString(), d.value(u"listOfValue").toString());
    };
    defs << oper << value;
    if (!ds.createDataSet(defs))
        return false;
    for (src.first(); !src.eof(); src.next()) {
        ds.append();
        for (int i = 0; i < src.fieldCount(); ++i)
            ds.setValue(i, src.isNull(i) ? nullVariant() : src.value(i));
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
    return true;
}

// Reads the dataset through its whole packet rather than its current row, so every row counts
// wherever the cursor stands. A closed dataset or a malformed packet gives an empty text.
QString conditionsFilterExpr(const ClientDataSet &conditions)
{
    QString expr;
    if (conditions.isActive())
        BuildFilterExpr(QString::fromUtf8(conditions.packet()), expr);
    return expr;
}

} // namespace qv
