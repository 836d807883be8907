/*
 * Turns one spreadsheet sheet into a client dataset, checks every cell against what the register's
 * save procedure accepts, and writes the rows to the server. sheetToDataSet builds typed fields
 * from the stored cells and names them from sheet row 0. sheetRefusal, through badCells and the
 * cells the workbook marked as errors, refuses the whole sheet before anything is sent.
 * Transfer::run then walks the rows in one transaction: shpdCargo_exists gives each row's id, and
 * a shpdCargo_save statement from SaveStatement follows, where prepare must run before build.
 * numberText, appendQuoted and appendDate write the literals, so the checks measure the same text
 * the server receives.
 */
#include "shipmentimport.h"

#include "db_utils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qv::millimport {

// Twelve labels in calendar order, so position i stands for month i + 1, which is how build sends
// the month.
QStringList monthNames()
{
    return {QStringLiteral("01 - январь"),  QStringLiteral("02 - февраль"), QStringLiteral("03 - март"),
            QStringLiteral("04 - апрель"),  QStringLiteral("05 - май"),     QStringLiteral("06 - июнь"),
            QStringLiteral("07 - июль"),    QStringLiteral("08 - август"),  QStringLiteral("09 - сентябрь"),
            QStringLiteral("10 - октябрь"), QStringLiteral("11 - ноябрь"),  QStringLiteral("12 - декабрь")};
}

// Example: 0.1 is "1e-01" at its shortest, with one digit, so the general form with 15 digits
// gives "0.1". 1e-5 comes out as "1e-05" in that form, so it goes to Qt.
QString numberText(double n)
{
    // The numbers of a register are short: one whose shortest exact writing
    // has at most 15 digits rounds to them alike in Qt and in the standard
    // library (there is no tie to break, which the two break differently), and
    // is written by the latter when it needs no exponent. The rest, and a zero,
    // whose sign Qt drops, as Qt writes them.
    if (std::isfinite(n) && n != 0) {
        // The shortest scientific form of a double fits easily in 40 characters, so to_chars does
        // not fail for lack of room.
        char text[40];
        const auto shortest = std::to_chars(text, text + sizeof text, n, std::chars_format::scientific);
        if (shortest.ec == std::errc()) {
            // The digits of the mantissa are counted, with the sign and the point skipped:
            // "-1.2345e+03" has 5.
            const char *mantissaEnd = std::find(text, shortest.ptr, 'e');
            const auto digits = std::count_if(static_cast<const char *>(text), mantissaEnd, [](char c) { return c >= '0' && c <= '9'; });
            if (digits <= 15) {
                // The general form switches to an exponent below 1e-4 and from 1e15 up; those
                // results hold an 'e' and are left to Qt.
                const auto [end, ec] = std::to_chars(text, text + sizeof text, n, std::chars_format::general, 15);
                if (ec == std::errc() && std::find(text, end, 'e') == end)
                    return QString::fromLatin1(text, end - text);
            }
        }
    }
    // Used for zero, infinities, NaN, numbers needing more than 15 digits and every number that
    // needs an exponent.
    return QString::number(n, 'g', 15);
}

namespace {

using qv::xls::Cell;
using qv::xls::CellType;


// A value at exactly midnight shows as a date alone, "14.12.2026"; any other time adds seconds,
// "14.12.2026 11:20:00".
QString dateText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Error cells and any other kind fall to the default and become an empty text.
QString cellAsText(const Cell &c)
{
    switch (c.type) {
    case CellType::Text:
        return c.text;
    case CellType::Number:
        return numberText(c.number);
    case CellType::Date:
        return dateText(c.date);
    default:
        return QString();
    }
}

// The index holds whatever fieldIndex returned, even on failure. The message, which names the
// column, is written only when error is not null.
bool requireField(const qv::ClientDataSet &row, const char *name, int *index, QString *error)
{
    *index = row.fieldIndex(QString::fromLatin1(name));
    if (*index >= 0)
        return true;
    if (error)
        *error = QStringLiteral("На листе нет столбца \"%1\".").arg(QLatin1String(name));
    return false;
}

} // namespace

namespace {

// sheetToDataSet's work; a sheet given as spent has each row's cells let go
// once the row is in the dataset, so that the two are not held whole at once.
bool toDataSet(const qv::xls::Sheet &sheet, qv::xls::Sheet *spent, qv::ClientDataSet &out, QString *error,
               QList<int> *sheetRows, QList<BadCell> *errorCells)
{
    // The dataset is closed first, so a sheet refused by the size limits leaves it closed rather
    // than holding an earlier sheet.
    out.close();
    if (sheetRows)
        sheetRows->clear();
    if (errorCells)
        errorCells->clear();
    using Row = qv::xls::Sheet::StoredRow;
    // Titles exist only when the first stored row is sheet row 0; otherwise every column is named
    // F plus its 1-based number.
    const Row *titles = !sheet.stored.isEmpty() && sheet.stored.first().row == 0 ? &sheet.stored.first() : nullptr;
    // A row of empty texts looks as blank to the user as a row with no cell.
    const auto blank = [](const Row &r) {
        return std::all_of(r.cells.cbegin(), r.cells.cend(),
                           [](const auto &c) { return c.cell.type == CellType::Text && c.cell.text.trimmed().isEmpty(); });
    };
    // These are pointers into sheet.stored, kept in sheet order, with the title row and blank rows
    // left out.
    QList<const Row *> data;
    data.reserve(sheet.stored.size());
    for (const Row &r : sheet.stored)
        if (&r != titles && !blank(r))
            data << &r;

    // Only the columns that hold something: a lone cell at XFD must not make
    // 16,384 fields of every row.
    std::vector<int> fieldOf(size_t(std::max(0, sheet.columnCount)), -1);
    // The first pass marks any column holding a cell in any row, titles and blank rows included,
    // so a column with only a title still becomes a field.
    for (const Row &r : sheet.stored)
        for (const auto &c : r.cells)
            fieldOf[size_t(c.column)] = 0;
    QList<int> columns;
    // Marked columns are numbered in sheet order: cells in columns 0, 3 and 7 give fields 0, 1 and
    // 2, with fieldOf[3] == 1.
    for (int c = 0; c < sheet.columnCount; ++c)
        if (fieldOf[size_t(c)] == 0) {
            fieldOf[size_t(c)] = int(columns.size());
            columns << c;
        }
    // The product is taken in 64 bits, so a very large sheet cannot overflow it before the
    // comparison.
    if (qint64(columns.size()) * qint64(data.size()) > kMaxSheetValues) {
        if (error)
            *error = QStringLiteral("Лист \"%1\" слишком велик для импорта: %2 строк по %3 столбцов.")
                         .arg(sheet.name)
                         .arg(data.size())
                         .arg(columns.size());
        return false;
    }

    // numbers and dates start true and turn false at the first cell of any other kind. any records
    // that the column holds a cell that is not an error.
    struct Column
    {
        bool numbers = true, dates = true, any = false;
        int longest = 0;
    };
    std::vector<Column> seen(size_t(columns.size()));
    // The dataset keeps a copy of every text, where the sheet shares one text
    // among all the cells of the workbook's table that show it.
    qint64 textChars = 0;
    // Only data rows are typed and measured; the title row never decides a column's type.
    for (const Row *r : std::as_const(data)) {
        for (const auto &c : r->cells) {
            if (c.cell.type == CellType::Error)
                continue; // empty in the dataset; the check names it
            // The running total covers the whole sheet, not one column, and the first text that
            // passes the limit refuses it.
            if (c.cell.type == CellType::Text && (textChars += c.cell.text.size()) > kMaxSheetTextChars) {
                if (error)
                    *error = QStringLiteral("Лист \"%1\" слишком велик для импорта: в нём больше %2 знаков текста.")
                                 .arg(sheet.name, QLocale(QLocale::Russian).toString(kMaxSheetTextChars));
                return false;
            }
            Column &col = seen[size_t(fieldOf[size_t(c.column)])];
            col.any = true;
            // A column is numeric only when every non-error cell is a number; a mix of numbers and
            // dates leaves both flags false, so it becomes a text column.
            col.numbers = col.numbers && c.cell.type == CellType::Number;
            col.dates = col.dates && c.cell.type == CellType::Date;
            if (c.cell.type == CellType::Text)
                col.longest = std::max(col.longest, int(c.cell.text.size()));
            else if (!col.numbers && !col.dates)
                col.longest = std::max(col.longest, int(cellAsText(c.cell).size()));
        }
    }
    // Names are compared in lower case, so "Weight", "weight" and "WEIGHT" become "Weight",
    // "weight1" and "WEIGHT2".
    QList<qv::Field> fields;
    QSet<QString> taken;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        QString name = titles ? cellAsText(sheet.cell(0, c)).trimmed() : QString();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        // Two columns of one title: the later ones get a number, the first keeps the title.
        QString unique = name;
        for (int n = 1; taken.contains(unique.toLower()); ++n)
            unique = name + QString::number(n);
        taken.insert(unique.toLower());
        const Column &col = seen[size_t(i)];
        // A column with no usable cell (any false) stays a text column. Text fields are at least
        // 255 characters wide, wider when a longer text was seen.
        qv::FieldType type = qv::FieldType::String;
        if (col.any && col.numbers)
            type = qv::FieldType::Float;
        else if (col.any && col.dates)
            type = qv::FieldType::DateTime;
        fields << qv::Field(unique, type, type == qv::FieldType::String ? std::max(255, col.longest) : 0);
    }
    // On failure the dataset's own error text is passed on.
    if (!out.createDataSet(fields)) {
        if (error)
            *error = out.errorText();
        return false;
    }
    if (sheetRows)
        sheetRows->reserve(data.size());
    // The second pass fills one record per data row, in sheet order.
    for (const Row *r : std::as_const(data)) {
        out.append();
        for (const auto &c : r->cells) {
            const int f = fieldOf[size_t(c.column)];
            // An error cell leaves its field empty and is reported with its 1-based sheet row and
            // its field's name; sheetRefusal decides whether it matters.
            if (c.cell.type == CellType::Error) {
                if (errorCells)
                    errorCells->append({r->row + 1, fields[f].name, c.cell.text, QStringLiteral("ошибка в ячейке")});
                continue;
            }
            // In a numeric column every non-error cell is a number, and in a date column every one
            // is a date, so the cell's typed value can be taken directly.
            QVariant v;
            if (fields[f].type == qv::FieldType::Float)
                v = c.cell.number;
            else if (fields[f].type == qv::FieldType::DateTime)
                v = c.cell.date;
            else
                v = cellAsText(c.cell);
            out.setValue(f, v);
        }
        // A failed post closes the dataset and clears the row map, but error cells already
        // gathered stay.
        if (!out.post()) {
            if (error)
                *error = out.errorText();
            out.close();
            if (sheetRows)
                sheetRows->clear();
            return false;
        }
        // sheetRows[n - 1] is the 1-based sheet row of dataset record n, which badCells and
        // Transfer::run use to name rows.
        if (sheetRows)
            *sheetRows << r->row + 1;
        // The row's index in stored comes from its address. Only the overload that takes the sheet
        // by move passes spent.
        if (spent)
            spent->stored[r - sheet.stored.constData()].cells = QList<qv::xls::Sheet::StoredCell>();
    }
    // The rows are read, never saved back: their change log is only weight.
    out.mergeChangeLog();
    // The cursor is left on the first record, where callers start reading.
    out.first();
    return true;
}

} // namespace

// The caller keeps the sheet whole.
bool sheetToDataSet(const qv::xls::Sheet &sheet, qv::ClientDataSet &out, QString *error, QList<int> *sheetRows,
                    QList<BadCell> *errorCells)
{
    return toDataSet(sheet, nullptr, out, error, sheetRows, errorCells);
}

// The sheet is moved into a local so its cells can be freed row by row as they are copied.
bool sheetToDataSet(qv::xls::Sheet &&sheet, qv::ClientDataSet &out, QString *error, QList<int> *sheetRows,
                    QList<BadCell> *errorCells)
{
    qv::xls::Sheet spent = std::move(sheet);
    return toDataSet(spent, &spent, out, error, sheetRows, errorCells);
}

// Reads day.month.year, with 1 or 2 digits for day and month and 2 or 4 for the year, spaces
// allowed around it. "31.02.2026" is not a date, so the result is empty.
std::optional<QDate> readLocalDate(const QString &text)
{
    if (!text.contains(u'.')) // what no date of this form lacks: spares the expression most texts
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // A two-digit year lies within the 50 years before this year and the 49 after it.
        const int now = QDate::currentDate().year();
        // In 2026: (2026 - 50) / 100 * 100 = 1900, so "80" is 1980, "76" stays 1976, and "30" is
        // 1930, below 1976, so it becomes 2030. The range runs 1976 to 2075.
        year += (now - 50) / 100 * 100;
        if (year < now - 50)
            year += 100;
    }
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A text that is a date alone gives midnight. Otherwise its first word must be a date and the rest
// H:MM or H:MM:SS, so "5.3.2026 9:07" gives 5 March 2026 09:07:00.
std::optional<QDateTime> readLocalDateTime(const QString &text)
{
    if (!text.contains(u'.'))
        return std::nullopt;
    // The expression is built once, on the first call, and shared by every later call.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\S+)\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    if (const auto date = readLocalDate(text))
        return QDateTime(*date, QTime(0, 0), Qt::UTC);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto date = readLocalDate(m.captured(1));
    // The seconds are 0 when they are not written. An hour such as 25 makes the time invalid, and
    // the whole text is refused.
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
    if (!date || !time.isValid())
        return std::nullopt;
    // As written, with no zone: a local value is invalid for a time the
    // clocks skip in spring.
    return QDateTime(*date, time, Qt::UTC);
}

// Doubles every single quote and wraps the result: O'Brien becomes 'O''Brien'.
QString quotedText(const QString &text)
{
    QString t = text;
    t.replace(u'\'', QLatin1String("''"));
    return u'\'' + t + u'\'';
}

// Only text-kind fields holding a text that reads as a local date are written as a quoted date.
// Everything else, including an out-of-range index, goes to FieldValueToSQL.
QString sheetLiteral(const qv::ClientDataSet &row, int field)
{
    if (field >= 0 && field < row.fieldCount()) {
        switch (row.field(field).type) {
        case qv::FieldType::String:
        case qv::FieldType::FixedChar:
        case qv::FieldType::WideString:
        case qv::FieldType::Memo:
        case qv::FieldType::Blob:
            if (!row.isNull(field)) {
                if (const auto date = readLocalDateTime(row.text(field)))
                    return u'\'' + date->toString(qv::qtDateFormat(kSqlDateFormat)) + u'\'';
            }
            break;
        default:
            break;
        }
    }
    return FieldValueToSQL(row, field);
}

// Returns an empty statement when the sheet has no IDW1 column; the error then names it.
QString checkStatement(const qv::ClientDataSet &row, QString *error)
{
    int id = -1;
    if (!requireField(row, "IDW1", &id, error))
        return QString();
    return QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = ") + FieldValueToSQL(row, id);
}

namespace {

// Every sheet column the save statement reads, in the order of SaveStatement's positions.
enum Column {
    // The order must match kColumnNames and importColumns. ColumnCount is both the count and the
    // column of a parameter that reads none.
    IDW1, ZAVOD, N, NPLATF, NWAG, OWNER, NNAKLZD, DATAOTPW, DATAPRZD, CCD_VPD, COMMENTS, KONTRNEXP,
    KONTRN, SPECIF, ORDER2, CERTIF, ETSNG, WBRUTTO, WNETTO, PCS, BRAND, MARKA, RAZM, ColumnCount
};
// Indexed by Column, so an entry added to the enum needs its name here at the same position.
constexpr const char *kColumnNames[ColumnCount] = {
    "IDW1",   "ZAVOD",  "N",      "NPLATF", "NWAG",   "OWNER", "NNAKLZD", "DATAOTPW", "DATAPRZD", "CCD_VPD", "COMMENTS", "KONTRNEXP",
    "KONTRN", "SPECIF", "ORDER2", "CERTIF", "ETSNG", "WBRUTTO", "WNETTO", "PCS",     "BRAND",    "MARKA",   "RAZM"};

// How build produces a parameter's value. The letters in the comments follow the literal helpers:
// L is appendLiteral, D is appendSheetLiteral and Q is appendQuoted.
enum class Value {
    Null,        // null
    Field,       // L(column)
    SheetDate,   // D(column)
    FileName,    // Q(the workbook's name)
    FileRow,     // the row under the titles
    Year,        // the year as the window shows it
    Month,       // the month's position + 1
    CarrierType, // Q("Ж")
    Carrier,     // Q(NPLATF, else NWAG)
    Container,   // Q(NWAG when NPLATF, else empty)
    Contract,    // Q(KONTRNEXP, else KONTRN)
    Size,        // Q(RAZM with "X" as "*")
};

// column is read only for Field and SheetDate values; the other entries keep ColumnCount, which
// build never uses as an index.
struct Param
{
    const char *name;
    Value value;
    Column column = ColumnCount;
};

// The parameters after @shpdCargo_id, in the procedure's order.
constexpr Param kParams[] = {
    {"fileName", Value::FileName},         {"fileRowNN", Value::FileRow},
    {"shYear", Value::Year},               {"shMonth", Value::Month},
    {"shipperName", Value::Field, ZAVOD},  {"ID_SHPR", Value::Field, IDW1},
    {"posNo", Value::Field, N},            {"trgtRegion", Value::Null},
    {"carrierType", Value::CarrierType},   {"carrierNumber", Value::Carrier},
    {"carrierOwn", Value::Field, OWNER},   {"containerN", Value::Container},
    {"containerT", Value::Null},           {"waybillNumber", Value::SheetDate, NNAKLZD},
    {"waybillDate", Value::SheetDate, DATAOTPW}, {"shippingPlace", Value::Null},
    {"gu12doc_number", Value::Null},       {"ariveDate", Value::SheetDate, DATAPRZD},
    {"cstmDocNumber", Value::Field, CCD_VPD}, {"cstmDocType_code", Value::Null},
    {"trader_rname", Value::Field, COMMENTS}, {"consignee_rname", Value::Null},
    {"destCountry_rname", Value::Null},    {"contractNo", Value::Contract},
    {"contractAppendix", Value::Null},     {"specificationNo", Value::Field, SPECIF},
    {"orderNo", Value::Field, ORDER2},     {"orderDate", Value::Null},
    {"orderRow", Value::Null},             {"certificateNo", Value::Field, CERTIF},
    {"certificateDate", Value::Null},      {"certificateRow", Value::Null},
    {"deliveryNo", Value::Null},           {"deliveryRow", Value::Null},
    {"deliveryTerm_code", Value::Null},    {"deliveryPlace", Value::Null},
    {"deliveryLot", Value::Null},          {"cargoDescr", Value::Null},
    {"ETSNG", Value::Field, ETSNG},        {"wghtGr", Value::Field, WBRUTTO},
    {"wghtNt", Value::Field, WNETTO},      {"pktCnt", Value::Null},
    {"pkgCnt", Value::Field, PCS},         {"ttlLng", Value::Null},
    {"ttlVlm", Value::Null},               {"packet_rname", Value::Null},
    {"package_rname", Value::Null},        {"markingFactory", Value::Null},
    {"markingClient", Value::Null},        {"markingBarCode", Value::Null},
    {"markingOnBoard", Value::Null},       {"maikingPlace", Value::Field, BRAND},
    {"maikingPart", Value::Null},          {"cargoStandart", Value::Null},
    {"cargoQuality", Value::Null},         {"cargoMark", Value::Field, MARKA},
    {"tareWeight", Value::Null},           {"refuseWeight", Value::Null},
    {"refusePercent", Value::Null},        {"waybillWeight", Value::Null},
    {"cargoSizeT1", Value::Null},          {"cargoSizeT2", Value::Null},
    {"cargoSizeW1", Value::Null},          {"cargoSizeW2", Value::Null},
    {"cargoSizeL1", Value::Null},          {"cargoSizeL2", Value::Null},
    {"cargoSizeS", Value::Size},           {"remark", Value::Null},
    {"remark2", Value::Null},              {"damageDescr", Value::Null},
};

// Copies the text up to and including each quote, then adds a second quote, so "a'b" is written as
// 'a''b' with no copy of the whole text.
void appendQuoted(QString &sql, QStringView text)
{
    sql += u'\'';
    for (qsizetype from = 0;;) {
        const qsizetype quote = text.indexOf(u'\'', from);
        if (quote < 0) {
            sql += text.mid(from);
            break;
        }
        sql += text.mid(from, quote + 1 - from);
        sql += u'\'';
        from = quote + 1;
    }
    sql += u'\'';
}

// A local date and time as kSqlDateFormat writes it ("yyyymmdd hh:nn"),
// quoted; the years of four digits only, Qt's own writing for the rest.
void appendDate(QString &sql, const QDateTime &dt)
{
    // The fixed-width writing holds only four-digit years; any other year goes through Qt's
    // writing of the same format.
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (d.year() < 1000 || d.year() > 9999) {
        sql += u'\'' + dt.toString(qv::qtDateFormat(kSqlDateFormat)) + u'\'';
        return;
    }
    char text[32];
    // Seconds are dropped: 5 March 2026 09:07:33 becomes '20260305 09:07'.
    std::snprintf(text, sizeof text, "'%04d%02d%02d %02d:%02d'", d.year(), d.month(), d.day(), t.hour(), t.minute());
    sql += QLatin1StringView(text);
}

// FieldValueToSQL's literal, written where it goes: texts, numbers and dates
// of the sheet's own columns here, any other kind (and any value it refuses) by it.
void appendLiteral(QString &sql, const qv::ClientDataSet &row, int field)
{
    // The short path is used only on a record being browsed and on a stored field; any other state
    // or a calculated field goes to FieldValueToSQL.
    const qv::FieldType type = row.field(field).type;
    if (row.state() == qv::DataSetState::Browse && !row.field(field).isCalculated()) {
        // A non-empty text without a NUL is quoted in place; anything else falls to
        // FieldValueToSQL.
        if (type == qv::FieldType::String) {
            // Null and empty texts, and texts holding a NUL, are left to it.
            const QStringView text = row.textView(field);
            if (!text.isEmpty() && !text.contains(QChar(0))) {
                appendQuoted(sql, text);
                return;
            }
        } else if (type == qv::FieldType::Float) {
            // A null number is written as null. A finite one is written by numberText, as the
            // checks measure it, and an infinite or unreadable one falls through.
            const QVariant v = row.value(field);
            if (qv::hasNoValue(v)) {
                sql += QLatin1StringView("null");
                return;
            }
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok && std::isfinite(d)) {
                sql += numberText(d);
                return;
            }
        } else if (type == qv::FieldType::DateTime) {
            // Only a valid QDateTime is written here; a value of any other type goes to the
            // fallback.
            const QVariant v = row.value(field);
            if (qv::hasNoValue(v)) {
                sql += QLatin1StringView("null");
                return;
            }
            if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                if (dt.isValid()) {
                    appendDate(sql, dt);
                    return;
                }
            }
        }
    }
    // The fallback for every case the branches above did not write.
    sql += FieldValueToSQL(row, field);
}

// sheetLiteral's literal, written where it goes.
void appendSheetLiteral(QString &sql, const qv::ClientDataSet &row, int field)
{
    // A browsed, stored text that reads as a local date becomes a date literal; any other text
    // takes the plain literal.
    if (row.field(field).type == qv::FieldType::String && row.state() == qv::DataSetState::Browse
        && !row.field(field).isCalculated()) {
        const QStringView text = row.textView(field);
        if (!text.isEmpty()) {
            if (const auto date = readLocalDateTime(text.toString())) {
                appendDate(sql, *date);
                return;
            }
        }
        appendLiteral(sql, row, field);
        return;
    }
    // Other text kinds and blobs go through sheetLiteral, which reads dates the same way.
    if (qv::isTextType(row.field(field).type) || row.field(field).type == qv::FieldType::Blob)
        sql += sheetLiteral(row, field);
    else // no text, no date read from it: the plain literal
        appendLiteral(sql, row, field);
}

} // namespace

// Holds the dataset field index of every Column, as prepare finds it by name.
struct SaveStatement::Columns
{
    int at[ColumnCount];
};

SaveStatement::SaveStatement() = default;
SaveStatement::~SaveStatement() = default;

// The old indexes are dropped first, so after a failed prepare build returns an empty text.
// prepare stops at the first missing column, and the error names only that one.
bool SaveStatement::prepare(const qv::ClientDataSet &rows, QString *error)
{
    m_columns.reset();
    auto columns = std::make_unique<Columns>();
    for (int c = 0; c < ColumnCount; ++c)
        if (!requireField(rows, kColumnNames[c], &columns->at[c], error))
            return false;
    m_columns = std::move(columns);
    return true;
}

// Returns an empty text until prepare has succeeded.
QString SaveStatement::build(const qv::ClientDataSet &row, const SaveSettings &settings, int shpdCargoId,
                             int fileRowNN) const
{
    if (!m_columns)
        return QString();
    const int *at = m_columns->at;
    const auto text = [&](Column c) { return row.text(at[c]); };
    // A platform number decides the carrier. With NPLATF "P1" and NWAG "W2" the carrier is 'P1'
    // and the container 'W2'. With NPLATF empty the carrier is 'W2' and the container ''.
    const QString platform = text(NPLATF);
    const bool onPlatform = !platform.isEmpty();

    QString sql;
    sql.reserve(2048);
    sql += QLatin1StringView("exec frwd..shpdCargo_save @shpdCargo_id = ");
    // An id below 1 is sent as null, which the save procedure receives for a row it does not yet
    // hold.
    if (shpdCargoId >= 1)
        sql += QString::number(shpdCargoId);
    else
        sql += QLatin1StringView("null");
    // Each parameter is written as ", @name = value", in kParams order.
    for (const Param &p : kParams) {
        sql += QLatin1StringView(", @");
        sql += QLatin1StringView(p.name);
        sql += QLatin1StringView(" = ");
        switch (p.value) {
        case Value::Null:
            sql += QLatin1StringView("null");
            break;
        case Value::Field:
            appendLiteral(sql, row, at[p.column]);
            break;
        // A text in these columns that reads as a local date is sent as a date literal; other
        // texts are sent as they are.
        case Value::SheetDate:
            appendSheetLiteral(sql, row, at[p.column]);
            break;
        case Value::FileName:
            appendQuoted(sql, settings.fileName);
            break;
        case Value::FileRow:
            // Transfer::run passes the sheet row minus one. Sheet row 2, the first under the
            // titles, is sent as 1. Without a row number the record number is sent.
            sql += QString::number(fileRowNN > 0 ? fileRowNN : row.recNo());
            break;
        case Value::Year:
            // The year text is pasted unquoted, so it must hold a number.
            sql += settings.yearText;
            break;
        case Value::Month:
            // Month position 0 is sent as 1.
            sql += QString::number(settings.monthIndex + 1);
            break;
        case Value::CarrierType:
            sql += QStringLiteral("'Ж'");
            break;
        case Value::Carrier:
            appendQuoted(sql, onPlatform ? platform : text(NWAG));
            break;
        case Value::Container:
            appendQuoted(sql, onPlatform ? text(NWAG) : QString());
            break;
        case Value::Contract: {
            const QString exportContract = text(KONTRNEXP);
            appendQuoted(sql, !exportContract.isEmpty() ? exportContract : text(KONTRN));
            break;
        }
        // Only a capital X is replaced: "1000X2000" is sent as '1000*2000'.
        case Value::Size: {
            QString size = text(RAZM);
            size.replace(u'X', u'*');
            appendQuoted(sql, size);
            break;
        }
        }
    }
    return sql;
}

// For a single statement: the columns are found again on every call, where Transfer::run finds
// them once for all rows.
QString saveStatement(const qv::ClientDataSet &row, const SaveSettings &settings, int shpdCargoId, QString *error,
                      int fileRowNN)
{
    SaveStatement statement;
    if (!statement.prepare(row, error))
        return QString();
    return statement.build(row, settings, shpdCargoId, fileRowNN);
}

// The same names, in the same order, as kColumnNames; sheetRefusal requires each of them.
const QStringList &importColumns()
{
    static const QStringList columns = {
        QStringLiteral("IDW1"),     QStringLiteral("ZAVOD"),    QStringLiteral("N"),         QStringLiteral("NPLATF"),
        QStringLiteral("NWAG"),     QStringLiteral("OWNER"),    QStringLiteral("NNAKLZD"),   QStringLiteral("DATAOTPW"),
        QStringLiteral("DATAPRZD"), QStringLiteral("CCD_VPD"),  QStringLiteral("COMMENTS"),  QStringLiteral("KONTRNEXP"),
        QStringLiteral("KONTRN"),   QStringLiteral("SPECIF"),   QStringLiteral("ORDER2"),    QStringLiteral("CERTIF"),
        QStringLiteral("ETSNG"),    QStringLiteral("WBRUTTO"),  QStringLiteral("WNETTO"),    QStringLiteral("PCS"),
        QStringLiteral("BRAND"),    QStringLiteral("MARKA"),    QStringLiteral("RAZM")};
    return columns;
}

namespace {

// What the register's parameter takes: the row key, a text, an integer, decimal(12,3) or a
// datetime.
enum class Expect { Key, Text, Integer, Decimal, Date };

// size is read only for Key and Text.
struct ColumnRule
{
    const char *name;
    Expect expect;
    int size; // texts: the characters the register keeps
};

// What the register keeps of each column the save sends, as its procedure
// declares the parameter the column goes to.
constexpr ColumnRule kColumnRules[] = {
    {"IDW1", Expect::Key, 38},         {"ZAVOD", Expect::Text, 60},     {"N", Expect::Integer, 0},
    {"NPLATF", Expect::Text, 30},      {"NWAG", Expect::Text, 30},      {"OWNER", Expect::Text, 30},
    {"NNAKLZD", Expect::Text, 30},     {"DATAOTPW", Expect::Date, 0},   {"DATAPRZD", Expect::Date, 0},
    {"CCD_VPD", Expect::Text, 23},     {"COMMENTS", Expect::Text, 255}, {"KONTRNEXP", Expect::Text, 60},
    {"KONTRN", Expect::Text, 60},      {"SPECIF", Expect::Text, 60},    {"ORDER2", Expect::Text, 60},
    {"CERTIF", Expect::Text, 60},      {"ETSNG", Expect::Text, 10},     {"WBRUTTO", Expect::Decimal, 0},
    {"WNETTO", Expect::Decimal, 0},    {"PCS", Expect::Integer, 0},     {"BRAND", Expect::Text, 60},
    {"MARKA", Expect::Text, 60},       {"RAZM", Expect::Text, 60},
};

// decimal(12,3): nine whole digits and three after the point.
constexpr int kDecimalScale = 3;
// After rounding to the scale, the absolute value must be below this limit.
constexpr double kDecimalLimit = 1e9;
// The range of a 32-bit int, which Integer columns must stay inside.
constexpr double kIntMin = -2147483648.0;
constexpr double kIntMax = 2147483647.0;

// A number as the server reads a text: digits with a point, no "nan" or "inf"
// (which QString::toDouble would take), no comma.
std::optional<double> plainNumber(const QString &text)
{
    // The text is trimmed first. "12", "-3.5", ".5", "1." and "1e3" pass; "1,5", "nan" and "0x10"
    // do not.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

// Whether the server takes the number into decimal(12,3): as it does, rounded
// to the scale first, then measured (999999999.9996 rounds to 1000000000.000).
bool decimalFits(double n)
{
    // 999999999.9996 × 1000 rounds to 1000000000000, which is 1e9 and is refused; 999999999.9994
    // rounds to 999999999.999 and fits.
    const double f = std::pow(10.0, kDecimalScale);
    return std::abs(std::round(n * f) / f) < kDecimalLimit;
}

// A date is taken only when it is valid and its year falls between 1753 and 9999.
bool dateInRange(const QDateTime &dt)
{
    // datetime: 1753 to 9999
    return dt.isValid() && dt.date().year() >= 1753 && dt.date().year() <= 9999;
}

// Used both for a key that is null and for one that is blank.
QString keyMissing()
{
    return QStringLiteral("не заполнен код строки (пусто или формула без вычисленного значения)");
}

// What is wrong with a text the save sends for this cell, the text not empty.
QString textProblem(QStringView text, const ColumnRule &rule)
{
    // A blank key is missing; a key with content falls through to the length check, with its own
    // size.
    switch (rule.expect) {
    case Expect::Key:
        if (text.trimmed().isEmpty())
            return keyMissing();
        [[fallthrough]];
    case Expect::Text:
        return text.size() > rule.size ? QStringLiteral("длиннее %1 знаков").arg(rule.size) : QString();
    // "3.0" passes as whole, "3.5" is not whole, and "1e10" is whole but outside the int range.
    case Expect::Integer: {
        const auto n = plainNumber(text.toString());
        if (!n || *n != std::trunc(*n))
            return QStringLiteral("не целое число");
        return *n < kIntMin || *n > kIntMax ? QStringLiteral("число вне допустимого диапазона") : QString();
    }
    case Expect::Decimal: {
        const auto n = plainNumber(text.toString());
        if (!n)
            return QStringLiteral("не число");
        return decimalFits(*n) ? QString() : QStringLiteral("число вне допустимого диапазона");
    }
    // The local form is tried first and the ISO form second; a text read by neither is not a date.
    case Expect::Date: {
        if (const auto dt = readLocalDateTime(text.toString()))
            return dateInRange(*dt) ? QString() : QStringLiteral("дата вне допустимого диапазона");
        const QDateTime iso = qv::xls::isoCellDateTime(text.toString());
        if (!iso.isValid())
            return QStringLiteral("не дата");
        return dateInRange(iso) ? QString() : QStringLiteral("дата вне допустимого диапазона");
    }
    }
    // Reached only for a value outside Expect, which then has no problem.
    return {};
}

// What is wrong with the value the save sends for this cell; empty when the
// register takes it as it is.
QString problemOf(const qv::ClientDataSet &row, int field, const ColumnRule &rule)
{
    // The same short path as appendLiteral: a text it would quote as it stands is checked as that
    // text.
    const qv::Field &fd = row.field(field);
    const qv::FieldType type = fd.type;
    if (type == qv::FieldType::String && row.state() == qv::DataSetState::Browse && !fd.isCalculated()) {
        // A text read in place; a null or empty one below.
        const QStringView text = row.textView(field);
        if (!text.isEmpty())
            return textProblem(text, rule);
    }
    const QVariant value = row.value(field);
    const bool isNull = qv::hasNoValue(value);
    // A key that is null, or that shows as blank, is missing whatever the field's type.
    if (rule.expect == Expect::Key && (isNull || row.text(field).trimmed().isEmpty()))
        return keyMissing();
    // Any other null is sent as null, which the register takes.
    if (isNull)
        return {};
    // A number is measured as numberText writes it. For a 10-character text rule, 12345.5 is
    // "12345.5", 7 characters, and passes.
    if (type == qv::FieldType::Float) {
        const double n = value.toDouble();
        if (!std::isfinite(n))
            return QStringLiteral("не число");
        switch (rule.expect) {
        case Expect::Integer:
            if (n != std::trunc(n))
                return QStringLiteral("не целое число");
            if (n < kIntMin || n > kIntMax)
                return QStringLiteral("число вне допустимого диапазона");
            return {};
        case Expect::Decimal: {
            // The number as the save writes it, which is what the server reads.
            const double sent = numberText(n).toDouble();
            return decimalFits(sent) ? QString() : QStringLiteral("число вне допустимого диапазона");
        }
        case Expect::Date:
            return QStringLiteral("не дата");
        case Expect::Key:
        case Expect::Text:
            return numberText(n).size() > rule.size
                       ? QStringLiteral("длиннее %1 знаков").arg(rule.size)
                       : QString();
        }
    }
    // A date in a numeric column is refused with the number message, and in a date column it is
    // checked for range. In a text column it is taken without a length check.
    if (type == qv::FieldType::DateTime) {
        if (rule.expect != Expect::Date && rule.expect != Expect::Text)
            return rule.expect == Expect::Integer ? QStringLiteral("не целое число") : QStringLiteral("не число");
        if (rule.expect == Expect::Date)
            return dateInRange(value.toDateTime()) ? QString() : QStringLiteral("дата вне допустимого диапазона");
        return {};
    }
    // Other types are judged by their text. An empty text is sent as null or as an empty text,
    // which only a key refuses.
    const QString text = row.text(field);
    if (text.isEmpty()) // sent as null or as an empty text
        return rule.expect == Expect::Key ? keyMissing() : QString();
    return textProblem(text, rule);
}

// Only this many problems are listed; the rest are given as a count.
constexpr int kBadCellsShown = 20;

} // namespace

// Only rules whose column exists are checked. The cursor walks every record and is left on the
// first, which is why the dataset is not const.
QList<BadCell> badCells(qv::ClientDataSet &rows, const QList<int> &sheetRows)
{
    QList<BadCell> bad;
    QList<std::pair<int, const ColumnRule *>> checked;
    for (const ColumnRule &rule : kColumnRules) {
        const int f = rows.fieldIndex(QString::fromLatin1(rule.name));
        if (f >= 0)
            checked.append({f, &rule});
    }
    if (checked.isEmpty() || !rows.isActive())
        return bad;
    for (rows.first(); !rows.eof(); rows.next()) {
        for (const auto &[f, rule] : std::as_const(checked)) {
            const QString problem = problemOf(rows, f, *rule);
            if (problem.isEmpty())
                continue;
            const int recNo = rows.recNo();
            // A number as the sheet shows it, not in the dataset's exponent form.
            const QString value = rows.field(f).type == qv::FieldType::Float
                                      ? numberText(rows.value(f).toDouble())
                                      : rows.text(f);
            // Without an entry in the row map, record n is reported as sheet row n + 1, one row
            // below the titles.
            bad.append({sheetRows.value(recNo - 1, recNo + 1), rows.field(f).name, value, problem});
        }
    }
    rows.first();
    return bad;
}

// An empty result means the sheet may be sent. Missing columns are named first, in one sentence
// that is singular or plural, before any cell is checked.
QString sheetRefusal(qv::ClientDataSet &rows, const QList<int> &sheetRows, const QList<BadCell> &errorCells)
{
    QStringList missing;
    for (const QString &c : importColumns())
        if (rows.fieldIndex(c) < 0)
            missing << u'"' + c + u'"';
    if (missing.size() == 1)
        return QStringLiteral("На листе нет столбца %1. Данные не перенесены.").arg(missing.first());
    if (!missing.isEmpty())
        return QStringLiteral("На листе нет столбцов %1. Данные не перенесены.").arg(missing.join(QStringLiteral(", ")));
    // Error cells count only in the columns the save reads, matched without regard to case.
    QList<BadCell> bad = badCells(rows, sheetRows);
    for (const BadCell &e : errorCells)
        if (importColumns().contains(e.column, Qt::CaseInsensitive))
            bad.append(e);
    if (bad.isEmpty())
        return {};
    // The sort is stable, so problems in one row keep their column order.
    std::stable_sort(bad.begin(), bad.end(), [](const BadCell &a, const BadCell &b) { return a.sheetRow < b.sheetRow; });
    QStringList lines{QStringLiteral("Данные не перенесены: эти значения нельзя записать в реестр.")};
    for (int i = 0; i < bad.size() && i < kBadCellsShown; ++i)
        lines << QStringLiteral("Строка %1, столбец \"%2\": \"%3\" — %4.")
                     .arg(bad[i].sheetRow)
                     .arg(bad[i].column, bad[i].value, bad[i].problem);
    if (bad.size() > kBadCellsShown)
        lines << QStringLiteral("И ещё значений: %1.").arg(bad.size() - kBadCellsShown);
    lines << QStringLiteral("Исправьте лист и повторите перенос.");
    return lines.join(u'\n');
}

// The reply pointer is cleared before the call, so a failed query does not leave an earlier reply
// to be read. The error text is discarded.
bool Transfer::send(INavigator &navigator, const QString &sql, uint8_t mode, const char *&data)
{
    const QByteArray text = sql.toUtf8();
    const char *errorText = nullptr;
    data = nullptr;
    return navigator.OpenQuery(text.constData(), data, errorText, mode, true, false);
}

// Counts and the stop row are reset on every run. A refused sheet sends nothing to the server.
Transfer::Result Transfer::run(qv::ClientDataSet &sheet, INavigator &navigator, const SaveSettings &settings,
                               bool replaceRows)
{
    m_added = m_replaced = m_kept = m_stoppedAt = 0;
    m_refusal = sheetRefusal(sheet, sheetRows, errorCells);
    if (!m_refusal.isEmpty())
        return Result::Refused;

    // The whole run is one transaction: a run the server stops at any row
    // leaves the register as it was before it.
    bool inTransaction = false;
    // Counts are kept locally and copied to the members only on a successful commit, so a stopped
    // run reports none.
    int added = 0, replaced = 0, kept = 0;
    const char *data = nullptr;
    // Records the sheet row it stopped at, which summary names.
    const auto stop = [&](int sheetRow) {
        // A refused statement leaves the transaction open on the server (only
        // the statement itself is undone); it goes back whole. The guard also
        // ends a transaction whose "begin tran" ran but whose answer was lost.
        const char *ignored = nullptr;
        navigator.OpenQuery("if @@trancount > 0 rollback", data, ignored, 0, false, false);
        m_stoppedAt = sheetRow;
        return Result::Stopped;
    };
    // With no transaction opened, as for a dataset with no rows, there is nothing to commit and
    // the zero counts are stored. A failed commit returns false, and the caller then stops.
    const auto commit = [&] {
        if (inTransaction) {
            inTransaction = false;
            if (!send(navigator, QStringLiteral("commit tran"), 0, data))
                return false;
        }
        m_added = added;
        m_replaced = replaced;
        m_kept = kept;
        return true;
    };

    SaveStatement saveText;
    QString missing;
    // The result is ignored because the refusal above already requires every column.
    saveText.prepare(sheet, &missing); // the check above has named any column missing
    int lastSheetRow = 0;
    sheet.first();
    while (!sheet.eof()) {
        const int rowNo = sheet.recNo();
        const int sheetRow = sheetRows.value(rowNo - 1, rowNo + 1);
        lastSheetRow = sheetRow;
        if (onRow)
            onRow(rowNo);
        // The transaction is opened once, before the first row, and stays open until commit or
        // stop.
        if (!inTransaction) {
            if (!send(navigator, QStringLiteral("begin tran"), 0, data))
                return stop(sheetRow);
            inTransaction = true;
        }
        QString error;
        const QString check = checkStatement(sheet, &error);
        // Statements whose reply is read are sent with mode 1; the transaction statements use 0.
        if (!send(navigator, check, 1, data))
            return stop(sheetRow);
        qv::ClientDataSet reply;
        // The check must return a packet with at least one field and one row; anything else stops
        // the run.
        if (!data || !reply.loadPacket(QByteArray(data)) || reply.fieldCount() == 0 || reply.recordCount() == 0)
            return stop(sheetRow); // the server answered, only not as the register does
        reply.first();
        const QVariant found = reply.value(QStringLiteral("shpdCargo_id"));
        // A null id reads as 0, so the row is added.
        const int id = qv::hasNoValue(found) ? 0 : found.toInt();
        // A row the register already holds is counted as kept and sends nothing when replacing is
        // off.
        if (id >= 1 && !replaceRows) {
            ++kept;
        } else {
            // The sheet row minus one is the row number under the titles that the save receives as
            // fileRowNN.
            const QString save = saveText.build(sheet, settings, id, sheetRow - 1);
            if (!send(navigator, save, 1, data))
                return stop(sheetRow);
            // An existing id counts as replaced, and no id as added.
            ++(id >= 1 ? replaced : added);
            if (onSaveReply)
                onSaveReply(data ? QByteArray(data) : QByteArray());
        }
        // The cancel request is asked only between rows and never after the last, so a finished
        // run is never reported as cancelled.
        sheet.next();
        // The user's own stop keeps what was sent before it.
        if (!sheet.eof() && cancelRequested && cancelRequested())
            return commit() ? Result::Cancelled : stop(sheetRow);
    }
    // A failed commit is reported at the last row read.
    return commit() ? Result::Finished : stop(lastSheetRow);
}

// The count line is built for every result but returned only for Finished and Cancelled. A refusal
// returns its own text, and a stop names the row without counts.
QString Transfer::summary(Result result) const
{
    QString counts = QStringLiteral("Записано строк: %1 (добавлено: %2, заменено: %3).").arg(written()).arg(m_added).arg(m_replaced);
    if (m_kept > 0)
        counts += QStringLiteral("\nОставлено без изменений, так как уже были в реестре: %1.").arg(m_kept);
    switch (result) {
    case Result::Finished:
        return QStringLiteral("Данные перенесены.\n") + counts;
    case Result::Refused:
        return m_refusal;
    case Result::Cancelled:
        return QStringLiteral("Перенос прерван пользователем.\n") + counts;
    case Result::Stopped:
        return QStringLiteral("Перенос остановлен на строке %1 листа: сервер не принял запрос.\n"
                              "Ничего не записано: реестр остался таким, каким был до переноса.")
            .arg(m_stoppedAt);
    }
    // Reached only for a value outside Result.
    return counts;
}

} // namespace qv::millimport
