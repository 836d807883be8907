// Texts typed into a form's edits: one its field cannot hold keeps the form
// open with a message naming the field, focuses the edit and saves nothing;
// Enter in a grid cell stays in the grid.
#include "editorform.h"
#include "fakehost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace qvtest;
using qv::Field;
using qv::FieldType;

namespace {

// Source literals here hold Cyrillic captions, so they are read as UTF-8 rather than Latin-1.
QString u(const char *t) { return QString::fromUtf8(t); }

// The save sends its arguments in saveParams order, which is why the expected statement reads
// doc_id, weight, wagons, regDate; weight keeps 3 decimals in 12 digits, so a typed "12,5" goes
// out as 12.500.
qv::RecordSpec wagonSpec()
{
    qv::RecordSpec s;
    s.keyField = u("doc_id");
    s.getProc = u("doc_get");
    s.saveProc = u("doc_save");
    s.dropProc = u("doc_drop");
    s.saveParams = {u("doc_id"), u("weight"), u("wagons"), u("regDate")};
    s.fields = {Field(u("doc_id"), FieldType::Integer), Field(u("weight"), FieldType::BCD, 3, 12),
                Field(u("wagons"), FieldType::Integer), Field(u("regDate"), FieldType::DateTime)};
    return s;
}

class WagonForm : public qv::RecordForm
{
public:
    WagonForm()
        : RecordForm(wagonSpec())
    {
        // Each edit is looked up later by its field name; the caption is what a refusal quotes in
        // «», and the "&" in "&вагонов" is a mnemonic mark that the quoted caption leaves out.
        auto *p = addPanel(u("Заявка"));
        addText(p, u("вес"), u("weight"));
        addText(p, u("&вагонов"), u("wagons"));
        addDate(p, u("дата"), u("regDate"), true);
    }
};

struct Bench
{
    Bench()
    {
        // Errors and questions go to the scripted dialogs, so the tests can read what the user
        // would have been shown.
        form.setDialogs(&user);
        // Only a doc_save statement gets a save reply, carrying key 5; every other statement gets
        // the default Answer.
        nav.answer = [](const QString &sql) {
            return sql.contains(u("doc_save")) ? Answer{true, saveReply("doc_id", 5)} : Answer{};
        };
    }
    QLineEdit *edit(const char *field) { return form.window()->findChild<QLineEdit *>(u(field)); }
    // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to reach the
    // form the way typing would.
    void type(const char *field, const QString &text)
    {
        QLineEdit *e = edit(field);
        ASSERT_NE(e, nullptr) << field;
        e->setText(text);
        emit e->textEdited(text);
    }
    int run(int cmd)
    {
        // The result text the command may fill in is not read by these tests.
        const char *r = nullptr;
        return form.Execute(cmd, 0, 0, &folder, r);
    }
    QStringList saves() const { return nav.statements.filter(u("doc_save")); }

    WagonForm form;
    // nav is declared before folder, which is built with its address, so nav already exists when
    // folder is constructed.
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedDialogs user;
};

} // namespace

// Each case keeps the other edits valid (weight 10, wagons 3), so the one error can only come from
// the case's field: 3000000000 is past the signed 32-bit range, 31.02.2026 is no date, and
// 7/12/2026 is not written day.month.year.
TEST(FieldBinder, ATextItsFieldCannotHoldKeepsTheFormOpenAndSavesNothing)
{
    const struct
    {
        const char *field;
        const char *text;
        const char *caption;
    } cases[] = {
        {"weight", "abc", "вес"},
        {"weight", "12x", "вес"},
        {"wagons", "3000000000", "вагонов"},
        {"wagons", "12x", "вагонов"},
        {"regDate", "31.02.2026", "дата"},
        {"regDate", "7/12/2026", "дата"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        Bench b;
        // Queued answers are handed to the form's questions in turn.
        b.user.answers = {true};
        // The script runs while the form is open; returning false leaves without OK, so run
        // reports resCancelled.
        b.user.script = [&] {
            b.type("weight", u("10"));
            b.type("wagons", u("3"));
            b.type(c.field, u(c.text));
            b.form.btnOk()->click();
            EXPECT_EQ(b.user.errors.size(), 1);
            EXPECT_TRUE(b.user.errors.value(0).contains(u("«") + u(c.caption) + u("»"))) << b.user.errors.value(0).toStdString();
            EXPECT_TRUE(b.user.errors.value(0).contains(u(c.text))) << b.user.errors.value(0).toStdString();
            EXPECT_EQ(b.form.window()->focusWidget(), b.edit(c.field));
            EXPECT_EQ(b.edit(c.field)->text(), u(c.text)); // left as typed, to be mended
            // Checked while the form is still open, and again after it has closed.
            EXPECT_TRUE(b.saves().isEmpty());
            return false;
        };
        EXPECT_EQ(b.run(cmdDocNew), resCancelled);
        EXPECT_TRUE(b.saves().isEmpty());
    }
}

TEST(FieldBinder, AMendedTextIsSavedAsTyped)
{
    Bench b;
    b.user.script = [&] {
        b.type("weight", u("abc"));
        b.type("wagons", u("12"));
        b.type("regDate", u("01.12.2026 08:30"));
        // The first Apply meets the unreadable weight and adds the one error; after the weight is
        // mended to "12,5", the second Apply adds none, so the count stays at 1.
        b.form.btnApply()->click();
        EXPECT_EQ(b.user.errors.size(), 1);
        b.type("weight", u("12,5"));
        b.form.btnApply()->click();
        EXPECT_EQ(b.user.errors.size(), 1);
        // Shown again the way it is typed, never in the ISO form.
        EXPECT_EQ(b.edit("regDate")->text(), u("01.12.2026 08:30"));
        return false;
    };
    // Apply saved while the form stayed open, so the command reports resChanged even though the
    // script leaves without OK.
    EXPECT_EQ(b.run(cmdDocNew), resChanged);
    ASSERT_EQ(b.saves().size(), 1);
    // The new record's key goes as null, the weight with the field's 3 decimals, and the day-first
    // date as yyyyMMdd hh:mm.
    EXPECT_EQ(b.saves().first().toStdString(), "exec frwd.dbo.doc_save @doc_id=null, @weight=12.500, @wagons=12, "
                                               "@regDate='20261201 08:30'");
}

TEST(FieldBinder, CalendarOpensOnTheValueOrTodayAndWritesThePick)
{
    Bench b;
    b.user.script = [&] {
        // With the edit empty, the calendar opens on today's date, in Russian.
        QCalendarWidget *cal = b.form.openCalendar(b.edit("regDate"), true);
        EXPECT_EQ(cal->selectedDate(), QDate::currentDate());
        EXPECT_EQ(cal->locale().language(), QLocale::Russian);
        cal->window()->close();
        b.type("regDate", u("15.03.2026 10:20"));
        cal = b.form.openCalendar(b.edit("regDate"), true);
        EXPECT_EQ(cal->selectedDate(), QDate(2026, 3, 15));
        // activated is the signal QCalendarWidget emits for a chosen day, so emitting it acts as
        // the user's pick.
        emit cal->activated(QDate(2026, 3, 17));
        // The time typed before stays with the picked day.
        EXPECT_EQ(b.edit("regDate")->text(), u("17.03.2026 10:20"));
        // Compared as text, so that only the wall-clock day and time count, not the value's zone
        // tag.
        EXPECT_EQ(b.form.editor().document().value(u"regDate").toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"),
                  QDateTime(QDate(2026, 3, 17), QTime(10, 20)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
        return false;
    };
    b.user.answers = {true};
    b.run(cmdDocNew);
}
