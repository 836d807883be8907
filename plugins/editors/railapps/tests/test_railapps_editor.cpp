// The GU-12 editor over a recording host: its statements, its status, the
// copy that starts empty and the save reply whose first column is the key.
#include "fakehost.h"
#include "railapps.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>

// Statements show as text when they differ.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// Builds a one-row packet shaped like the rwGU12doc_get reply: the key first, then number,
// registration date, car count and net weight. The fixture answers every get with key 7, so edit
// and copy open a filled application.
QByteArray applicationRow(int key)
{
    return packet({intField("gu12doc_id"), textField("gu12doc_number", 40),
                   qv::Field(u("gu12doc_regDate"), qv::FieldType::DateTime), intField("gu12_rwCarCount"),
                   qv::Field(u("gu12_crgWghtNt"), qv::FieldType::Float)},
                  {{key, u("0012345678"), QDateTime(QDate(2026, 11, 28), QTime(0, 0)), 60, 4020.0}});
}

// Each command runs against FakeFolder, which records every statement in RecordingNavigator.
// nav.answer picks the reply from the procedure name in the SQL text. ScriptedDialogs stands in
// for the modal dialog: its script runs while the form is open, and its return value closes the
// form.
class Gu12 : public ::testing::Test
{
protected:
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    TfGU12 form;
    ScriptedDialogs user;
    // The reply to every save: one row whose first column is 77. The answer lambda reads this
    // member through this when the save arrives, so a test can assign another reply after SetUp.
    QByteArray saveAnswer = packet({intField("gu12doc_id")}, {{77}});

    void SetUp() override
    {
        // Set before any Execute, so the scripted user is shown instead of a real dialog.
        form.setDialogs(&user);
        // The procedure names are matched by substring in the order get, save, drop. Any other
        // statement gets a default-constructed Answer.
        nav.answer = [this](const QString &sql) -> Answer {
            if (sql.contains(u("rwGU12doc_get")))
                return {true, applicationRow(7)};
            if (sql.contains(u("rwGU12doc_save")))
                return {true, saveAnswer};
            if (sql.contains(u("rwGU12doc_drop")))
                return {true, dropReply(1)};
            return {};
        };
    }
    // Runs one command over the fixture folder. The result pointer is handed back only when res is
    // given, and is then decoded with qvStatusOf or keysOf.
    int run(int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        const int code = form.Execute(cmd, 0, 0, &folder, r);
        if (res)
            *res = r;
        return code;
    }
    // The selection holds only the key column. An empty list leaves nothing selected.
    void selectKeys(std::vector<std::vector<QVariant>> keys) { folder.select(packet({intField("gu12doc_id")}, keys)); }
    qv::ClientDataSet &doc() { return form.editor().document(); }
    // True only when pressing OK closes the editor with Ok, which takes a successful save when
    // something changed.
    bool ok() { return form.editor().pressOk(user) == DocumentEditor::Close::Ok; }
};

} // namespace

TEST_F(Gu12, StatusOffersPrintForOneApplicationButPrintIsUnsupported)
{
    const struct
    {
        const char *what;
        std::vector<std::vector<QVariant>> rows;
        int32_t commands;
    } cases[] = {{"one", {{7}}, 0x12B0}, {"two", {{7}, {8}}, cmdDocNew}, {"none", {}, cmdDocNew}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        selectKeys(c.rows);
        const char *res = nullptr;
        EXPECT_EQ(run(cmdGetStatus, &res), resOk);
        EXPECT_EQ(qvStatusOf(res)->Commands, c.commands);
        EXPECT_STREQ(qvStatusOf(res)->InfoHtml, "");
    }
    selectKeys({{7}});
    // Print is refused outright: the scripted dialog never runs and no statement is sent.
    EXPECT_EQ(run(cmdDocPrint), resUnsupported);
    EXPECT_EQ(user.runs, 0);
    EXPECT_TRUE(nav.statements.isEmpty());
}

TEST_F(Gu12, NewApplicationSavesItsFiveParametersAndTakesTheKeyFromTheFirstColumn)
{
    // The script edits the four non-key fields and presses OK. It then checks that the key was
    // already taken from the save reply's first column before the form closed.
    user.script = [this] {
        doc().edit();
        doc().setValue(u"gu12doc_number", u("0099"));
        doc().setValue(u"gu12doc_regDate", QDateTime(QDate(2026, 12, 14), QTime(10, 45)));
        doc().setValue(u"gu12_rwCarCount", 12);
        doc().setValue(u"gu12_crgWghtNt", 804.25);
        const bool closed = ok();
        EXPECT_EQ(doc().value(u"gu12doc_id").toInt(), 77);
        return closed;
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    // The id is null for a new application. Text is quoted, the date is written as yyyyMMdd hh:mm,
    // and the float has three decimals, so 804.25 becomes 804.250.
    EXPECT_EQ(nav.statements,
              QStringList{u("exec frwd.dbo.rwGU12doc_save @gu12doc_id=null, @gu12doc_number='0099', "
                            "@gu12doc_regDate='20261214 10:45', @gu12_rwCarCount=12, @gu12_crgWghtNt=804.250")});
    // One entry per statement, so the single save was sent in mode 1.
    EXPECT_EQ(nav.modes, QList<int>{1});
    EXPECT_EQ(keysOf(res, "gu12doc_id"), QList<int>{77});
}

TEST_F(Gu12, CopyStartsEmptyAndSavesNullsAsANewApplication)
{
    // A copy reads its source first (the get for key 7), yet the script must find the dataset
    // already in Edit with every field null.
    selectKeys({{7}});
    user.script = [this] {
        EXPECT_EQ(doc().state(), qv::DataSetState::Edit);
        for (int f = 0; f < doc().fieldCount(); ++f)
            EXPECT_TRUE(doc().isNull(f)) << f;
        return ok();
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocCopy, &res), resChanged);
    // After the get, the save goes out with @gu12doc_id=null, so the copy becomes a new
    // application and does not overwrite 7.
    EXPECT_EQ(nav.statements,
              (QStringList{u("exec frwd.dbo.rwGU12doc_get @gu12doc_id =7"),
                           u("exec frwd.dbo.rwGU12doc_save @gu12doc_id=null, @gu12doc_number=null, "
                             "@gu12doc_regDate=null, @gu12_rwCarCount=null, @gu12_crgWghtNt=null")}));
    EXPECT_EQ(keysOf(res, "gu12doc_id"), QList<int>{77});
}

TEST_F(Gu12, SaveRepliesThatFailKeepTheFormOpen)
{
    const struct
    {
        const char *what;
        QByteArray reply;
    } cases[] = {
        {"first column 0", packet({intField("gu12doc_id")}, {{0}})},
        {"no row", packet({intField("gu12doc_id")}, {})},
        {"two rows", packet({intField("gu12doc_id")}, {{5}, {6}})},
        {"not a number", packet({textField("answer")}, {{u("нет")}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        saveAnswer = c.reply;
        // One true answer is queued for each case, because the scripted user is reused across the
        // loop.
        user.answers = {true};
        user.script = [this] {
            doc().edit();
            doc().setValue(u"gu12doc_number", u("0099"));
            // On a failed reply the editor stays open, the key stays null and the typed number is
            // kept. The script returns false, so run reports resCancelled.
            EXPECT_EQ(form.editor().pressOk(user), DocumentEditor::Close::Stay);
            EXPECT_TRUE(doc().isNull(doc().fieldIndex(u"gu12doc_id")));
            EXPECT_EQ(doc().value(u"gu12doc_number").toString(), u("0099"));
            return false;
        };
        EXPECT_EQ(run(cmdDocNew), resCancelled);
    }
}

TEST_F(Gu12, EditWithoutChangesSendsNoSaveAndDeleteDropsTheFirstSelected)
{
    selectKeys({{7}});
    user.script = [this] { return ok(); };
    // OK with nothing modified sends no save, and Execute reports resCancelled. Only the get is
    // recorded.
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_EQ(nav.statements, QStringList{u("exec frwd.dbo.rwGU12doc_get @gu12doc_id =7")});
    nav.statements.clear();
    // With two rows selected, only the first (7) is dropped and reported back.
    selectKeys({{7}, {8}});
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocDelete, &res), resDeleted);
    EXPECT_EQ(nav.statements, QStringList{u("exec frwd.dbo.rwGU12doc_drop @gu12doc_id =7")});
    EXPECT_EQ(keysOf(res, "gu12doc_id"), QList<int>{7});
}

TEST_F(Gu12, TypedValuesOfBothRowsReachTheirFields)
{
    EXPECT_EQ(form.window()->windowTitle(), u("Заявка ГУ-12"));
    user.script = [this] {
        // Refreshes the view before the edits are looked up by object name.
        form.refreshView();
        // The texts are typed as a user writes them: the date as dd.MM.yyyy and a comma as the
        // decimal separator.
        const std::pair<const char *, const char *> typed[] = {{"gu12doc_number", "0099"},
                                                               {"gu12doc_regDate", "14.12.2026"},
                                                               {"gu12_rwCarCount", "12"},
                                                               {"gu12_crgWghtNt", "804,25"}};
        for (const auto &[field, text] : typed) {
            auto *edit = form.window()->findChild<QLineEdit *>(u(field));
            EXPECT_NE(edit, nullptr) << field;
            if (!edit)
                continue;
            edit->setText(u(text));
            // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to
            // push the text into the field.
            emit edit->textEdited(edit->text());
        }
        EXPECT_EQ(doc().value(u"gu12doc_number").toString(), u("0099"));
        EXPECT_EQ(doc().value(u"gu12doc_regDate").toDateTime().date(), QDate(2026, 12, 14));
        EXPECT_EQ(doc().value(u"gu12_rwCarCount").toInt(), 12);
        EXPECT_DOUBLE_EQ(doc().value(u"gu12_crgWghtNt").toDouble(), 804.25);
        return ok();
    };
    EXPECT_EQ(run(cmdDocNew), resChanged);
    // A date typed without a time is saved as 00:00.
    EXPECT_EQ(nav.statements,
              QStringList{u("exec frwd.dbo.rwGU12doc_save @gu12doc_id=null, @gu12doc_number='0099', "
                            "@gu12doc_regDate='20261214 00:00', @gu12_rwCarCount=12, @gu12_crgWghtNt=804.250")});
}
