/*
 * Builds workbooks, each small on disk, that are made to run a reader out of time or memory, each
 * paired with the exact text the reader must refuse it with. hostileBooks() lists them as
 * HostileBook entries whose write lambda puts the file at a path; .xlsx ones start from
 * oneSheetFrame() and hand writeZip whole parts plus repeated parts (head, a chunk repeated a
 * count of times, tail), .xls ones go through writeXls or writeLoopedCompoundFile.
 * outOfOrderBooks() lists books whose cells are stored out of reading order, with the row and
 * column counts they must read back as. The random generators use fixed seeds, so every run writes
 * the same bytes.
 */
#pragma once
// Test support: workbooks shaped to hold a reader (its time or its memory),
// each small on disk, and the refusal each must get. The tests of the reader
// and bench_import both use them.

#include "handmadexls.h"
#include "handmadexlsx.h"

#include <QLocale>
#include <QRandomGenerator>

#include <functional>

namespace qvtest {

// One file to write and the refusal it must draw.
struct HostileBook
{
    const char *key;   // file name without extension
    const char *shape; // what it is, for a bench line
    const char *suffix; // ".xlsx" or ".xls"
    // Returns false when the file cannot be written.
    std::function<bool(const QString &path)> write;
    QString refusal; // errorText() of open() or of sheet("Лист1"); %1 the file's path

    // The message is checked for %1 first, so a message with no place for the path comes back
    // unchanged.
    QString refusalFor(const QString &path) const { return refusal.contains(u"%1") ? refusal.arg(path) : refusal; }
};

namespace detail {

inline QString madeToFill(const QString &detail)
{
    // The shared sentence every over-size refusal ends in; tests compare whole texts, so its
    // wording must match the reader's letter for letter.
    return QStringLiteral("Книга Excel не прочитана: %1. Файл повреждён или составлен так, чтобы переполнить память.").arg(detail);
}

// Letters in no order, so that the zip cannot pack them a hundred to one.
inline QByteArray randomLetters(int n)
{
    QRandomGenerator random(36);
    QByteArray out(n, 'a');
    for (char &c : out)
        c = char('a' + random.bounded(26));
    return out;
}

inline const QByteArray &sharedHead()
{
    // Opens the shared-string table up to inside its first text; callers write that text and
    // everything after it.
    static const QByteArray head = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)";
    return head;
}

inline ZipParts withPlainSheet()
{
    ZipParts parts = oneSheetFrame();
    // A1 names shared text 0, so a shared-string part must be added for the sheet to read.
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                  sheetHead() + R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)" + sheetTail()});
    return parts;
}

inline bool twentyHugeSheets(const QString &path)
{
    QList<XlsSheet> sheets;
    for (int i = 0; i < 20; ++i)
        sheets.append({QByteArray("List") + QByteArray::number(i + 1), 65536, 256, {{65535, 255}}, {}, {}});
    return writeXls(path, sheets);
}

// Letters, one in every 64 drawn at random and the rest "x": packs some
// forty to one, under the bound on the packing ratio.
inline QByteArray sparseLetters(int n)
{
    QRandomGenerator random(45);
    QByteArray out(n, 'x');
    // Positions 0, 64, 128 and so on get a letter: 250,000 characters get 3,907 of them.
    for (int i = 0; i < n; i += 64)
        out[i] = char('a' + random.bounded(26));
    return out;
}

// A workbook part of 2,000 sheets, each named in 250,000 characters: 500 MB.
inline bool longSheetNames(const QString &path)
{
    ZipParts parts = oneSheetFrame();
    // The frame's own workbook part is dropped so that only the repeated one below is in the zip.
    parts.removeIf([](const auto &p) { return p.first == QLatin1String("xl/workbook.xml"); });
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead() + sheetTail()});
    // The <sheet> element, name of 250,000 letters included, is repeated 2,000 times between the
    // workbook head and its closing tags, some 500 MB.
    return writeZip(path, parts,
                    {{QStringLiteral("xl/workbook.xml"),
                      R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)",
                      "<sheet name=\"" + sparseLetters(250000) + "\" sheetId=\"1\" r:id=\"rId1\"/>", 2000,
                      "</sheets></workbook>"}});
}

// A sheet of 494 MB of empty cells, 16,000 to a row, a blank after one in
// eight so that they do not pack past the ratio; tail follows them.
inline bool emptyCells(const QString &path, const QByteArray &tail)
{
    QRandomGenerator random(45);
    QByteArray row = "<row>";
    for (int i = 0; i < 16000; ++i)
        row += random.bounded(8) == 0 ? "<c/> " : "<c/>";
    row += "</row>";
    return writeZip(path, oneSheetFrame(),
                    {{QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead(), row, 494000000 / row.size(),
                      tail + sheetTail()}});
}

// A styles part of 3,000,000 custom number formats.
inline bool manyNumberFormats(const QString &path)
{
    QRandomGenerator random(45);
    QByteArray formats;
    // Ids are drawn from 164 to 99,999; the 1,000 formats are repeated 3,000 times to make the
    // 3,000,000 the count attribute declares.
    for (int i = 0; i < 1000; ++i)
        formats += R"(<numFmt numFmtId=")" + QByteArray::number(random.bounded(164, 100000)) + R"(" formatCode="0.00"/>)";
    ZipParts parts = oneSheetFrame();
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                  sheetHead() + R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDW1</t></is></c></row>)" + sheetTail()});
    return writeZip(path, parts,
                    {{QStringLiteral("xl/styles.xml"),
                      R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="3000000">)",
                      formats, 3000, "</numFmts></styleSheet>"}});
}

// Some 494 MB of the given empty elements, each followed by up to seven
// blanks drawn at random so that they do not pack past the ratio, between
// head and tail:
// each part the reader reads, filled so.
inline RepeatedPart scatteredElements(const QString &part, const QByteArray &head, const QByteArray &element,
                                      const QByteArray &tail)
{
    QRandomGenerator random(51);
    QByteArray chunk;
    // The chunk grows to at least 64,000 bytes, each element followed by 0 to 7 spaces; the count
    // fills 494,000,000 bytes, so a chunk of 64,010 bytes is repeated 7,717 times.
    while (chunk.size() < 64000)
        chunk += element + QByteArray(random.bounded(8), ' ');
    return {part, head, chunk, 494000000 / chunk.size(), tail};
}

// The one-sheet book with part replaced by that many elements.
inline bool withScatteredPart(const QString &path, const RepeatedPart &part)
{
    ZipParts parts = withPlainSheet();
    // One shared text so that A1's reference to text 0 resolves in books whose hostile part is
    // another one.
    parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedHead() + "x</t></si></sst>"});
    // Whatever part has the hostile part's name is dropped, so the zip holds only the repeated one
    // under that name.
    parts.removeIf([&](const auto &p) { return p.first == part.name; });
    return writeZip(path, parts, {part});
}

inline const QByteArray &workbookHead()
{
    // Declares the one sheet Лист1 and leaves <workbook> open for the caller's elements and
    // closing tag.
    static const QByteArray head =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets>)";
    return head;
}

} // namespace detail

inline QList<HostileBook> hostileBooks()
{
    using detail::madeToFill;
    // Numbers in the expected texts are written as the Russian locale groups them.
    const QLocale ru(QLocale::Russian);
    const QString sheet = QStringLiteral("лист \"Лист1\"");
    const QString shared = QStringLiteral("таблица строк книги");
    // A text longer than Excel keeps is said to be so, and no more: other
    // sound writers write such texts.
    const QString oneText = QStringLiteral("Книга Excel не прочитана: %1 содержит текст длиннее %2 знаков, а в ячейке Excel их не бывает больше.")
                                .arg(u"%1", ru.toString(32767));
    // 32 << 20 is 33,554,432 characters.
    const QString allText = QStringLiteral("%1 содержит больше %2 знаков текста").arg(u"%1", ru.toString(32 << 20));
    const QString xlsGrid = madeToFill(QStringLiteral("листы книги вместе занимают больше %1 ячеек (самый большой — %2 строк на 256 столбцов)")
                                           .arg(ru.toString(5000000), ru.toString(65536)));
    // The path of the file stands where the message names it.
    const QString damagedXls = QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.");
    // The sheet's element count bound, 10,000,000, for both books of empty cells.
    const QString tooManyElements = madeToFill(sheet + QStringLiteral(" содержит больше %1 элементов, пустых вместе с заполненными")
                                                           .arg(ru.toString(10000000)));
    // Builds the element-count refusal for a named part with its own bound.
    const auto elements = [&ru](const QString &what, qint64 bound) {
        return madeToFill(QStringLiteral("%1 содержит больше %2 элементов, пустых вместе с заполненными").arg(what, ru.toString(bound)));
    };
    // Entries whose file is .xls but whose suffix is .xlsx must draw the same refusal as the .xls,
    // so the reader is tested on the content rather than the name.
    return {
        {"attributes", "title row of 100,000 attributes", ".xlsx",
         [](const QString &path) {
             QByteArray row = "<row r=\"1\"";
             // 100,000 attributes a0 to a99999 on one row, far past the 64 allowed.
             for (int i = 0; i < 100000; ++i)
                 row += " a" + QByteArray::number(i) + "=\"1\"";
             row += R"(><c r="A1" t="inlineStr"><is><t>IDW1</t></is></c></row>)";
             ZipParts parts = oneSheetFrame();
             parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead() + row + sheetTail()});
             return writeZip(path, parts);
         },
         madeToFill(sheet + QStringLiteral(" содержит элемент, у которого больше 64 атрибутов"))},
        {"depth", "2.7 million elements nested", ".xlsx",
         [](const QString &path) {
             QByteArray open;
             for (int i = 0; i < 1000; ++i)
                 open += "<a>";
             // The 1,000 opened elements are repeated 2,700 times and never closed: 2,700,000
             // levels deep against a bound of 128.
             return writeZip(path, oneSheetFrame(), {{QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead(), open, 2700, sheetTail()}});
         },
         madeToFill(sheet + QStringLiteral(" содержит элементы, вложенные глубже 128 уровней"))},
        {"long-shared-texts", "128 shared texts of 3.9 million characters", ".xlsx",
         [](const QString &path) {
             // Each of the 128 texts holds 3,900,000 characters, far past the 32,767 allowed in
             // one text.
             return writeZip(path, detail::withPlainSheet(),
                             {{QStringLiteral("xl/sharedStrings.xml"), detail::sharedHead(),
                               QByteArray(3900000, 'x') + "</t></si><si><t>", 128, "</t></si></sst>"}});
         },
         oneText.arg(shared)},
        {"shared-total", "1,100 shared texts of 32,000 characters", ".xlsx",
         [](const QString &path) {
             // 1,100 × 32,000 = 35,200,000 characters, over the 33,554,432 allowed in all, while
             // each text stays under 32,767.
             return writeZip(path, detail::withPlainSheet(),
                             {{QStringLiteral("xl/sharedStrings.xml"), detail::sharedHead(),
                               detail::randomLetters(32000) + "</t></si><si><t>", 1100, "</t></si></sst>"}});
         },
         madeToFill(allText.arg(shared))},
        {"long-attribute", "attribute of 400 MiB", ".xlsx",
         [](const QString &path) {
             // A ">" now and then, as a value may hold it.
             return writeZip(path, oneSheetFrame(),
                             {{QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead() + "<row r=\"1\" spans=\"",
                               QByteArray(65535, 'x') + '>', 6400, "\"/>" + sheetTail()}});
         },
         madeToFill(sheet + QStringLiteral(" содержит атрибут длиннее 256 КБ"))},
        {"long-cell-text", "cell text of 40,000 characters", ".xlsx",
         [](const QString &path) {
             // 40,000 characters in a single inline cell, past 32,767.
             ZipParts parts = oneSheetFrame();
             parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                           sheetHead() + R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + QByteArray(40000, 'x')
                               + "</t></is></c></row>" + sheetTail()});
             return writeZip(path, parts);
         },
         oneText.arg(sheet)},
        {"sheet-texts", "1,100 cell texts of 32,000 characters", ".xlsx",
         [](const QString &path) {
             // The same 35,200,000 characters as the shared-total book, here as inline texts in
             // one row.
             return writeZip(path, oneSheetFrame(),
                             {{QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead() + "<row r=\"1\">",
                               "<c t=\"inlineStr\"><is><t>" + detail::randomLetters(32000) + "</t></is></c>", 1100,
                               "</row>" + sheetTail()}});
         },
         madeToFill(allText.arg(sheet))},
        {"xls-grids", "20 .xls sheets each declaring IV65536", ".xls", detail::twentyHugeSheets, xlsGrid},
        {"xls-grids-named-xlsx", "the same .xls named .xlsx", ".xlsx", detail::twentyHugeSheets, xlsGrid},
        {"xls-fat-loop", "8 KB .xls whose 109 FAT sectors all name sector 0", ".xls",
         [](const QString &path) { return writeLoopedCompoundFile(path, 109, false); }, damagedXls},
        {"xls-fat-loop-named-xlsx", "the same .xls named .xlsx", ".xlsx",
         [](const QString &path) { return writeLoopedCompoundFile(path, 109, false); }, damagedXls},
        {"xls-difat-loop", "8 KB .xls whose DIFAT chain names itself, 3,000 FAT sectors", ".xls",
         [](const QString &path) { return writeLoopedCompoundFile(path, 3000, true); }, damagedXls},
        {"xls-difat-loop-named-xlsx", "the same .xls named .xlsx", ".xlsx",
         [](const QString &path) { return writeLoopedCompoundFile(path, 3000, true); }, damagedXls},
        {"sheet-names", "2,000 sheet names of 250,000 characters", ".xlsx", detail::longSheetNames,
         QStringLiteral("Книга Excel не прочитана: описание листов книги содержит имя листа длиннее 31 знака, а в Excel их не бывает больше.")},
        {"empty-cells-comment", "494 MB of empty cells ending in a comment", ".xlsx",
         [](const QString &path) { return detail::emptyCells(path, "<!-- end -->"); }, tooManyElements},
        {"empty-cells", "494 MB of empty cells", ".xlsx", [](const QString &path) { return detail::emptyCells(path, {}); },
         tooManyElements},
        {"number-formats", "3,000,000 custom number formats", ".xlsx", detail::manyNumberFormats,
         QStringLiteral("Книга Excel не прочитана: таблица форматов книги содержит больше %1 форматов чисел.").arg(ru.toString(65536))},
        {"styles-elements", "styles part of 494 MB of fonts, each bold, italic, underlined", ".xlsx",
         [](const QString &path) {
             // Each font has three empty children; the styles part's bound is 1,000,000 elements.
             return detail::withScatteredPart(
                 path, detail::scatteredElements(QStringLiteral("xl/styles.xml"),
                                                 R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts>)",
                                                 "<font><b/><i/><u/></font>", "</fonts></styleSheet>"));
         },
         elements(QStringLiteral("таблица форматов книги"), 1000000)},
        {"workbook-elements", "workbook part of 494 MB of defined names after its sheets", ".xlsx",
         [](const QString &path) {
             // The sheet list comes first and stays readable; the defined names after it run
             // against a bound of 100,000.
             return detail::withScatteredPart(
                 path, detail::scatteredElements(QStringLiteral("xl/workbook.xml"), detail::workbookHead() + "<definedNames>",
                                                 R"(<definedName name="a"/>)", "</definedNames></workbook>"));
         },
         elements(QStringLiteral("описание листов книги"), 100000)},
        {"shared-elements", "shared-string table of 494 MB of empty rich texts", ".xlsx",
         [](const QString &path) {
             // The head's first item is closed after its text x, so the empty rich texts that
             // follow are extra items; bound 10,000,000.
             return detail::withScatteredPart(
                 path, detail::scatteredElements(QStringLiteral("xl/sharedStrings.xml"), detail::sharedHead() + "x</t></si>",
                                                 "<si><r><rPr><b/><i/></rPr><t/></r></si>", "</sst>"));
         },
         elements(QStringLiteral("таблица строк книги"), 10000000)},
        {"relationships-elements", "workbook relationships of 494 MB of empty relations", ".xlsx",
         [](const QString &path) {
             // rId1 stays first so the sheet still resolves; the empty relations after it run
             // against a bound of 100,000.
             return detail::withScatteredPart(
                 path, detail::scatteredElements(
                           QStringLiteral("xl/_rels/workbook.xml.rels"),
                           R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)",
                           "<Relationship/>", "</Relationships>"));
         },
         elements(QStringLiteral("список частей книги"), 100000)},
    };
}

// Workbooks of cells out of reading order: each reads whole, every cell in
// its place, in the time its cells in reading order take.
struct OrderBook
{
    const char *key;
    const char *shape;
    const char *suffix;
    std::function<bool(const QString &path)> write;
    int rows = 0;    // one row: columns 0 to cells - 1, each holding its column
    int columns = 0; // one column: rows 0 to cells - 1, each holding its row (1-based)
};

// Each entry gives how many rows and columns the read sheet must hold: one row of 65,535 cells, or
// one column of 200,000.
inline QList<OrderBook> outOfOrderBooks()
{
    constexpr int columns = 65535;
    constexpr int rows = 200000;
    return {
        {"row-right-to-left", "65,535 cells of one .xls row in the order 0, n-1, ..., 1", ".xls",
         [](const QString &path) {
             XlsSheet sheet{"Reg", 1, columns, {}, {}, {}};
             // Cell 0 is stored first, then the rest from the last column down: 0, 65534, ..., 1.
             sheet.numbers.append({0, 0});
             for (int c = columns - 1; c >= 1; --c)
                 sheet.numbers.append({0, quint16(c)});
             for (const auto &[row, column] : std::as_const(sheet.numbers))
                 sheet.values.append(column);
             return writeXls(path, {sheet});
         },
         1, columns},
        {"rows-bottom-up", "200,000 .xlsx rows in the order 1, N, N-1, ..., 2", ".xlsx",
         [](const QString &path) {
             QByteArray xml = sheetHead();
             // Reserving ahead only spares regrowth; the array grows past it if the rows are
             // longer.
             xml.reserve(rows * 48);
             const auto row = [&xml](int r) {
                 const QByteArray n = QByteArray::number(r);
                 // Row r's one cell A holds r, so a cell read into the wrong row shows it.
                 xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
             };
             // Row 1 first, then 200,000 down to 2.
             row(1);
             for (int r = rows; r >= 2; --r)
                 row(r);
             ZipParts parts = oneSheetFrame();
             parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), xml + sheetTail()});
             return writeZip(path, parts);
         },
         rows, 1},
    };
}

} // namespace qvtest
