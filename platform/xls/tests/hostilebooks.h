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

struct HostileBook
{
    const char *key;   // file name without extension
    const char *shape; // what it is, for a bench line
    const char *suffix; // ".xlsx" or ".xls"
    std::function<bool(const QString &path)> write;
    QString refusal; // errorText() of open() or of sheet("Лист1")
};

namespace detail {

inline QString madeToFill(const QString &detail)
{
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
    static const QByteArray head = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)";
    return head;
}

inline ZipParts withPlainSheet()
{
    ZipParts parts = oneSheetFrame();
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                  sheetHead() + R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)" + sheetTail()});
    return parts;
}

inline bool twentyHugeSheets(const QString &path)
{
    QList<XlsSheet> sheets;
    for (int i = 0; i < 20; ++i)
        sheets.append({QByteArray("List") + QByteArray::number(i + 1), 65536, 256, {{65535, 255}}});
    return writeXls(path, sheets);
}

} // namespace detail

inline QList<HostileBook> hostileBooks()
{
    using detail::madeToFill;
    const QLocale ru(QLocale::Russian);
    const QString sheet = QStringLiteral("лист \"Лист1\"");
    const QString shared = QStringLiteral("таблица строк книги");
    const QString oneText =
        QStringLiteral("%1 содержит текст длиннее %2 знаков, а в ячейке Excel их не бывает больше").arg(u"%1", ru.toString(32767));
    const QString allText = QStringLiteral("%1 содержит больше %2 знаков текста").arg(u"%1", ru.toString(32 << 20));
    const QString xlsGrid = madeToFill(QStringLiteral("листы книги вместе занимают больше %1 ячеек (самый большой — %2 строк на 256 столбцов)")
                                           .arg(ru.toString(5000000), ru.toString(65536)));
    return {
        {"attributes", "title row of 100,000 attributes", ".xlsx",
         [](const QString &path) {
             QByteArray row = "<row r=\"1\"";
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
             return writeZip(path, oneSheetFrame(), {{QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead(), open, 2700, sheetTail()}});
         },
         madeToFill(sheet + QStringLiteral(" содержит элементы, вложенные глубже 128 уровней"))},
        {"long-shared-texts", "128 shared texts of 3.9 million characters", ".xlsx",
         [](const QString &path) {
             return writeZip(path, detail::withPlainSheet(),
                             {{QStringLiteral("xl/sharedStrings.xml"), detail::sharedHead(),
                               QByteArray(3900000, 'x') + "</t></si><si><t>", 128, "</t></si></sst>"}});
         },
         madeToFill(oneText.arg(shared))},
        {"shared-total", "1,100 shared texts of 32,000 characters", ".xlsx",
         [](const QString &path) {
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
             ZipParts parts = oneSheetFrame();
             parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                           sheetHead() + R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + QByteArray(40000, 'x')
                               + "</t></is></c></row>" + sheetTail()});
             return writeZip(path, parts);
         },
         madeToFill(oneText.arg(sheet))},
        {"sheet-texts", "1,100 cell texts of 32,000 characters", ".xlsx",
         [](const QString &path) {
             return writeZip(path, oneSheetFrame(),
                             {{QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead() + "<row r=\"1\">",
                               "<c t=\"inlineStr\"><is><t>" + detail::randomLetters(32000) + "</t></is></c>", 1100,
                               "</row>" + sheetTail()}});
         },
         madeToFill(allText.arg(sheet))},
        {"xls-grids", "20 .xls sheets each declaring IV65536", ".xls", detail::twentyHugeSheets, xlsGrid},
        {"xls-grids-named-xlsx", "the same .xls named .xlsx", ".xlsx", detail::twentyHugeSheets, xlsGrid},
    };
}

} // namespace qvtest
