/*
 * Turns a prepared report, made of pages of texts, images and lines placed in millimetres, into
 * several export formats. These are PDF, HTML, RTF, one JPEG per page, an Excel workbook,
 * SpreadsheetML XML and plain text, plus a PDF attachment in a private cache folder for mail. Each
 * public export first rejects a report without pages through noPages. It then either builds the
 * bytes in memory (htmlText, rtfText, xmlSpreadsheet, plainText) and hands them to writeFile, or
 * paints through renderPage (PDF, JPEG). The two spreadsheet exports share sheetCells, which maps
 * text positions onto a row and column grid, and cellValue, which turns a number field's printed
 * text back into a number. Output goes through QSaveFile, or is removed on failure, so a failed
 * export leaves nothing half-written.
 */
#include "qv/reportexport.h"
#include "qv/xlsxwriter.h"

#include <QFile>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace qv::report {

namespace {

// The file appears whole or not at all (an older one stays as it was).
bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    // QSaveFile writes to a temporary file, and only commit() puts it at path. A short write, with
    // fewer bytes than data.size(), counts as failure.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Returns true when the report has no pages, which tells the caller to stop; false means go on.
// Each export calls it first, and that is what lets paintPdf read pages.front().
bool noPages(const PreparedReport &report, QString *error)
{
    if (!report.pages.empty())
        return false;
    if (error)
        *error = QStringLiteral("Отчет не содержит страниц");
    return true;
}

// Escapes first and only then turns newlines into <br>, so the inserted tags are not escaped
// themselves.
QString htmlEscape(const QString &s)
{
    QString out = s.toHtmlEscaped();
    out.replace('\n', QLatin1String("<br>"));
    return out;
}

} // namespace

namespace {

// Writes the pages through a PDF writer already aimed at its file.
bool paintPdf(const PreparedReport &report, QPdfWriter &pdf, std::vector<DrawnText> *drawn)
{
    // 300 dots per inch. The dpm below is the same figure per millimetre (300 / 25.4 ≈ 11.81), the
    // scale that renderPage draws millimetre coordinates with.
    pdf.setResolution(300);
    pdf.setTitle(report.name);
    // Each page keeps its own size in millimetres. ExactMatch keeps the size as given instead of
    // snapping it to a nearby standard size.
    const auto pageOf = [](const PreparedPage &p) {
        return QPageSize(p.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    // The first page's size is set before painter.begin, and each later page's size before
    // newPage, because a page gets the size in force when it starts.
    pdf.setPageSize(pageOf(report.pages.front()));
    // Zero margins make the painter's origin the corner of the sheet, so form coordinates map
    // straight onto the paper.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    const double dpm = 300.0 / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            pdf.setPageSize(pageOf(report.pages[i]));
            pdf.newPage();
        }
        // drawn is passed on as given, possibly nullptr, together with the page index.
        renderPage(painter, report.pages[i], dpm, drawn, int(i));
    }
    painter.end();
    return true;
}

} // namespace

// Needs at least one page. On any failure *error gets only the path, without a reason.
bool exportPdf(const PreparedReport &report, const QString &path, QString *error, std::vector<DrawnText> *drawn)
{
    if (noPages(report, error))
        return false;
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QPdfWriter pdf(&file);
        ok = paintPdf(report, pdf, drawn);
    }
    // The writer finishes the file when it goes; the file is put in place after that.
    if (!ok || file.size() == 0 || !file.commit()) {
        // cancelWriting drops the temporary file, so an older file at path stays. An empty result
        // is treated as a failure too.
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1").arg(path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- e-mail attachments

QString attachmentFolder()
{
    // Only composes the path. The folder is created and checked by openPrivateFolder when an
    // attachment is written.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("qvhost/attachments"));
}

namespace {

// How long an attachment is kept for the mail program to read it.
constexpr qint64 kAttachmentDays = 2;

QString attachmentError(const QString &what, const QString &path)
{
    return QStringLiteral("Не удалось подготовить вложение для письма: %1 (%2)").arg(what, QDir::toNativeSeparators(path));
}

// The folder, made when missing (0700, its missing parents too) and opened
// without following a link; it must be the user's own and is kept closed to
// others. -1 with *error otherwise.
int openPrivateFolder(const QString &folder, QString *error)
{
    // Encoded once for the POSIX calls below. cleanPath drops a trailing slash and doubled
    // separators.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    if (!QDir().exists(folder)) {
        // Parents are made as the user's own, closed to others as well.
        const QFileInfo info(folder);
        QDir().mkpath(info.absolutePath());
        // EEXIST is tolerated because the folder may appear between the exists check and mkdir;
        // the open below still checks what it is.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = attachmentError(QStringLiteral("папка не создана"), folder);
            return -1;
        }
    }
    // O_NOFOLLOW refuses a link as the last component, and O_DIRECTORY refuses anything that is
    // not a folder. The checks below run on this descriptor, so they look at the same object that
    // later calls use.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    // The owner must be the effective user ID of this process.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = attachmentError(QStringLiteral("папка не принадлежит пользователю или является ссылкой"), folder);
        return -1;
    }
    // A folder that others can reach is tightened to 0700, and it is rejected only if that change
    // fails. Bits outside 0777 are not looked at.
    if ((st.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        if (error)
            *error = attachmentError(QStringLiteral("папка открыта другим пользователям"), folder);
        return -1;
    }
    // The caller owns the descriptor and must close it.
    return fd;
}

// The report's name as a file name the recipient can read: characters that a
// file name cannot hold (on any desktop) become "_".
QString attachmentBase(const QString &reportName)
{
    // Example: " Поручение 12/1 " becomes "Поручение 12_1". Control characters are replaced as
    // well.
    QString base;
    for (const QChar c : reportName.trimmed())
        base += (c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c)) ? QChar(u'_') : c;
    // Cut to 100 characters and trimmed again, since the cut can leave a trailing space.
    base = base.left(100).trimmed();
    // Leading dots are dropped so the file is not hidden and cannot be "." or "..". "..a" becomes
    // "a", and a name left empty falls back to "report".
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    return base.isEmpty() ? QStringLiteral("report") : base;
}

// Attachments older than the mail program needs are removed.
void removeOldAttachments(int dirFd)
{
    // closedir closes the descriptor that fdopendir was given, so a duplicate is handed over and
    // dirFd stays open for the caller. A failed dup makes fdopendir fail, and the sweep is
    // skipped.
    DIR *d = ::fdopendir(::dup(dirFd));
    if (!d)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent *e = ::readdir(d)) {
        struct stat st {};
        // Names beginning with a dot, "." and ".." among them, are passed over.
        // AT_SYMLINK_NOFOLLOW stats a link itself, not its target.
        if (e->d_name[0] == '.' || ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Only regular files and links are removed, never subfolders, and age is judged by
        // modification time. unlinkat with flag 0 removes the link, not what it points at.
        if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && now - st.st_mtime > kAttachmentDays * 24 * 3600)
            ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(d);
}

} // namespace

// Returns the new file's full path, or an empty string with *error set. Old attachments are swept
// out of the folder first.
QString writeAttachment(const PreparedReport &report, const QString &folder, QString *error)
{
    if (noPages(report, error))
        return QString();
    const int dirFd = openPrivateFolder(folder, error);
    if (dirFd < 0)
        return QString();
    removeOldAttachments(dirFd);
    const QString base = attachmentBase(report.name);
    // A new file each time: "name.pdf", "name (2).pdf", ... An existing name, or a
    // link planted at it, is never opened.
    int fd = -1;
    QString name;
    // EEXIST moves on to the next number, and any other error ends the search at once. For
    // "report" the tries run from "report.pdf" through "report (2).pdf" up to "report (1000).pdf".
    for (int n = 1; n <= 1000 && fd < 0; ++n) {
        name = n == 1 ? base + QStringLiteral(".pdf") : QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        fd = ::openat(dirFd, QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    ::close(dirFd);
    // Built from folder for the caller and for removal on failure. When every try failed, it names
    // the last name tried.
    const QString path = QDir(folder).filePath(name);
    if (fd < 0) {
        if (error)
            *error = attachmentError(QStringLiteral("файл не создан"), path);
        return QString();
    }
    ::fchmod(fd, 0600); // whatever the umask left
    QFile file;
    // AutoCloseHandle hands the descriptor to QFile, so file.close() below closes it.
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (ok) {
        QPdfWriter pdf(&file);
        ok = paintPdf(report, pdf, nullptr);
    }
    file.close();
    // The size is read after close so that everything written is counted. An empty file counts as
    // failure and is removed.
    if (!ok || QFileInfo(path).size() == 0) {
        QFile::remove(path);
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1").arg(path);
        return QString();
    }
    return path;
}

QByteArray htmlText(const PreparedReport &report)
{
    // Page divs are relative and each text is an absolutely placed, clipped box, so the form's
    // millimetre coordinates map straight onto the page. Each box has 0.5 mm padding on the left
    // and right.
    QString h = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                               "<style>body{background:#888}.page{position:relative;background:#fff;margin:8mm auto;}"
                               ".t{position:absolute;overflow:hidden;box-sizing:border-box;padding:0 0.5mm}</style>"
                               "</head><body>\n")
                    .arg(htmlEscape(report.name));
    for (const PreparedPage &p : report.pages) {
        h += QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n")
                 .arg(p.size.width())
                 .arg(p.size.height());
        for (const PreparedText &t : p.texts) {
            // The installed metric-compatible face after the form's own, for browsers without it.
            const QString installed = printFamily(t.font.family());
            const QString families = QLatin1Char('\'') + t.font.family() + QLatin1Char('\'')
                                     + (installed.isEmpty() ? QString() : QStringLiteral(",'%1'").arg(installed));
            // Positions are printed with two decimals, and the font size stays in points as in the
            // form.
            QString style = QStringLiteral("left:%1mm;top:%2mm;width:%3mm;height:%4mm;font-family:%5;font-size:%6pt;")
                                .arg(t.rect.x(), 0, 'f', 2)
                                .arg(t.rect.y(), 0, 'f', 2)
                                .arg(t.rect.width(), 0, 'f', 2)
                                .arg(t.rect.height(), 0, 'f', 2)
                                .arg(families)
                                .arg(t.font.pointSizeF());
            if (t.font.bold())
                style += QLatin1String("font-weight:bold;");
            if (t.font.italic())
                style += QLatin1String("font-style:italic;");
            // AlignRight is tested before AlignHCenter, so a value holding both is right-aligned.
            // Otherwise the text stays left-aligned.
            if (t.align & Qt::AlignRight)
                style += QLatin1String("text-align:right;");
            else if (t.align & Qt::AlignHCenter)
                style += QLatin1String("text-align:center;");
            if (!t.wordWrap)
                style += QLatin1String("white-space:nowrap;");
            // Every drawn side of the frame uses the same width in millimetres.
            const QString border = QStringLiteral("%1mm solid #000;").arg(t.frame.width);
            if (t.frame.left)
                style += QLatin1String("border-left:") + border;
            if (t.frame.top)
                style += QLatin1String("border-top:") + border;
            if (t.frame.right)
                style += QLatin1String("border-right:") + border;
            if (t.frame.bottom)
                style += QLatin1String("border-bottom:") + border;
            h += QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n").arg(style, htmlEscape(t.text));
        }
        for (const PreparedImage &i : p.images) {
            // Each image is embedded as a PNG data URL. max-width and max-height let it shrink
            // into its box with its proportions kept.
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            i.image.save(&buf, "PNG");
            h += QStringLiteral("<img style=\"position:absolute;left:%1mm;top:%2mm;max-width:%3mm;max-height:%4mm\" "
                                "src=\"data:image/png;base64,%5\">\n")
                     .arg(i.rect.x(), 0, 'f', 2)
                     .arg(i.rect.y(), 0, 'f', 2)
                     .arg(i.rect.width(), 0, 'f', 2)
                     .arg(i.rect.height(), 0, 'f', 2)
                     .arg(QString::fromLatin1(png.toBase64()));
        }
        for (const PreparedLine &l : p.lines) {
            // Lines of the forms are horizontal or vertical.
            const QRectF r = QRectF(l.from, l.to).normalized();
            h += QStringLiteral("<div style=\"position:absolute;left:%1mm;top:%2mm;width:%3mm;height:%4mm;"
                                "background:#000\"></div>\n")
                     .arg(r.x(), 0, 'f', 2)
                     .arg(r.y(), 0, 'f', 2)
                     .arg(std::max(r.width(), l.width), 0, 'f', 2)
                     .arg(std::max(r.height(), l.width), 0, 'f', 2);
        }
        h += QLatin1String("</div>\n");
    }
    h += QLatin1String("</body></html>\n");
    // UTF-8, to match the meta charset in the head.
    return h.toUtf8();
}

bool exportHtml(const PreparedReport &report, const QString &path, QString *error)
{
    if (noPages(report, error))
        return false;
    return writeFile(path, htmlText(report), error);
}

namespace {

QByteArray rtfEscape(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(u);
        } else if (c == '\n') {
            out += "\\line ";
        } else if (u < 128) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// 1440 twips per inch, so 210 mm gives 210 × 1440 / 25.4 = 11905.5, rounded to 11906.
int twips(double mm) { return int(std::lround(mm * 1440.0 / 25.4)); }

} // namespace

QByteArray rtfText(const PreparedReport &report)
{
    // Declares code page 1251 and a single font, Arial, as f0 for all text.
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    if (!report.pages.empty()) {
        // Paper size and orientation come from the first page only, and pages of other sizes share
        // them.
        const QSizeF s = report.pages.front().size;
        r += "\\paperw" + QByteArray::number(twips(s.width())) + "\\paperh" + QByteArray::number(twips(s.height()))
            + "\\margl0\\margr0\\margt0\\margb0";
        if (s.width() > s.height())
            r += "\\landscape";
        r += '\n';
    }
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &p = report.pages[i];
        // Each text is a frame positioned on its page.
        for (const PreparedText &t : p.texts) {
            // An empty text without a frame draws nothing and is skipped. An empty framed text is
            // kept for its borders.
            if (t.text.isEmpty() && !t.frame.any())
                continue;
            // \pvpg and \phpg place the frame relative to the page. The minus before the \absh
            // value makes the height exact rather than a minimum.
            r += "\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(t.rect.x())) + "\\posy"
                + QByteArray::number(twips(t.rect.y())) + "\\absw" + QByteArray::number(twips(t.rect.width()))
                + "\\absh-" + QByteArray::number(twips(t.rect.height()));
            if (t.frame.left)
                r += "\\brdrl\\brdrs";
            if (t.frame.top)
                r += "\\brdrt\\brdrs";
            if (t.frame.right)
                r += "\\brdrr\\brdrs";
            if (t.frame.bottom)
                r += "\\brdrb\\brdrs";
            r += (t.align & Qt::AlignRight) ? "\\qr" : (t.align & Qt::AlignHCenter) ? "\\qc" : "\\ql";
            // \fs counts half points, so 10.5 pt becomes 21.
            r += "\\fs" + QByteArray::number(int(std::lround(t.font.pointSizeF() * 2)));
            // Bold and italic are set or cleared on every paragraph, so one text's style never
            // carries into the next. The space after \i or \i0 ends the control word before the
            // text.
            r += t.font.bold() ? "\\b" : "\\b0";
            r += t.font.italic() ? "\\i " : "\\i0 ";
            r += rtfEscape(t.text) + "\\par\n";
        }
        for (const PreparedImage &img : p.images) {
            if (img.image.isNull())
                continue;
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.image.save(&buf, "PNG");
            // The goal size is the image scaled into its box with its aspect ratio kept: a 400 ×
            // 200 image in a 50 × 50 mm box gets 50 × 25 mm. The PNG bytes follow as hex.
            const QSizeF fit = QSizeF(img.image.size()).scaled(img.rect.size(), Qt::KeepAspectRatio);
            r += "\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(img.rect.x())) + "\\posy"
                + QByteArray::number(twips(img.rect.y())) + "{\\pict\\pngblip\\picwgoal"
                + QByteArray::number(twips(fit.width())) + "\\pichgoal" + QByteArray::number(twips(fit.height())) + ' '
                + png.toHex() + "}\\par\n";
        }
        // A page break goes between pages, never after the last one.
        if (i + 1 < report.pages.size())
            r += "\\pard\\page\n";
    }
    r += "}\n";
    return r;
}

bool exportRtf(const PreparedReport &report, const QString &path, QString *error)
{
    if (noPages(report, error))
        return false;
    return writeFile(path, rtfText(report), error);
}

// Writes one JPEG per page, the first at path and the rest beside it. Only on full success are the
// names appended to *written.
bool exportJpeg(const PreparedReport &report, const QString &path, int dpi, QStringList *written, QString *error)
{
    if (noPages(report, error))
        return false;
    const QFileInfo fi(path);
    const double dpm = dpi / 25.4;
    QStringList files;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &p = report.pages[i];
        // Pixel size from millimetres: an A4 width of 210 mm at 150 dpi is 210 × 150 / 25.4 ≈ 1240
        // pixels.
        QImage img(int(std::lround(p.size.width() * dpm)), int(std::lround(p.size.height() * dpm)), QImage::Format_RGB32);
        // The resolution is stored in the image as dots per metre: 150 dpi gives 150 / 0.0254 ≈
        // 5906.
        img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        // A new QImage's pixels are not initialised, so the page is filled with white before
        // painting.
        img.fill(Qt::white);
        {
            // The painter is scoped so that it ends before the image is saved.
            QPainter painter(&img);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            renderPage(painter, p, dpm);
        }
        // Later pages take the base name plus their number, so "out.jpeg" yields "out_2.jpeg" and
        // "out_3.jpeg". Those pages get ".jpg" when path has no suffix, while page one keeps path
        // as given.
        const QString file = i == 0 ? path
                                    : fi.dir().filePath(QStringLiteral("%1_%2.%3")
                                                            .arg(fi.completeBaseName())
                                                            .arg(i + 1)
                                                            .arg(fi.suffix().isEmpty() ? QStringLiteral("jpg") : fi.suffix()));
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || !img.save(&out, "JPEG", 90) || !out.commit()) {
            // No export in part: the pages written so far go too.
            for (const QString &done : std::as_const(files))
                QFile::remove(done);
            if (error)
                *error = QStringLiteral("Не удалось записать файл %1").arg(file);
            return false;
        }
        files << file;
    }
    if (written)
        *written << files;
    return true;
}

// Accepts an optional minus and a whole part, then optionally decimalPoint and digits. The whole
// part is digits grouped in threes by single spaces ("1 234 567"), ungrouped digits without a
// leading zero, or "0".
std::optional<double> cellNumber(const QString &text, QChar decimalPoint)
{
    // QString::toDouble alone would take "52E3", "1e5", "nan" and "inf" too.
    static const QRegularExpression grouped(QStringLiteral("^-?(?:[1-9]\\d{0,2}(?: \\d{3})+|[1-9]\\d*|0)$"));
    // Only the first decimalPoint splits the text. A second one lands in the fraction and fails
    // the digit check.
    const int point = int(text.indexOf(decimalPoint));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // A format without '0' before its point prints 0.5 as ".5".
    const bool bare = !fraction.isEmpty() && (whole.isEmpty() || whole == QLatin1String("-"));
    // A trailing point with nothing after it ("12,") is rejected, and so is a leading zero such as
    // "0102".
    if ((!bare && !grouped.match(whole).hasMatch()) || (point >= 0 && fraction.isEmpty()))
        return std::nullopt;
    for (const QChar c : fraction)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    QString plain = whole;
    plain.remove(u' ');
    // At most 15 digits in all, the minus not counted, which keeps the value within a double's
    // exact decimal digits. "1 234,5" has five digits and passes.
    if (plain.size() - (plain.startsWith(u'-') ? 1 : 0) + fraction.size() > 15)
        return std::nullopt;
    if (!fraction.isEmpty())
        plain += u'.' + fraction;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number cell whose text fails cellNumber is written as text by both spreadsheet exports.
std::optional<double> cellValue(const SheetCell &cell, QChar decimalPoint)
{
    // A number field as the form prints it ("1 234,5") becomes a number again;
    // a text field stays a text, digits or not ("52011122", "0102290500").
    return cell.number ? cellNumber(cell.text, decimalPoint) : std::nullopt;
}

// Returns cells ordered by row and then column, with at most one entry per grid position.
std::vector<SheetCell> sheetCells(const PreparedReport &report)
{
    // Columns: the distinct left edges (to a millimetre) of every text that holds something.
    std::set<long> lefts;
    for (const PreparedPage &p : report.pages)
        for (const PreparedText &t : p.texts)
            if (!t.text.trimmed().isEmpty())
                lefts.insert(std::lround(t.rect.x()));
    std::map<long, int> columnOf;
    int c = 0;
    for (long l : lefts)
        columnOf[l] = c++;

    std::vector<SheetCell> cells;
    int rowBase = 0;
    for (const PreparedPage &p : report.pages) {
        std::set<long> tops;
        for (const PreparedText &t : p.texts)
            if (!t.text.trimmed().isEmpty())
                tops.insert(std::lround(t.rect.y() * 2)); // half millimetres
        std::map<long, int> rowOf;
        int r = 0;
        for (long t : tops)
            rowOf[t] = rowBase + r++;
        std::vector<SheetCell> page;
        for (const PreparedText &t : p.texts) {
            if (t.text.trimmed().isEmpty())
                continue;
            // Whitespace-only texts are skipped here just as they were when the sets were built,
            // so every lookup finds an existing key.
            page.push_back({rowOf[std::lround(t.rect.y() * 2)], columnOf[std::lround(t.rect.x())], t.text, t.number});
        }
        // The sort is stable, so texts of one cell keep the form's order, which is the order they
        // are joined in.
        std::stable_sort(page.begin(), page.end(),
                         [](const SheetCell &a, const SheetCell &b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });
        // Two texts that land in one cell share it.
        for (const SheetCell &cell : page) {
            if (!cells.empty() && cells.back().row == cell.row && cells.back().column == cell.column) {
                cells.back().text += ' ' + cell.text;
                // Joined texts are no longer one number, so the merged cell is written as text.
                cells.back().number = false;
            } else
                cells.push_back(cell);
        }
        // A page without texts adds no rows.
        rowBase += r;
    }
    return cells;
}

bool exportExcel(const PreparedReport &report, const QString &path, QString *error)
{
    if (noPages(report, error))
        return false;
    xls::Writer w;
    // The writer makes the report's name a sheet name ("Поручение 12/1" holds a
    // character no sheet name may) and leaves no file when the export fails.
    if (!w.open(path, report.name)) {
        if (error)
            *error = w.errorText();
        return false;
    }
    // One format, top vertical alignment, is used for every cell, and its index is passed with
    // each write.
    const int wrap = w.format([] {
        xls::CellFormat f;
        f.vAlign = xls::VAlign::Top;
        return f;
    }());
    for (const SheetCell &cell : sheetCells(report)) {
        const std::optional<double> number = cellValue(cell, report.decimalPoint);
        const bool ok = number ? w.writeNumber(cell.row, cell.column, *number, wrap)
                               : w.writeText(cell.row, cell.column, cell.text, wrap);
        // The first failed write ends the export with the writer's message.
        if (!ok) {
            if (error)
                *error = w.errorText();
            return false;
        }
    }
    if (!w.close()) {
        if (error)
            *error = w.errorText();
        return false;
    }
    return true;
}

// Formats offered for reports, in the order returned. Jpeg appears only here.
std::vector<ExportFormat> reportExportFormats()
{
    return {ExportFormat::Pdf, ExportFormat::Excel, ExportFormat::Rtf, ExportFormat::Html, ExportFormat::Jpeg,
            ExportFormat::Mail};
}

// Formats offered for documents, in the order returned. Text and Xml appear only here.
std::vector<ExportFormat> documentExportFormats()
{
    return {ExportFormat::Text, ExportFormat::Html, ExportFormat::Excel, ExportFormat::Xml,
            ExportFormat::Rtf,  ExportFormat::Pdf,  ExportFormat::Mail};
}


// Builds a SpreadsheetML (Excel 2003 XML) workbook with a single worksheet holding the cells from
// sheetCells.
QByteArray xmlSpreadsheet(const PreparedReport &report)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    w.writeNamespace(ns, QStringLiteral("ss"));
    // The namespace is declared both with the ss prefix, for the ss: attributes, and as the
    // default for the elements.
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, QStringLiteral("Workbook"));
    w.writeStartElement(ns, QStringLiteral("Worksheet"));
    QString name = report.name.left(31);
    name.replace(QRegularExpression(QStringLiteral("[\\\\/?*\\[\\]:]")), QStringLiteral("_"));
    w.writeAttribute(QStringLiteral("ss:Name"), name.isEmpty() ? QStringLiteral("Лист1") : name);
    w.writeStartElement(ns, QStringLiteral("Table"));
    // A Row element is opened whenever the row number changes, which relies on sheetCells sorting
    // by row. The 1-based ss:Index values keep empty rows and columns in between.
    int row = -1;
    for (const SheetCell &cell : sheetCells(report)) {
        if (cell.row != row) {
            if (row >= 0)
                w.writeEndElement(); // Row
            w.writeStartElement(ns, QStringLiteral("Row"));
            w.writeAttribute(QStringLiteral("ss:Index"), QString::number(cell.row + 1));
            row = cell.row;
        }
        w.writeStartElement(ns, QStringLiteral("Cell"));
        w.writeAttribute(QStringLiteral("ss:Index"), QString::number(cell.column + 1));
        w.writeStartElement(ns, QStringLiteral("Data"));
        if (const std::optional<double> number = cellValue(cell, report.decimalPoint)) {
            w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("Number"));
            // 15 significant digits, matching cellNumber's limit, so 1234.5 is written as
            // "1234.5".
            w.writeCharacters(QString::number(*number, 'g', 15));
        } else {
            w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("String"));
            w.writeCharacters(cell.text);
        }
        w.writeEndElement(); // Data
        w.writeEndElement(); // Cell
    }
    // Closes the last row. A report without texts gives an empty Table.
    if (row >= 0)
        w.writeEndElement(); // Row
    w.writeEndElement(); // Table
    w.writeEndElement(); // Worksheet
    w.writeEndElement(); // Workbook
    w.writeEndDocument();
    return out;
}

bool exportXml(const PreparedReport &report, const QString &path, QString *error)
{
    if (noPages(report, error))
        return false;
    return writeFile(path, xmlSpreadsheet(report), error);
}

// Lays texts out as monospaced lines, one output line per half-millimetre row, with a form feed
// between pages.
QByteArray plainText(const PreparedReport &report)
{
    // Two millimetres a character column; a text never runs into the next one.
    constexpr double kColumnMm = 2.0;
    QString out;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\f');
        std::vector<const PreparedText *> texts;
        for (const PreparedText &t : report.pages[i].texts)
            if (!t.text.trimmed().isEmpty())
                texts.push_back(&t);
        // Sorted by row and then by left edge. The sort is stable, so texts at equal positions
        // keep the form's order.
        std::stable_sort(texts.begin(), texts.end(), [](const PreparedText *a, const PreparedText *b) {
            const long ya = std::lround(a->rect.y() * 2), yb = std::lround(b->rect.y() * 2);
            return ya != yb ? ya < yb : a->rect.x() < b->rect.x();
        });
        QString line;
        // The minimum long marks that no row is open yet.
        long lineY = std::numeric_limits<long>::min();
        for (const PreparedText *t : texts) {
            const long y = std::lround(t->rect.y() * 2); // half millimetres
            if (y != lineY) {
                if (lineY != std::numeric_limits<long>::min())
                    out += line.trimmed().isEmpty() ? QString() : QString(line).remove(QRegularExpression(QStringLiteral("\\s+$"))) + QLatin1Char('\n');
                line.clear();
                lineY = y;
            }
            // x = 25 mm gives 12.5, which lround takes away from zero to 13, so a shorter line is
            // padded with spaces to length 13 before the text.
            const int column = int(std::lround(t->rect.x() / kColumnMm));
            if (line.size() < column)
                line += QString(column - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            QString text = t->text;
            // Breaks inside a text become spaces so the text stays on its row. "\r\n" is replaced
            // first so it gives one space, not two.
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            line += text;
        }
        // Flushes the page's last row after the loop.
        if (!line.trimmed().isEmpty())
            out += QString(line).remove(QRegularExpression(QStringLiteral("\\s+$"))) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool exportText(const PreparedReport &report, const QString &path, QString *error)
{
    if (noPages(report, error))
        return false;
    return writeFile(path, plainText(report), error);
}

// --subject is added only for a non-empty subject, and --attach with the file always follows.
QStringList mailArguments(const QString &subject, const QString &file)
{
    QStringList args;
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    args << QStringLiteral("--attach") << file;
    return args;
}

} // namespace qv::report
