// The prepared pages written to files and shown in the preview.
#include "qv/reportexport.h"
#include "qv/reportpreview.h"
#include "layoutcheck.h"
#include "qvUiPrompter.h"
#include "qv/xlsreader.h"
#include "qv/xlsxwriter.h"
#include "xlsxreadback.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QFileInfo>
#include <QMenu>
#include <QXmlStreamReader>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace qv::report;

namespace {

PreparedReport twoPages()
{
    PreparedReport r;
    r.name = "Баланс";
    for (int p = 0; p < 2; ++p) {
        PreparedPage page;
        page.size = QSizeF(210, 297);
        QFont bold;
        bold.setBold(true);
        page.texts.push_back({QRectF(10, 10, 100, 6), QStringLiteral("Лист %1 {x}").arg(p + 1), bold,
                              Qt::AlignLeft | Qt::AlignTop, true, Frame()});
        page.texts.push_back({QRectF(10, 20, 40, 6), "Итого:", QFont(), Qt::AlignLeft, true, Frame::all()});
        page.texts.push_back({QRectF(60, 20, 40, 6), "1 234.5", QFont(), Qt::AlignRight, true, Frame::all(), true});
        page.texts.push_back({QRectF(60, 30, 40, 6), "", QFont(), Qt::AlignRight, true, Frame()});
        page.lines.push_back({QPointF(10, 40), QPointF(200, 40), 0.3});
        r.pages.push_back(page);
    }
    return r;
}

class QuietPrompter : public qv::UiPrompter
{
public:
    QStringList errors;
    QStringList infos;
    int runs = 0;
    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &text) override { infos << text; }
    int exec(QDialog &) override
    {
        ++runs;
        return QDialog::Rejected;
    }
    bool openFile(const QString &, std::function<void()>) override { return true; }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReportExport, SheetCellsRowsByLineColumnsByLeftEdge)
{
    const std::vector<SheetCell> cells = sheetCells(twoPages());
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].row, 0);
    EXPECT_EQ(cells[0].column, 0);
    EXPECT_EQ(cells[1].row, 1);
    EXPECT_EQ(cells[2].column, 1);
    EXPECT_EQ(cells[2].text, "1 234.5");
    EXPECT_EQ(cells[3].row, 2); // the second page goes on below the first
    EXPECT_EQ(cells[3].text, "Лист 2 {x}");
}

TEST(ReportExport, EveryFormatWritesItsFile)
{
    QTemporaryDir dir;
    QString error;
    const PreparedReport r = twoPages();

    ASSERT_TRUE(exportPdf(r, dir.filePath("a.pdf"), &error)) << error.toStdString();
    EXPECT_TRUE(readAll(dir.filePath("a.pdf")).startsWith("%PDF"));

    ASSERT_TRUE(exportHtml(r, dir.filePath("a.html"), &error));
    const QString html = QString::fromUtf8(readAll(dir.filePath("a.html")));
    EXPECT_EQ(html.count("class=\"page\""), 2);
    EXPECT_TRUE(html.contains("font-weight:bold"));
    EXPECT_TRUE(html.contains(">Итого:<"));
    QFont arial("Arial");
    arial.setPointSizeF(9);
    PreparedReport named = r;
    named.pages[0].texts[0].font = arial;
    EXPECT_TRUE(QString::fromUtf8(htmlText(named)).contains("font-family:'Arial','Liberation Sans';font-size:9pt"));

    ASSERT_TRUE(exportRtf(r, dir.filePath("a.rtf"), &error));
    const QByteArray rtf = readAll(dir.filePath("a.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_EQ(rtf.count("\\page\n"), 1);
    EXPECT_TRUE(rtf.contains("\\u1048?")); // И
    EXPECT_TRUE(rtf.contains("\\{x\\}"));

    QStringList jpegs;
    ASSERT_TRUE(exportJpeg(r, dir.filePath("a.jpg"), 50, &jpegs, &error));
    ASSERT_EQ(jpegs.size(), 2);
    EXPECT_TRUE(jpegs[1].endsWith("a_2.jpg"));
    const QImage img(jpegs[0]);
    EXPECT_EQ(img.width(), qRound(210 * 50 / 25.4));

    ASSERT_TRUE(exportExcel(r, dir.filePath("a.xlsx"), &error)) << error.toStdString();
    EXPECT_TRUE(readAll(dir.filePath("a.xlsx")).startsWith("PK"));

    ASSERT_TRUE(exportText(r, dir.filePath("a.txt"), &error)) << error.toStdString();
    const QString text = QString::fromUtf8(readAll(dir.filePath("a.txt")));
    const QStringList pages = text.split('\f');
    ASSERT_EQ(pages.size(), 2);
    // The texts at their columns (2 mm a character), one line per row of texts.
    EXPECT_EQ(pages[0], QStringLiteral("     Лист 1 {x}\n     Итого:                   1 234.5\n"));

    ASSERT_TRUE(exportXml(r, dir.filePath("a.xml"), &error)) << error.toStdString();
    QXmlStreamReader xml(readAll(dir.filePath("a.xml")));
    QStringList cells;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Data")) {
            const QString type = xml.attributes().value("urn:schemas-microsoft-com:office:spreadsheet", "Type").toString();
            cells << type + ":" + xml.readElementText();
        }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(cells, QStringList({"String:Лист 1 {x}", "String:Итого:", "Number:1234.5", "String:Лист 2 {x}",
                                  "String:Итого:", "Number:1234.5"}));
}

TEST(ReportExport, FailuresAreReportedInRussian)
{
    QString error;
    EXPECT_FALSE(exportHtml(PreparedReport(), "/tmp/x.html", &error));
    EXPECT_EQ(error, "Отчет не содержит страниц");
    EXPECT_FALSE(exportRtf(twoPages(), "/nonexistent-dir/x.rtf", &error));
    EXPECT_TRUE(error.startsWith("Не удалось записать файл"));
}

// "Таблица Excel" from the preview for documents named with what a sheet name
// may not hold: the workbook opens with its sheet named validly and every cell
// as the pages print it; a failed export leaves no file.
TEST(ReportExport, ExcelFromThePreviewForEveryDocumentName)
{
    QTemporaryDir dir;
    const QString forty = QStringLiteral("Коносамент 1234567890-ABCDEFGHIJKLMNOPQR");
    ASSERT_EQ(forty.size(), 40);
    const QStringList names = {QStringLiteral("Поручение 12/1"), QStringLiteral("Коносамент 13/1"),
                               QStringLiteral("Поручение [12]"), QStringLiteral("Поручение 12:1"),
                               QStringLiteral("Поручение 12*"),  QStringLiteral("Поручение 12?"),
                               QStringLiteral("Поручение 12\\1"), forty,
                               QStringLiteral("Поручение 12/1 от 14.12.2026 [копия]: ВАГОНЫ*?")};
    int n = 0;
    for (const QString &name : names) {
        PreparedReport r = twoPages();
        r.name = name;
        QuietPrompter prompter;
        ReportPreview w(r, nullptr, &prompter, documentExportFormats());
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++n));
        ASSERT_TRUE(w.exportTo(ExportFormat::Excel, path)) << name.toStdString();
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(u' ').toStdString();

        qv::xls::Reader book;
        ASSERT_TRUE(book.open(path)) << name.toStdString() << ": " << book.errorText().toStdString();
        const QStringList sheets = book.sheetNames();
        ASSERT_EQ(sheets.size(), 1) << name.toStdString();
        const QString sheetName = sheets[0];
        EXPECT_EQ(sheetName, qv::xls::validSheetName(name));
        EXPECT_LE(sheetName.size(), 31) << sheetName.toStdString();
        EXPECT_FALSE(sheetName.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")))) << sheetName.toStdString();
        EXPECT_TRUE(name.startsWith(sheetName.left(9))) << sheetName.toStdString();

        qv::xls::Sheet sheet;
        ASSERT_TRUE(book.sheet(sheetName, &sheet)) << book.errorText().toStdString();
        const std::vector<SheetCell> cells = sheetCells(r);
        EXPECT_EQ(sheet.storedCellCount(), int(cells.size()));
        for (const SheetCell &c : cells) {
            const qv::xls::Cell &got = sheet.cell(c.row, c.column);
            if (got.type == qv::xls::CellType::Number)
                EXPECT_EQ(QString::number(got.number, 'g', 15), QString(c.text).remove(u' ')) << c.text.toStdString();
            else
                EXPECT_EQ(got.text, c.text) << c.row << "," << c.column;
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size()); // nothing else left

    // A text no cell holds fails the export: no file where none was, an older one kept.
    PreparedReport tooLong = twoPages();
    tooLong.pages[0].texts[0].text = QString(40000, u'я');
    QuietPrompter prompter;
    ReportPreview w(tooLong, nullptr, &prompter);
    const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
    EXPECT_FALSE(w.exportTo(ExportFormat::Excel, fresh));
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_FALSE(QFile::exists(fresh));
    const QString older = dir.filePath(QStringLiteral("book1.xlsx"));
    const QByteArray before = readAll(older);
    EXPECT_FALSE(w.exportTo(ExportFormat::Excel, older));
    EXPECT_EQ(readAll(older), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size());
}

// Every writer puts its file in place whole: a failure leaves none behind.
TEST(ReportExport, AFailedExportLeavesNoFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such"));
    QString error;
    EXPECT_FALSE(exportPdf(twoPages(), missing + QStringLiteral("/a.pdf"), &error));
    EXPECT_FALSE(exportText(twoPages(), missing + QStringLiteral("/a.txt"), &error));
    EXPECT_FALSE(exportExcel(twoPages(), missing + QStringLiteral("/a.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    // JPEG pages: the second cannot be written (a folder holds its name), so the first goes too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("p_2.jpg")));
    QStringList written;
    EXPECT_FALSE(exportJpeg(twoPages(), dir.filePath(QStringLiteral("p.jpg")), 30, &written, &error));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ReportExport, MailAttachesTheFileThroughTheDesktop)
{
    // Each value one argument: a subject or a path with blanks or quotes stays whole.
    EXPECT_EQ(mailArguments("Баланс по ДТ", "/tmp/Баланс \"1\".pdf"),
              QStringList({"--subject", "Баланс по ДТ", "--attach", "/tmp/Баланс \"1\".pdf"}));
    EXPECT_EQ(mailArguments(QString(), "/tmp/a.pdf"), QStringList({"--attach", "/tmp/a.pdf"}));
}

namespace {

// A folder that is the whole PATH, holding fake programs (shell scripts that
// use nothing from PATH); the PATH before it comes back at the end.
class FakePrograms
{
public:
    FakePrograms() : m_path(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(m_dir.path())); }
    ~FakePrograms() { qputenv("PATH", m_path); }
    FakePrograms(const FakePrograms &) = delete;
    FakePrograms &operator=(const FakePrograms &) = delete;

    // name runs body (nothing: no such program); returns its path.
    QString put(const QString &name, const char *body)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        if (body) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("#!/bin/sh\n") + body + '\n');
            f.close();
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
        return path;
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// Each launcher's ways to end: a fake that writes its arguments to "seen",
// one per line, and marks its end in "ended" before it exits.
struct LauncherEnd
{
    const char *name;
    const char *body; // nullptr: the program is missing
    bool starts;
    bool fails;
};
const LauncherEnd kLauncherEnds[] = {
    {"missing", nullptr, false, true},
    {"no program for it: exit 3 after a second", "/bin/sleep 1; : > \"${0%/*}/ended\"; exit 3", true, true},
    {"exit 3 at once", ": > \"${0%/*}/ended\"; exit 3", true, true},
    {"killed", ": > \"${0%/*}/ended\"; kill -9 $$", true, true},
    {"a program takes the file",
     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/seen\"; : > \"${0%/*}/ended\"",
     true, false},
};

bool waitForFile(const QString &path)
{
    return QTest::qWaitFor([&path] { return QFileInfo::exists(path); }, 10000);
}

QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(readAll(path)).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Every launcher of an outside program (the desktop's opener of the grid's
// workbook, the mail program's launcher) runs without a wait, gets each value
// as one argument, and is watched to its end: a failure after it started is
// reported, a success is not.
TEST(OutsidePrograms, EveryLauncherIsWatchedToItsEnd)
{
    const QString attachment = "/tmp/Поручение П-101 \"1\".pdf";
    qv::UiPrompter prompter;
    const struct
    {
        const char *name;
        const char *program;
        std::function<bool(std::function<void()>)> start;
        QStringList arguments;
    } launchers[] = {
        {"desktop opener", "xdg-open",
         [&attachment, &prompter](std::function<void()> failed) {
             return prompter.openFile(attachment, std::move(failed));
         },
         {attachment}},
        {"mail program", "xdg-email",
         [&attachment](std::function<void()> failed) {
             return openMailWithAttachment("Поручение П-101", attachment, std::move(failed));
         },
         mailArguments("Поручение П-101", attachment)},
    };
    for (const auto &l : launchers)
        for (const LauncherEnd &e : kLauncherEnds) {
            const std::string at = std::string(l.name) + ", " + e.name;
            FakePrograms fakes;
            fakes.put(l.program, e.body);
            int failures = 0;
            EXPECT_EQ(l.start([&failures] { ++failures; }), e.starts) << at;
            EXPECT_EQ(failures, 0) << at << ": reported before its end";
            if (!e.starts)
                continue;
            ASSERT_TRUE(waitForFile(fakes.file("ended"))) << at;
            if (e.fails) {
                EXPECT_TRUE(QTest::qWaitFor([&failures] { return failures > 0; }, 10000)) << at;
            } else {
                QTest::qWait(300);
            }
            EXPECT_EQ(failures, e.fails ? 1 : 0) << at;
            if (!e.fails) {
                EXPECT_EQ(linesOf(fakes.file("seen")), l.arguments) << at;
            }
        }
}

// The desktop opener's report waits for the prompter that asked: a prompter
// gone by the opener's end hears nothing, and nothing breaks.
TEST(OutsidePrograms, AFailureAfterThePrompterIsGoneIsNotReported)
{
    FakePrograms fakes;
    const QString opener = fakes.put("opener", kLauncherEnds[2].body);
    int told = 0;
    {
        qv::UiPrompter prompter;
        prompter.setDesktopOpener(opener);
        EXPECT_TRUE(prompter.openFile("/tmp/book.xlsx", [&told] { ++told; }));
    }
    ASSERT_TRUE(waitForFile(fakes.file("ended")));
    QTest::qWait(300);
    EXPECT_EQ(told, 0);
}

namespace {

// Records what the preview tells into a list that outlives it.
class TellingPrompter : public QuietPrompter
{
public:
    explicit TellingPrompter(QStringList *told) : m_told(told) {}
    void information(QWidget *, const QString &text) override { *m_told << text; }

private:
    QStringList *m_told;
};

} // namespace

// "Отправить по e-mail" with xdg-email as it ends on a desktop: the preview
// answers at once and stays usable; when no mail program takes the message
// the clerk is told where the attachment is, and the file is still there.
TEST(ReportPreviewWindow, MailSaysWhereTheFileIsWhenNoMailProgramTakesIt)
{
    for (const LauncherEnd &e : kLauncherEnds) {
        const std::string at = e.name;
        QTemporaryDir dir;
        FakePrograms fakes;
        fakes.put("xdg-email", e.body);
        QStringList told;
        TellingPrompter prompter(&told);
        ReportPreview w(twoPages(), nullptr, &prompter);
        w.mailFolder = dir.filePath("mail");
        w.show();
        ASSERT_TRUE(w.sendByMail()) << at;
        const QString attachment = QDir(w.mailFolder).filePath("Баланс.pdf");
        EXPECT_TRUE(readAll(attachment).startsWith("%PDF")) << at;
        EXPECT_TRUE(prompter.errors.isEmpty()) << at;
        const QString message =
            "Почтовая программа не ответила. Файл для отправки сохранен: " + QDir::toNativeSeparators(attachment);
        if (!e.starts) {
            // Nothing started: said at once.
            EXPECT_EQ(told, QStringList({message})) << at;
            continue;
        }
        // Not waited for: the window answers while the mail program runs.
        EXPECT_TRUE(told.isEmpty()) << at;
        QTest::mouseClick(w.btNext, Qt::LeftButton);
        EXPECT_EQ(w.currentPage(), 1) << at;
        EXPECT_EQ(w.lbPage->text(), "Лист 2 из 2") << at;
        ASSERT_TRUE(waitForFile(fakes.file("ended"))) << at;
        if (e.fails) {
            EXPECT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }, 10000)) << at;
            EXPECT_EQ(told, QStringList({message})) << at;
        } else {
            QTest::qWait(300);
            EXPECT_TRUE(told.isEmpty()) << at;
            EXPECT_EQ(linesOf(fakes.file("seen")), mailArguments("Баланс", attachment)) << at;
        }
        // Still there for the clerk to attach by hand.
        EXPECT_TRUE(readAll(attachment).startsWith("%PDF")) << at;
    }
}

// The mail program fails after the clerk closed the preview: still told,
// the window gone (the message has no parent); a prompter gone hears nothing.
TEST(ReportPreviewWindow, MailFailureAfterThePreviewIsClosedIsStillTold)
{
    for (const bool prompterGoes : {false, true}) {
        QTemporaryDir dir;
        FakePrograms fakes;
        fakes.put("xdg-email", kLauncherEnds[1].body);
        QStringList told;
        auto prompter = std::make_unique<TellingPrompter>(&told);
        {
            ReportPreview w(twoPages(), nullptr, prompter.get());
            w.mailFolder = dir.filePath("mail");
            ASSERT_TRUE(w.sendByMail());
        }
        if (prompterGoes)
            prompter.reset();
        ASSERT_TRUE(waitForFile(fakes.file("ended")));
        if (prompterGoes) {
            QTest::qWait(300);
            EXPECT_TRUE(told.isEmpty());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }, 10000));
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(QDir(dir.filePath("mail")).filePath("Баланс.pdf"))) << told[0].toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(QDir(dir.filePath("mail")).filePath("Баланс.pdf")));
    }
}

namespace {

QFile::Permissions ownerOnly(QFile::Permissions p)
{
    return p & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup);
}

} // namespace

TEST(ReportAttachment, PrivateUniquePerDocumentAndNeverThroughALink)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("cache/qvhost/attachments");
    PreparedReport act = twoPages();
    act.name = "Акт приема-передачи контейнера №1201";
    QString error;

    // Two items of one act: two files, each kept for its own message.
    const QString first = writeAttachment(act, folder, &error);
    const QString second = writeAttachment(act, folder, &error);
    ASSERT_FALSE(first.isEmpty()) << error.toStdString();
    ASSERT_FALSE(second.isEmpty()) << error.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), "Акт приема-передачи контейнера №1201.pdf");
    EXPECT_EQ(QFileInfo(second).fileName(), "Акт приема-передачи контейнера №1201 (2).pdf");
    EXPECT_TRUE(readAll(first).startsWith("%PDF"));
    EXPECT_TRUE(readAll(second).startsWith("%PDF"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const QString &f : {first, second}) {
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.toStdString();
    }

    // A link planted at the next name is passed over; its target stays as it was.
    const QString target = dir.filePath("victim.txt");
    {
        QFile v(target);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("untouched");
    }
    const QString planted = QDir(folder).filePath("Акт приема-передачи контейнера №1201 (3).pdf");
    ASSERT_TRUE(QFile::link(target, planted));
    const QString third = writeAttachment(act, folder, &error);
    ASSERT_FALSE(third.isEmpty()) << error.toStdString();
    EXPECT_NE(third, planted);
    EXPECT_EQ(readAll(target), "untouched");
    EXPECT_TRUE(QFileInfo(planted).isSymLink());

    // A folder opened to others is closed again; a folder that is a link is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_FALSE(writeAttachment(act, folder, &error).isEmpty());
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString linked = dir.filePath("linked");
    ASSERT_TRUE(QFile::link(folder, linked));
    EXPECT_TRUE(writeAttachment(act, linked, &error).isEmpty());
    EXPECT_TRUE(error.contains("вложение")) << error.toStdString();

    // Names the recipient can read, whatever the report is called.
    act.name = "Баланс по ДТ 10216100/010326/0001234: \"итог\"";
    const QString odd = writeAttachment(act, folder, &error);
    EXPECT_EQ(QFileInfo(odd).fileName(), "Баланс по ДТ 10216100_010326_0001234_ _итог_.pdf");
    EXPECT_EQ(QFileInfo(odd).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(ownerOnly(QFileInfo(odd).permissions()), QFile::Permissions());
}

TEST(ReportPreviewWindow, ExportMenuOffersTheCallersFormats)
{
    const struct
    {
        const char *name;
        std::vector<ExportFormat> formats;
        QStringList captions;
    } cases[] = {
        {"reports", reportExportFormats(),
         {"Файл PDF", "Таблица Excel", "Документ RTF", "Страница HTML", "Рисунок JPEG", "Отправить по e-mail"}},
        {"documents", documentExportFormats(),
         {"Текстовый файл", "Страница HTML", "Таблица Excel", "Таблица XML", "Документ RTF", "Файл PDF",
          "Отправить по e-mail"}},
    };
    for (const auto &c : cases) {
        QuietPrompter prompter;
        ReportPreview w(twoPages(), nullptr, &prompter, c.formats);
        QStringList captions;
        for (QAction *a : w.btExport->menu()->actions())
            captions << a->text();
        EXPECT_EQ(captions, c.captions) << c.name;

        // Each choice writes its file where the user says.
        QTemporaryDir dir;
        int n = 0;
        w.askFileName = [&](ExportFormat) { return dir.filePath(QStringLiteral("f%1").arg(++n)); };
        w.mailAction = [](const QString &, const QString &, std::function<void()>) { return true; };
        w.mailFolder = dir.filePath(QStringLiteral("mail"));
        for (QAction *a : w.btExport->menu()->actions())
            a->trigger();
        // The attachment goes to its own folder, under the report's name.
        EXPECT_EQ(n, int(c.formats.size()) - 1) << c.name;
        EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("mail/Баланс.pdf"))).size(), 0) << c.name;
        for (int i = 1; i <= n; ++i)
            EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("f%1").arg(i))).size(), 0) << c.name << " " << i;
        EXPECT_TRUE(prompter.errors.isEmpty()) << c.name;
    }
}

TEST(ReportPreviewWindow, PagesZoomAndExport)
{
    QuietPrompter prompter;
    ReportPreview w(twoPages(), nullptr, &prompter);
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.lbPage->text(), "Лист 1 из 2");
    EXPECT_FALSE(w.btPrior->isEnabled());
    w.btNext->click();
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.lbPage->text(), "Лист 2 из 2");
    EXPECT_FALSE(w.btNext->isEnabled());
    w.btFirst->click();
    EXPECT_EQ(w.currentPage(), 0);
    const int width100 = w.pageView->pixmap().width();
    w.cbZoom->setCurrentIndex(5); // 200%
    EXPECT_DOUBLE_EQ(w.zoom(), 2.0);
    EXPECT_NEAR(w.pageView->pixmap().width(), 2 * width100, 2);

    QTemporaryDir dir;
    EXPECT_TRUE(w.exportTo(ExportFormat::Html, dir.filePath("p.html")));
    EXPECT_FALSE(w.exportTo(ExportFormat::Rtf, "/nonexistent-dir/p.rtf"));
    ASSERT_EQ(prompter.errors.size(), 1);

    int printed = 0;
    w.printAction = [&printed] { ++printed; };
    w.btPrint->click();
    EXPECT_EQ(printed, 1);
}

TEST(ReportPreviewWindow, UsableAtItsOpeningSize)
{
    QuietPrompter prompter;
    ReportPreview w(twoPages(), nullptr, &prompter, documentExportFormats());
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&w, "ReportPreview");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// A landscape page opens as wide as the window, its right edge in view; a
// portrait one at 100 %. Resizing the window keeps the page fitted.
TEST(ReportPreviewWindow, ALandscapePageOpensAtTheWidthThatFits)
{
    for (const bool landscape : {true, false}) {
        PreparedReport r = twoPages();
        if (landscape)
            for (PreparedPage &p : r.pages)
                p.size = QSizeF(297, 210);
        r.pages[0].texts.push_back({QRectF(247, 190, 40, 6), QStringLiteral("Лист: 1/2"), QFont(), Qt::AlignRight, true, Frame()});
        QuietPrompter prompter;
        ReportPreview w(r, nullptr, &prompter);
        w.show();
        QApplication::processEvents();
        ASSERT_EQ(w.width(), 1000);
        auto *scroll = w.findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        if (landscape) {
            EXPECT_LT(w.zoom(), 1.0);
            EXPECT_EQ(w.cbZoom->currentText(), QStringLiteral("По ширине"));
            EXPECT_LE(w.pageView->pixmap().width(), scroll->viewport()->width());
            EXPECT_GT(w.pageView->pixmap().width(), scroll->viewport()->width() - 40);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            const QString picture = QDir::temp().filePath(QStringLiteral("qv_preview_landscape.png"));
            w.grab().save(picture);
            w.resize(1200, 760);
            QApplication::processEvents();
            EXPECT_LE(w.pageView->pixmap().width(), scroll->viewport()->width());
            EXPECT_GT(w.pageView->pixmap().width(), scroll->viewport()->width() - 40);
            w.cbZoom->setCurrentIndex(2); // 100 % again: the zoom stays when the window changes
            w.resize(1000, 760);
            QApplication::processEvents();
            EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
        } else {
            EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
            EXPECT_EQ(w.cbZoom->currentText(), QStringLiteral("100%"));
        }
    }
}

TEST(ReportPreviewWindow, ShownThroughThePrompter)
{
    QuietPrompter prompter;
    showPreview(twoPages(), nullptr, &prompter);
    EXPECT_EQ(prompter.runs, 1);
}

TEST(ReportExport, PicturesKeepTheirProportionsInEveryFormat)
{
    PreparedReport r;
    r.name = "Акт";
    PreparedPage page;
    page.size = QSizeF(100, 100);
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::black);
    page.images.push_back({QRectF(10, 10, 40, 40), logo});
    r.pages.push_back(page);

    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        renderPage(p, r.pages[0], 1.0);
    }
    EXPECT_EQ(img.pixelColor(30, 25), QColor(Qt::black)); // 40 x 20 from (10, 10)
    EXPECT_EQ(img.pixelColor(30, 35), QColor(Qt::white));

    EXPECT_TRUE(htmlText(r).contains("data:image/png;base64,"));
    EXPECT_TRUE(rtfText(r).contains("\\pngblip\\picwgoal2268\\pichgoal1134"));
}

TEST(ReportExport, DocumentsAppendedKeepTheirPages)
{
    PreparedReport all;
    appendPages(all, twoPages());
    appendPages(all, twoPages());
    EXPECT_EQ(all.name, "Баланс");
    ASSERT_EQ(all.pages.size(), 4u);
    EXPECT_EQ(all.pages[2].texts.front().text, "Лист 1 {x}");
}

namespace {

// One text a row, in a form whose numbers print with point; what a workbook cell
// holds for it: a number, or (nullopt) the text itself.
struct CellCase
{
    const char *text;
    std::optional<double> number;
};

// numberField: every text is printed from a number field (a weight, a total).
PreparedReport columnOf(const std::vector<CellCase> &cases, QChar point, bool numberField)
{
    PreparedReport r;
    r.name = QStringLiteral("Поручение 12/1");
    r.decimalPoint = point;
    PreparedPage page;
    page.size = QSizeF(210, 297);
    for (size_t i = 0; i < cases.size(); ++i)
        page.texts.push_back({QRectF(10, 10 + 6 * double(i), 60, 6), QString::fromUtf8(cases[i].text), QFont(),
                              Qt::AlignLeft, true, Frame(), numberField});
    r.pages.push_back(page);
    return r;
}

} // namespace

// A number field's text that QString::toDouble would take ("52E3", "nan")
// stays a text in both workbooks; the forms' weights and totals in their own
// number format are numbers; a text field is a text whatever its characters
// (a wagon, a code of digits); no workbook holds NaN or infinity, and every one opens.
TEST(ReportExport, WorkbookCellsAreNumbersOnlyWhereTheFormsFieldIsANumber)
{
    const std::vector<CellCase> texts = {
        {"52E3", {}},  {"1e5", {}},       {"2e-3", {}}, {"nan", {}},    {"NaN", {}},   {"-inf", {}},
        {"inf", {}},   {"INFINITY", {}},  {"12/1", {}}, {"007", {}},    {"0x1A", {}},  {"1 23", {}},
        {"12 3456", {}}, {"+5", {}},      {"5.", {}},   {"24,5 MT", {}}, {"1234567890123456", {}},
        {"28.12.2026", {}}, {"ЭЖ123", {}}, {"Итого по поручению:", {}}};
    const std::vector<CellCase> dotNumbers = {
        {"24 500", 24500},  {"24 400", 24400}, {"1 234.5", 1234.5}, {"-12.75", -12.75}, {"0", 0},
        {".5", 0.5},        {"4 294 967 294", 4294967294.0}, {"999 999 999.999", 999999999.999},
        {"24.5", 24.5},     {"2", 2},          {"24,5", {}}};
    const std::vector<CellCase> commaNumbers = {
        {"1 234,5", 1234.5}, {"24 500", 24500}, {"0,125", 0.125}, {"-3,5", -3.5}, {"24.5", {}}, {"1 234.5", {}}};

    const std::vector<CellCase> digits = {{"52011122", 52011122}, {"7208510001", 7208510001.0}, {"0102290500", {}}};

    QTemporaryDir dir;
    int n = 0;
    for (const bool numberField : {true, false})
    for (const auto &[point, numbers] : {std::pair{QChar(u'.'), dotNumbers}, std::pair{QChar(u','), commaNumbers}}) {
        std::vector<CellCase> cases = texts;
        cases.insert(cases.end(), numbers.begin(), numbers.end());
        cases.insert(cases.end(), digits.begin(), digits.end());
        // A text field: every cell a text.
        if (!numberField)
            for (CellCase &c : cases)
                c.number.reset();
        const PreparedReport r = columnOf(cases, point, numberField);
        const std::vector<SheetCell> cells = sheetCells(r);
        ASSERT_EQ(cells.size(), cases.size());
        QuietPrompter prompter;
        ReportPreview w(r, nullptr, &prompter, documentExportFormats());

        // "Таблица Excel": read back with the workbook reader, and its stored
        // number cells all finite numbers.
        const QString xlsx = dir.filePath(QStringLiteral("cells%1.xlsx").arg(++n));
        ASSERT_TRUE(w.exportTo(ExportFormat::Excel, xlsx));
        qv::xls::Reader book;
        ASSERT_TRUE(book.open(xlsx)) << book.errorText().toStdString();
        qv::xls::Sheet sheet;
        ASSERT_TRUE(book.sheet(book.sheetNames().value(0), &sheet)) << book.errorText().toStdString();
        for (size_t i = 0; i < cases.size(); ++i) {
            const qv::xls::Cell &got = sheet.cell(cells[i].row, cells[i].column);
            const std::string at = std::string(cases[i].text) + " with '" + QString(point).toStdString() + "'"
                                   + (numberField ? ", a number field" : ", a text field");
            if (cases[i].number) {
                ASSERT_EQ(got.type, qv::xls::CellType::Number) << at;
                EXPECT_DOUBLE_EQ(got.number, *cases[i].number) << at;
            } else {
                ASSERT_EQ(got.type, qv::xls::CellType::Text) << at;
                EXPECT_EQ(got.text, QString::fromUtf8(cases[i].text)) << at;
            }
        }
        const qv::test::XlsxSheet stored = qv::test::readXlsx(xlsx);
        ASSERT_TRUE(stored.ok) << stored.error.toStdString();
        for (auto it = stored.cells.begin(); it != stored.cells.end(); ++it)
            if (it->type.isEmpty()) {
                bool ok = false;
                const double v = it->value.toDouble(&ok);
                EXPECT_TRUE(ok && std::isfinite(v)) << it.key().toStdString() << ": " << it->value.toStdString();
            }

        // "Таблица XML": the same types, every number finite.
        const QString xml = dir.filePath(QStringLiteral("cells%1.xml").arg(n));
        ASSERT_TRUE(w.exportTo(ExportFormat::Xml, xml));
        QXmlStreamReader reader(readAll(xml));
        std::vector<std::pair<QString, QString>> data;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Data")) {
                const QString type =
                    reader.attributes().value("urn:schemas-microsoft-com:office:spreadsheet", "Type").toString();
                data.emplace_back(type, reader.readElementText());
            }
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        ASSERT_EQ(data.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string at = std::string(cases[i].text) + " with '" + QString(point).toStdString() + "'"
                                   + (numberField ? ", a number field" : ", a text field");
            if (cases[i].number) {
                ASSERT_EQ(data[i].first, "Number") << at;
                bool ok = false;
                EXPECT_DOUBLE_EQ(data[i].second.toDouble(&ok), *cases[i].number) << at;
                EXPECT_TRUE(ok) << at;
            } else {
                EXPECT_EQ(data[i].first, "String") << at;
                EXPECT_EQ(data[i].second, QString::fromUtf8(cases[i].text)) << at;
            }
        }
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(u' ').toStdString();
    }
}
