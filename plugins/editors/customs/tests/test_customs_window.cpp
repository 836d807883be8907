// The declaration window: what the user types reaches the fields, the archive
// box stores 1 and 0, the type code cannot be entered, and the cargo grid sums
// its weights, places and quantities.
#include "customs.h"
#include "fakehost.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>

using namespace qvtest;

namespace {

// Turns UTF-8 literals into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// Sets the text of the named edit and emits textEdited by hand. In Qt, setText does not emit
// textEdited, and textEdited is what the form listens to as typing.
void type(QWidget *window, const char *field, const char *text)
{
    auto *edit = window->findChild<QLineEdit *>(u(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(u(text));
    emit edit->textEdited(edit->text());
}

// The real declaration form with scripted dialogs; every statement gets a save reply carrying key
// 3.
class GtdWindow : public ::testing::Test
{
protected:
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    TfGTD form;
    ScriptedDialogs user;

    void SetUp() override
    {
        form.setDialogs(&user);
        nav.answer = [](const QString &) { return Answer{true, saveReply("cstmDeclDoc_id", 3)}; };
    }
    int run(int cmd)
    {
        const char *r = nullptr;
        return form.Execute(cmd, 0, 0, &folder, r);
    }
    qv::ClientDataSet &head() { return form.editor().document(); }
};

} // namespace

TEST_F(GtdWindow, TypedHeaderValuesReachTheirFields)
{
    // refreshView runs first so the edits show the new record before anything is typed into them.
    user.script = [this] {
        form.refreshView();
        QWidget *w = form.window();
        type(w, "cstmDocNumber", "10702030/141226/0000001");
        type(w, "dateBegin", "14.12.2026");
        // A comma decimal is taken: "1500,125" reaches the field as 1500.125.
        type(w, "totalWeightGross", "1500,125");
        type(w, "totalPlaceCount", "12");
        EXPECT_EQ(head().value(u"cstmDocNumber").toString(), u("10702030/141226/0000001"));
        EXPECT_EQ(head().value(u"dateBegin").toDateTime().date(), QDate(2026, 12, 14));
        EXPECT_DOUBLE_EQ(head().value(u"totalWeightGross").toDouble(), 1500.125);
        EXPECT_EQ(head().value(u"totalPlaceCount").toInt(), 12);

        // The first check box in the window is taken to be the archive box.
        auto *archive = w->findChild<QCheckBox *>();
        EXPECT_NE(archive, nullptr);
        if (archive) {
            EXPECT_EQ(archive->text(), u("списать в архив"));
            // Each click flips cstmDocStatus, checked giving 1 and unchecked 0.
            archive->click();
            EXPECT_EQ(head().value(u"cstmDocStatus").toInt(), 1);
            archive->click();
            EXPECT_EQ(head().value(u"cstmDocStatus").toInt(), 0);
        }
        // A number longer than the field is kept in its edit and refused, never cut.
        type(w, "cstmDocNumber", "10702030/141226/00000012");
        // The 24-character number stays whole in the edit, while the field keeps the last number
        // that fit.
        EXPECT_EQ(w->findChild<QLineEdit *>(u("cstmDocNumber"))->text(), u("10702030/141226/00000012"));
        EXPECT_EQ(head().value(u"cstmDocNumber").toString(), u("10702030/141226/0000001"));
        return false;
    };
    // Answers the unsaved-data question asked when the script returns false.
    user.answers = {true};
    run(cmdDocNew);
    EXPECT_EQ(user.runs, 1);
}

TEST_F(GtdWindow, TypeCodeIsShownOnlyAndTheGridSumsTheCargoes)
{
    // Checked before run: the type code edit is read-only and never takes the focus.
    EXPECT_TRUE(form.typeCodeEdit()->isReadOnly());
    EXPECT_EQ(form.typeCodeEdit()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.window()->windowTitle(), u("Таможенная декларация"));
    user.script = [this] {
        qv::ClientDataSet &c = form.editor().items();
        for (double w : {100.5, 200.25}) {
            c.append();
            c.setValue(u"cargoWeightGross", w);
            c.setValue(u"cargoWeightNett", w - 0.5);
            c.setValue(u"cargoPlaceCount", 3);
            c.setValue(u"cargoAmount", 1.5);
            c.post();
        }
        form.refreshView();
        // refreshView comes first so the grid sees both posted rows before its footers are
        // recomputed.
        form.cargoGrid()->updateFooters();
        const QStringList sums = form.cargoGrid()->footerTexts();
        // Seven footer cells, the first left empty. Gross 100.5 + 200.25 = 300.75, net 100.0 +
        // 199.75 = 299.75, places 3 + 3 = 6 and amount 1.5 + 1.5 = 3; only the leading digits are
        // compared because the decimals' format is the grid's own.
        EXPECT_EQ(sums.size(), 7);
        if (sums.size() == 7) {
            EXPECT_TRUE(sums[0].isEmpty());
            EXPECT_TRUE(sums[3].startsWith(u("300"))) << sums[3].toStdString();
            EXPECT_TRUE(sums[4].startsWith(u("299"))) << sums[4].toStdString();
            EXPECT_EQ(sums[5], u("6"));
            EXPECT_TRUE(sums[6].startsWith(u("3"))) << sums[6].toStdString();
        }
        return false;
    };
    user.answers = {true};
    run(cmdDocNew);
}
