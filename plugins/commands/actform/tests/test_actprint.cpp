/*
 * Checks the receiving act commands without a database. Packet builders supply header and item
 * rows, a recording navigator answers the SQL, and FakeUi collects previews, errors and the folder
 * answer. Standalone tests cover the CODECO text, release of service characters, file names,
 * refusal messages and the act layout. The ActCommand fixture runs execute over two selected acts
 * and checks the SQL sent, the pages shown and the files written.
 */
#include "actprint.h"
#include "fakehost.h"
#include "printtest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::act;
using qvtest::intField;
using qvtest::textField;

namespace {

// One header row for the given id. The date is day id of February 2016 at 09:30, so id 5 prints as
// 05.02.2016 and number A-5.
QByteArray headerPacket(int id)
{
    return qvtest::packet({intField("recAct_id"), textField("recAct_number"),
                           qv::Field(QStringLiteral("recAct_date"), qv::FieldType::DateTime),
                           textField("client_ename", 50), textField("carrierNumber")},
                          {{id, QStringLiteral("A-%1").arg(id), QDateTime(QDate(2016, 2, id), QTime(9, 30)),
                            "BOSVEL LINE", "T123"}});
}

// One item row per container, each with type G1, size 40 and weight 3800.
QByteArray itemsPacket(const QStringList &containers)
{
    std::vector<std::vector<QVariant>> rows;
    for (const QString &c : containers)
        rows.push_back({c, "G1", "40", 3800});
    return qvtest::packet({textField("containerN"), textField("containerT"), textField("containerS"),
                           intField("contWght")},
                          rows);
}

class FakeUi : public ActUi
{
public:
    QString folder;
    QStringList errors;
    std::vector<qv::report::PreparedReport> shown;
    QString chooseFolder(const QString &) override { return folder; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
    void error(const QString &text) override { errors << text; }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Codeco, TwentyFourSegmentsWithTheContainerInLineNine)
{
    const QList<QByteArray> lines = codecoMessage(QStringLiteral("MSKU1234565")).split('\n');
    ASSERT_EQ(lines.size(), 25); // the last line ends the file
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(lines[i].endsWith("'\r")) << i;
    EXPECT_EQ(lines[0], QByteArray("UNA:+.? '\r"));
    EXPECT_EQ(lines[2], QByteArray("UNH+000003277+CODECO:D:95B:UN:SMDG10'\r"));
    EXPECT_EQ(lines[8], QByteArray("EQD+CN+MSKU1234565+2010:102:5+++4'\r"));
    EXPECT_EQ(lines[14], QByteArray("EQD+CN+KQBU3051187+2010:102:5+++4'\r"));
    EXPECT_EQ(lines[23], QByteArray("UNZ+1+000003277'\r"));
    // An empty number still gives a well-formed EQD segment with an empty element.
    EXPECT_EQ(codecoMessage(QString()).split('\n')[8], QByteArray("EQD+CN++2010:102:5+++4'\r"));
}

TEST(Codeco, ServiceCharactersInDataAreReleased)
{
    const struct
    {
        const char *value, *escaped;
    } cases[] = {
        {"MSKU1234565", "MSKU1234565"}, {"AB'C+D", "AB?'C?+D"}, {"A:B", "A?:B"},
        {"A?B", "A??B"},                {"'+:?", "?'?+?:??"},   {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(edifactEscaped(QString::fromUtf8(c.value)), QString::fromUtf8(c.escaped)) << c.value;
}

// Segments as a receiver splits them: at each "'" that no "?" releases.
QList<QByteArray> segmentsOf(const QByteArray &message)
{
    QList<QByteArray> out;
    QByteArray seg;
    for (int i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '?' && i + 1 < message.size() && i > 3) { // "UNA:+.? '" names the characters itself
            seg += c;
            seg += message[++i];
        } else if (c == '\'') {
            out << seg.trimmed();
            seg.clear();
        } else {
            seg += c;
        }
    }
    return out;
}

TEST(Codeco, AContainerNumberWithServiceCharactersKeepsTheMessageWellFormed)
{
    const QByteArray message = codecoMessage(QStringLiteral("AB'C+D"));
    const QList<QByteArray> segments = segmentsOf(message);
    // There are 24 segments because each released quote stays inside its segment. Left unreleased,
    // the quote in AB'C would end EQD early and give 25.
    ASSERT_EQ(segments.size(), 24);
    EXPECT_EQ(segments[8], QByteArray("EQD+CN+AB?'C?+D+2010:102:5+++4"));
    // The number stays one element: without its released "+" the segment has seven.
    EXPECT_EQ(QByteArray(segments[8]).replace("?+", "").split('+').size(), 7);
    EXPECT_EQ(segments[9], QByteArray("LOC+165+RUZRM:139:6+ZRM11:TER:ZZZ"));
    EXPECT_EQ(segments[23], QByteArray("UNZ+1+000003277"));
    // The fixed segments stay as they are.
    const QList<QByteArray> plain = codecoMessage(QStringLiteral("MSKU1234565")).split('\n');
    const QList<QByteArray> lines = message.split('\n');
    for (int i = 0; i < 24; ++i)
        if (i != 8)
            EXPECT_EQ(lines[i], plain[i]) << i;
}

// Whatever the number holds, the result is a file directly in /out; a path-like number is
// flattened by safeFileName.
TEST(Codeco, FileNameStaysInTheFolder)
{
    EXPECT_EQ(ediFileName(QStringLiteral("/out"), QStringLiteral("MSKU1")), QStringLiteral("/out/MSKU1.edi"));
    EXPECT_EQ(ediFileName(QStringLiteral("/out"), QString()), QStringLiteral("/out/.edi"));
    EXPECT_EQ(ediFileName(QStringLiteral("/out"), QStringLiteral("../../etc/passwd")),
              QStringLiteral("/out/----etc-passwd.edi"));
}

// Values from both sets must reach the page. 40G1 is size followed by type, and the page's lines
// come from the container drawing.
TEST(ActLayout, OnePageWithActAndContainerValues)
{
    qv::ClientDataSet h, items;
    h.loadPacket(headerPacket(5));
    items.loadPacket(itemsPacket({QStringLiteral("MSKU1")}));
    const auto p = qv::report::prepare(actReport(h, items), qvtest::fixedMeasurer());
    ASSERT_EQ(p.pages.size(), 1u);
    const QStringList t = qvtest::pageTexts(p.pages[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("Акт приема-передачи контейнера №A-5 от 05.02.2016 года")));
    EXPECT_TRUE(t.contains(QStringLiteral("(Equipment Interchange Report)")));
    EXPECT_TRUE(t.contains(QStringLiteral("MSKU1")));
    EXPECT_TRUE(t.contains(QStringLiteral("BOSVEL LINE")));
    EXPECT_TRUE(t.contains(QStringLiteral("40G1")));
    EXPECT_TRUE(t.contains(QStringLiteral("3800")));
    EXPECT_TRUE(t.contains(QStringLiteral("T123")));
    EXPECT_TRUE(t.contains(QStringLiteral("груженый")));
    EXPECT_TRUE(t.contains(QStringLiteral("24. Прочие повреждения (смотри доп. информацию)")));
    EXPECT_FALSE(p.pages[0].lines.empty()); // the container drawing
}

// Acts 1 and 2 are selected. The navigator answers header reads with headerPacket; act 1's items
// are C1, C2 and C3, and act 2's items are C2 and an empty number.
class ActCommand : public ::testing::Test
{
protected:
    qvtest::RecordingNavigator nav;
    qvtest::FakeFolder folder{&nav};
    FakeUi ui;
    QTemporaryDir dir;
    Environment env{dir.filePath(QStringLiteral("setup.INI")), qvtest::fixedMeasurer()};
    QString failOn;

    void SetUp() override
    {
        folder.select(qvtest::packet({intField("recAct_id")}, {{1}, {2}}));
        nav.answer = [this](const QString &sql) {
            if (!failOn.isEmpty() && sql.contains(failOn))
                return qvtest::Answer{false, {}};
            // The key is the last character of the SQL, which works because the selected ids are
            // the single digits 1 and 2.
            const int key = sql.right(1).toInt();
            if (sql.contains(QLatin1String("expRecAct_get")))
                return qvtest::Answer{true, headerPacket(key)};
            if (key == 1)
                return qvtest::Answer{true, itemsPacket({QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")})};
            return qvtest::Answer{true, itemsPacket({QStringLiteral("C2"), QString()})};
        };
    }
};

TEST_F(ActCommand, PrintsOnePagePerItemWithItsActsNumber)
{
    execute(cmdDocPrint, &folder, ui, env);
    EXPECT_EQ(nav.statements, QStringList({QStringLiteral("exec frwd.dbo.expRecAct_get @recAct_id =1"),
                                           QStringLiteral("exec frwd.dbo.expRecActItems_list @recAct_code =1"),
                                           QStringLiteral("exec frwd.dbo.expRecAct_get @recAct_id =2"),
                                           QStringLiteral("exec frwd.dbo.expRecActItems_list @recAct_code =2")}));
    // Three items plus two give five pages; index 3 is the first item of act 2, so it carries A-2
    // and 02.02.2016.
    ASSERT_EQ(ui.shown.size(), 5u);
    EXPECT_TRUE(qvtest::allTexts(ui.shown[2]).contains(QStringLiteral("C3")));
    EXPECT_TRUE(qvtest::allTexts(ui.shown[3]).contains(QStringLiteral("Акт приема-передачи контейнера №A-2 от 02.02.2016 года")));

    // A failed read ends the command; what was shown stays.
    ui.shown.clear();
    // Failing act 2's header read leaves only act 1's three previews.
    failOn = QStringLiteral("expRecAct_get @recAct_id =2");
    execute(cmdDocPrint, &folder, ui, env);
    EXPECT_EQ(ui.shown.size(), 3u);
}

TEST_F(ActCommand, WritesOneMessageFilePerItem)
{
    ui.folder = dir.path();
    execute(cmdDocSaveToFile, &folder, ui, env);
    EXPECT_EQ(nav.statements, QStringList({QStringLiteral("exec frwd.dbo.expRecActItems_list @recAct_code =1"),
                                           QStringLiteral("exec frwd.dbo.expRecActItems_list @recAct_code =2")}));
    // C2.edi is written twice, once for each act, and the empty number gives .edi.
    for (const char *name : {"C1.edi", "C2.edi", "C3.edi", ".edi"})
        EXPECT_TRUE(readFile(dir.filePath(QString::fromUtf8(name))).contains("UNA:+.? '\r\n")) << name;
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral(".edi"))).contains("EQD+CN++2010:102:5+++4'"));

    // Cancelled folder dialog: the folder kept in setup.INI.
    QDir(dir.path()).remove(QStringLiteral("C1.edi"));
    ui.folder.clear();
    execute(cmdDocSaveToFile, &folder, ui, env);
    // C1.edi reappears, so the folder from the first run was used again.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("C1.edi"))));
    EXPECT_TRUE(ui.errors.isEmpty());

    // An unwritable folder: a message, and the command ends.
    ui.folder = dir.filePath(QStringLiteral("missing"));
    execute(cmdDocSaveToFile, &folder, ui, env);
    // The first write fails and ends the command, so exactly one error is shown.
    EXPECT_EQ(ui.errors.size(), 1);
}

TEST(CodecoRefusal, NumbersTheInterchangeCannotCarryAreNamedWithTheirCharacter)
{
    const struct
    {
        const char *number;
        const char *names; // "" when the number is accepted
    } cases[] = {
        {"MSKU1234565", ""},
        {"", ""},
        {"AB+C:D'E?F 12/3-4", ""},
        {"MSKU123\n4565", "перевод строки"},
        {"MSKU123\r\n4565", "возврат каретки"},
        {"MSKU\t1", "табуляция"},
        {"msku1234565", "«m» (строчная буква)"},
        {"МСКУ1234565", "«М» (русская буква)"}, // Cyrillic look-alikes
        {"MSKU\x01", "с кодом U+0001"},
        {"MSKU1234565/12345", ""},                          // 17 characters: the most EQD holds
        {"MSKU1234565/123456", "длиннее 17 знаков (в нем 18)"},
        {"MSKU1234565-ABCDEF-0123456789-XY", "длиннее 17 знаков (в нем 32)"},
        {"msku1234565-abcdef-0123", "«m» (строчная буква)"}, // the character is named first
    };
    // Each refused case must name the bad character or the length, stay on one line and quote the
    // number's first four characters.
    for (const auto &c : cases) {
        const QString why = codecoRefusal(QString::fromUtf8(c.number));
        if (!*c.names) {
            EXPECT_TRUE(why.isEmpty()) << c.number << ": " << why.toStdString();
            continue;
        }
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.names))) << c.number << ": " << why.toStdString();
        EXPECT_FALSE(why.contains(QLatin1Char('\n'))) << c.number;
        // The container as the clerk knows it.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.number).left(4))) << c.number;
    }
}

TEST_F(ActCommand, ARefusedContainerNumberWritesNoFileAtAll)
{
    ui.folder = dir.path();
    // Act 1 is clean and act 2's first item holds CR LF. Only checking all numbers before any
    // write keeps C1.edi from appearing.
    nav.answer = [](const QString &sql) {
        if (sql.endsWith(QLatin1Char('1')))
            return qvtest::Answer{true, itemsPacket({QStringLiteral("C1")})};
        return qvtest::Answer{true, itemsPacket({QStringLiteral("C2\r\nX"), QStringLiteral("C3")})};
    };
    execute(cmdDocSaveToFile, &folder, ui, env);
    ASSERT_EQ(ui.errors.size(), 1);
    // CR is the first bad character met, but either name is accepted.
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("перевод строки")) || ui.errors[0].contains(QStringLiteral("возврат каретки")))
        << ui.errors[0].toStdString();
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("C2"))) << ui.errors[0].toStdString();
    // QDir::Hidden is passed so that a file named only .edi would also be counted.
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("*.edi")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
}

TEST_F(ActCommand, AContainerNumberTooLongForTheMessageIsRefusedByName)
{
    ui.folder = dir.path();
    // Both acts return a 20-character number after C1, so the refusal reads "(в нем 20)" and not
    // even C1.edi is written.
    nav.answer = [](const QString &) {
        return qvtest::Answer{true, itemsPacket({QStringLiteral("C1"), QStringLiteral("TGHU8765432-PORT-KLD")})};
    };
    execute(cmdDocSaveToFile, &folder, ui, env);
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("\"TGHU8765432-PORT-KLD\" длиннее 17 знаков")))
        << ui.errors[0].toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.edi")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(CodecoMessage, EverySegmentOnALineOfItsOwn)
{
    // Two service characters in the number still leave 24 lines ended by CR LF, each ending in the
    // segment terminator.
    const QByteArray m = codecoMessage(QStringLiteral("AB+C'D"));
    const QList<QByteArray> lines = m.split('\n');
    ASSERT_EQ(lines.size(), 25); // 24 lines and what follows the last line end
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(lines[i].endsWith("'\r")) << lines[i].constData();
    EXPECT_TRUE(m.contains("EQD+CN+AB?+C?'D+2010:102:5+++4'\r\n"));
}
