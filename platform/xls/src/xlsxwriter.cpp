/*
 * Writes one worksheet of an .xlsx workbook through libxlsxwriter into a temporary file beside the
 * target, which close() renames over the target only when every step succeeded. open() creates
 * that file and a workbook with one sheet, whose name validSheetName() makes acceptable; format()
 * turns a CellFormat into a library format and returns a handle the write calls take; the write
 * calls put cells into the sheet. Impl keeps the first error: after it every write refuses, and
 * close() reports failure and removes the temporary file. open() must come first; the destructor
 * closes a workbook still open.
 */
#include "qv/xlsxwriter.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qv::xls {

namespace {

// Border::None, and any value the switch does not name, gives no border.
uint8_t lxwBorder(Border b)
{
    switch (b) {
    case Border::Thin: return LXW_BORDER_THIN;
    case Border::Dashed: return LXW_BORDER_DASHED;
    case Border::None: break;
    }
    return LXW_BORDER_NONE;
}

// At most room UTF-16 units of name; when the cut would split a surrogate pair the high half is
// dropped too, so a room of 31 whose 31st unit is a high surrogate yields 30 units.
QString shortened(const QString &name, int room)
{
    QString out = name.left(room);
    // A character outside the basic plane is two UTF-16 units: never half of one.
    if (out.size() == room && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

} // namespace

QString validSheetName(const QString &name, const QStringList &taken)
{
    QString base;
    base.reserve(name.size());
    for (const QChar c : name)
        base += QStringView(u"[]:*?/\\").contains(c) || c.category() == QChar::Other_Control ? QChar(u'_') : c;
    base = base.trimmed();
    while (base.startsWith(u'\''))
        base.remove(0, 1);
    while (base.endsWith(u'\''))
        base.chop(1);
    // Trimmed again, since spaces may have stood inside the apostrophes just removed.
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Лист1");
    const auto used = [&taken](const QString &candidate) {
        if (candidate.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
            return true;
        for (const QString &t : taken)
            if (t.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Trimmed after the cut as well, which can leave a space at the end.
    QString candidate = shortened(base, kMaxSheetName).trimmed();
    for (int n = 2; used(candidate); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        candidate = shortened(base, kMaxSheetName - int(suffix.size())).trimmed() + suffix;
    }
    return candidate;
}

// State shared by all Writer calls; error holds only the first failure, and once it is set,
// usable() stops every later write.
struct Writer::Impl
{
    lxw_workbook *book = nullptr;
    QString path;                        // where the workbook goes when it is closed
    // The QTemporaryFile removes its file when reset, unless close() has renamed it and switched
    // that off.
    std::unique_ptr<QTemporaryFile> own; // where it is written until then
    lxw_worksheet *sheet = nullptr;
    // formats[i] and lxwFormats[i] belong together and answer to handle i + 1; close() clears
    // both, so handles do not outlive a workbook.
    std::vector<CellFormat> formats;     // handle - 1
    std::vector<lxw_format *> lxwFormats;
    QString error;

    // True for LXW_NO_ERROR; any other status is recorded with the library's own text unless an
    // earlier error is already kept.
    bool fail(lxw_error err)
    {
        if (err == LXW_NO_ERROR)
            return true;
        if (error.isEmpty())
            error = QStringLiteral("Ошибка записи книги Excel: %1").arg(QString::fromUtf8(lxw_strerror(err)));
        return false;
    }
    bool usable()
    {
        if (sheet)
            return error.isEmpty();
        if (error.isEmpty())
            error = QStringLiteral("Книга Excel не открыта для записи");
        return false;
    }
    // Handle 0 or one past the list gives nullptr, which the library takes as its default format.
    lxw_format *fmt(int handle) const
    {
        return handle > 0 && handle <= int(lxwFormats.size()) ? lxwFormats[handle - 1] : nullptr;
    }
    // The message counts row and column from 1, as a user sees them.
    bool cellInRange(int row, int column)
    {
        if (row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns)
            return true;
        if (error.isEmpty())
            error = QStringLiteral("Ячейка за пределами листа Excel (строка %1, колонка %2)").arg(row + 1).arg(column + 1);
        return false;
    }
};

Writer::Writer() : d(std::make_unique<Impl>()) {}

Writer::~Writer()
{
    if (d->book)
        close();
}

// A workbook still open is closed first; its error, if any, is then cleared along with the
// formats.
bool Writer::open(const QString &path, const QString &sheetName)
{
    if (d->book)
        close();
    d->error.clear();
    d->formats.clear();
    d->lxwFormats.clear();
    // Written beside its place, so that a failure leaves no file and no
    // half-written one over an older file of that name.
    const QFileInfo target(path);
    d->own = std::make_unique<QTemporaryFile>(target.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!d->own->open()) {
        d->error = QStringLiteral("Не удалось создать книгу Excel в файле %1: %2").arg(path, d->own->errorString());
        d->own.reset();
        return false;
    }
    // Only the name is kept: the library opens the file itself, and the QTemporaryFile still
    // removes it unless close() puts it in place.
    d->own->close();
    d->path = path;
    const QByteArray file = QFile::encodeName(d->own->fileName());
    d->book = workbook_new(file.constData());
    if (!d->book) {
        d->error = QStringLiteral("Не удалось создать книгу Excel в файле %1").arg(path);
        d->own.reset();
        return false;
    }
    const QByteArray name = validSheetName(sheetName).toUtf8();
    // An empty sheetName passes nullptr, so the library picks the sheet's name itself.
    d->sheet = workbook_add_worksheet(d->book, sheetName.isEmpty() ? nullptr : name.constData());
    if (!d->sheet) {
        d->error = QStringLiteral("Не удалось добавить лист в книгу Excel");
        // close() sees the error, so nothing is renamed and the temporary file goes.
        close();
        return false;
    }
    return true;
}

bool Writer::isOpen() const { return d->sheet != nullptr; }

// An equal CellFormat gets back its earlier handle, found by a linear search, so repeated calls
// add no library formats; without a workbook it returns 0, the default format.
int Writer::format(const CellFormat &f)
{
    if (!d->book)
        return 0;
    for (size_t i = 0; i < d->formats.size(); ++i)
        if (d->formats[i] == f)
            return int(i) + 1;
    lxw_format *x = workbook_add_format(d->book);
    if (f.numberFormat == u"@")
        format_set_num_format_index(x, 49); // Excel's own text format, not a custom copy of it
    else if (!f.numberFormat.isEmpty())
        format_set_num_format(x, f.numberFormat.toUtf8().constData());
    if (!f.fontName.isEmpty())
        format_set_font_name(x, f.fontName.toUtf8().constData());
    if (f.fontSize > 0)
        format_set_font_size(x, f.fontSize);
    switch (f.hAlign) {
    case HAlign::Left: format_set_align(x, LXW_ALIGN_LEFT); break;
    case HAlign::Center: format_set_align(x, LXW_ALIGN_CENTER); break;
    case HAlign::Right: format_set_align(x, LXW_ALIGN_RIGHT); break;
    case HAlign::General: break;
    }
    switch (f.vAlign) {
    case VAlign::Top: format_set_align(x, LXW_ALIGN_VERTICAL_TOP); break;
    case VAlign::Center: format_set_align(x, LXW_ALIGN_VERTICAL_CENTER); break;
    case VAlign::Bottom: break;
    }
    if (f.wrap)
        format_set_text_wrap(x);
    if (f.left != Border::None)
        format_set_left(x, lxwBorder(f.left));
    if (f.top != Border::None)
        format_set_top(x, lxwBorder(f.top));
    if (f.right != Border::None)
        format_set_right(x, lxwBorder(f.right));
    if (f.bottom != Border::None)
        format_set_bottom(x, lxwBorder(f.bottom));
    d->formats.push_back(f);
    d->lxwFormats.push_back(x);
    // The new format's index plus one.
    return int(d->formats.size());
}

bool Writer::writeText(int row, int column, const QString &text, int format)
{
    if (!d->usable() || !d->cellInRange(row, column))
        return false;
    // Empty text becomes a blank cell, which still carries the format.
    if (text.isEmpty())
        return d->fail(worksheet_write_blank(d->sheet, row, column, d->fmt(format)));
    const QByteArray utf8 = text.toUtf8();
    return d->fail(worksheet_write_string(d->sheet, row, column, utf8.constData(), d->fmt(format)));
}

bool Writer::writeNumber(int row, int column, double value, int format)
{
    if (!d->usable() || !d->cellInRange(row, column))
        return false;
    // libxlsxwriter would write "nan" or "inf" as the cell's value: a workbook
    // that no spreadsheet program opens.
    if (!std::isfinite(value)) {
        d->error = QStringLiteral("Ошибка записи книги Excel: значение в строке %1, колонке %2 не является числом")
                       .arg(row + 1)
                       .arg(column + 1);
        return false;
    }
    return d->fail(worksheet_write_number(d->sheet, row, column, value, d->fmt(format)));
}

bool Writer::writeBool(int row, int column, bool value, int format)
{
    if (!d->usable() || !d->cellInRange(row, column))
        return false;
    return d->fail(worksheet_write_boolean(d->sheet, row, column, value ? 1 : 0, d->fmt(format)));
}

// A date invalid or outside the years 1900 to 9999 is written as text "dd.MM.yyyy", or as a blank
// cell when invalid, its time dropped. Milliseconds go into fractional seconds: 12:30:15.250 gives
// 15.25 seconds.
bool Writer::writeDateTime(int row, int column, const QDateTime &value, int format)
{
    if (!d->usable() || !d->cellInRange(row, column))
        return false;
    const QDate date = value.date();
    const QTime time = value.time();
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return writeText(row, column, date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString(), format);
    lxw_datetime dt{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                    time.second() + time.msec() / 1000.0};
    return d->fail(worksheet_write_datetime(d->sheet, row, column, &dt, d->fmt(format)));
}

bool Writer::writeDate(int row, int column, const QDate &value, int format)
{
    // Midnight in UTC, which exists on every date, unlike local midnight on a day a clock change
    // skips.
    return writeDateTime(row, column, QDateTime(value, QTime(0, 0), Qt::UTC), format);
}

bool Writer::writeTime(int row, int column, const QTime &value, int format)
{
    if (!d->usable() || !d->cellInRange(row, column))
        return false;
    // A time alone is the fraction of a day.
    const double fraction = value.isValid() ? value.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return d->fail(worksheet_write_number(d->sheet, row, column, fraction, d->fmt(format)));
}

bool Writer::writeBlank(int row, int column, int format)
{
    if (!d->usable() || !d->cellInRange(row, column))
        return false;
    return d->fail(worksheet_write_blank(d->sheet, row, column, d->fmt(format)));
}

bool Writer::mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text, int format)
{
    if (!d->usable() || !d->cellInRange(firstRow, firstColumn) || !d->cellInRange(lastRow, lastColumn))
        return false;
    // A range of one cell is no merge, only that cell's text.
    if (firstRow == lastRow && firstColumn == lastColumn)
        return writeText(firstRow, firstColumn, text, format);
    const QByteArray utf8 = text.toUtf8();
    return d->fail(worksheet_merge_range(d->sheet, firstRow, firstColumn, lastRow, lastColumn,
                                         utf8.constData(), d->fmt(format)));
}

bool Writer::setColumn(int column, double width, int format)
{
    // Row 0 is there only so the column is checked.
    if (!d->usable() || !d->cellInRange(0, column))
        return false;
    return d->fail(worksheet_set_column(d->sheet, column, column, width, d->fmt(format)));
}

bool Writer::close()
{
    // A second call reports the error of the first again.
    if (!d->book)
        return d->error.isEmpty();
    // An error before closing still fails the call, though the workbook is closed so the library
    // frees it.
    const bool failed = !d->error.isEmpty();
    const lxw_error err = workbook_close(d->book);
    d->book = nullptr;
    d->sheet = nullptr;
    d->lxwFormats.clear();
    d->formats.clear();
    d->fail(err);
    if (d->error.isEmpty()) {
        // rename() puts the whole file in place at once, over an older one.
        QFile::setPermissions(d->own->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (::rename(QFile::encodeName(d->own->fileName()).constData(), QFile::encodeName(d->path).constData()) != 0)
            d->error = QStringLiteral("Не удалось записать книгу Excel в файл %1: %2")
                           .arg(d->path, QString::fromLocal8Bit(std::strerror(errno)));
        else
            d->own->setAutoRemove(false);
    }
    d->own.reset(); // a workbook not put in place goes
    return !failed && d->error.isEmpty();
}

QString Writer::errorText() const { return d->error; }

} // namespace qv::xls
