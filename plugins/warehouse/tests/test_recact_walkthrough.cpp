// A clerk's run through the receiving act window over the demo databases:
// the item keys on a four-item act, typed cells, and what is stored after
// "Ок". Each act is made by the test itself, so the demo act stays as it is.
#include "embeddedtest.h"
#include "storedactitems.h"
#include "uRecAct.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

class RecActWalkthrough : public EmbeddedDbTest
{
protected:
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        form.setDialogs(&form.user);
    }
    // Runs cmd with the window up; script plays the user and returns nothing.
    int open(int cmd, const std::function<void()> &script, const char **res = nullptr)
    {
        form.user.script = [&] {
            form.window()->show();
            script();
            const bool accepted = form.window()->result() == QDialog::Accepted;
            form.window()->hide();
            return accepted;
        };
        const char *ignored = nullptr;
        return form.Execute(cmd, 0, 0, folder.get(), res ? *res : ignored);
    }
    QTableView *grid() { return form.itemsGrid()->view(); }
    qv::ClientDataSet &items() { return form.editor().items(); }
    // A cell typed by the user: the grid's own edit path, on the current row.
    bool type(const char *field, const QString &text)
    {
        const qv::GridColumns &cols = form.itemsGrid()->columns();
        int col = -1;
        for (int c = 0, shown = 0; c < cols.size(); ++c) {
            if (cols[c].fieldName == u(field)) {
                col = shown;
                break;
            }
            shown += cols[c].visible;
        }
        const QModelIndex at = grid()->model()->index(grid()->currentIndex().row(), col);
        return col >= 0 && grid()->model()->setData(at, text, Qt::EditRole);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key(k), mods);
    }
    void pressOk() { form.window()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); }
    // The stored items of act id: number and mark, in number order.
    QStringList stored(int id)
    {
        return numbersAndMarks(rows(actItemsQuery(id)));
    }

    struct Form : TfRecAct {
        ScriptedDialogs user;
    } form;
};

} // namespace

TEST_F(RecActWalkthrough, InsDeleteCopyAndEditOnFourItemsStoreExactlyWhatWasTyped)
{
    // A new act with four items, typed in the grid.
    const char *res = nullptr;
    ASSERT_EQ(open(cmdDocNew,
                   [&] {
                       qv::ClientDataSet &head = form.editor().document();
                       head.setValue(u"recAct_number", u("ПА-обход"));
                       head.setValue(u"storage_code", 1);
                       head.setValue(u"agreement_code", 1);
                       head.setValue(u"shipper_code", 3);
                       const char *marks[] = {"A", "B", "C", "D"};
                       for (int i = 0; i < 4; ++i) {
                           if (i > 0)
                               key(Qt::Key_Insert, Qt::ControlModifier);
                           EXPECT_TRUE(type("raItem_SN", QString::number(i + 1)));
                           EXPECT_TRUE(type("cargoMark", u(marks[i])));
                       }
                       pressOk();
                   },
                   &res),
              resChanged)
        << errors().toStdString() << form.user.errors.join(u("; ")).toStdString();
    const QList<int> keys = keysOf(res, "recAct_id");
    ASSERT_EQ(keys.size(), 1);
    ASSERT_EQ(stored(keys[0]), QStringList({u("1:A"), u("2:B"), u("3:C"), u("4:D")}));

    // Ins on the third, Ctrl+Del, F8 on what is then current, a mark typed
    // into the copy; a weight typed as "abc" is refused with a message.
    folder->select(nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = %1").arg(keys[0])));
    ASSERT_EQ(open(cmdDocEdit,
                   [&] {
                       items().setRecNo(3);
                       form.itemsGrid()->syncCurrentFromDataSet();
                       key(Qt::Key_Insert);
                       EXPECT_EQ(items().recNo(), 3);
                       EXPECT_EQ(items().value(u"raItem_SN").toInt(), 3);
                       EXPECT_EQ(grid()->currentIndex().row(), 2);
                       key(Qt::Key_Delete, Qt::ControlModifier);
                       EXPECT_EQ(items().recordCount(), 4);
                       EXPECT_EQ(items().value(u"cargoMark").toString(), u("C"));
                       key(Qt::Key_F8);
                       EXPECT_EQ(items().recordCount(), 5);
                       EXPECT_TRUE(type("cargoMark", u("C2")));
                       const int before = form.user.errors.size();
                       EXPECT_FALSE(type("raiComWghtGr", u("abc")));
                       EXPECT_EQ(form.user.errors.size(), before + 1);
                       pressOk();
                   }),
              resChanged)
        << errors().toStdString() << form.user.errors.join(u("; ")).toStdString();
    // The items stay numbered 1..n in the order shown.
    EXPECT_EQ(stored(keys[0]), QStringList({u("1:A"), u("2:B"), u("3:C2"), u("4:C"), u("5:D")}));
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.vexpRaItem where recAct_code = %1 and raiComWghtGr is not null")
                         .arg(keys[0]))
                  .toInt(),
              0);
}

// Only a new act keeps its first line untyped: a stored act left without
// lines takes an added line nobody typed into back, whichever key added it.
TEST_F(RecActWalkthrough, AnUntouchedLineOfAStoredActWithoutLinesIsNotStored)
{
    const char *res = nullptr;
    ASSERT_EQ(open(cmdDocNew,
                   [&] {
                       qv::ClientDataSet &head = form.editor().document();
                       head.setValue(u"recAct_number", u("ПА-пусто"));
                       head.setValue(u"storage_code", 1);
                       head.setValue(u"agreement_code", 1);
                       head.setValue(u"shipper_code", 3);
                       EXPECT_TRUE(type("cargoMark", u("A")));
                       pressOk();
                   },
                   &res),
              resChanged)
        << errors().toStdString() << form.user.errors.join(u("; ")).toStdString();
    const QList<int> keys = keysOf(res, "recAct_id");
    ASSERT_EQ(keys.size(), 1);
    const QByteArray act = nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = %1").arg(keys[0]));
    // Its one line deleted and stored so.
    folder->select(act);
    open(cmdDocEdit, [&] {
        key(Qt::Key_Delete, Qt::ControlModifier);
        pressOk();
    });
    ASSERT_EQ(stored(keys[0]), QStringList());
    for (const auto mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(mods == Qt::NoModifier ? "Ins" : "Ctrl+Ins");
        folder->select(act);
        open(cmdDocEdit, [&] {
            key(Qt::Key_Insert, mods);
            EXPECT_EQ(grid()->model()->rowCount(), 1) << "the new line is shown";
            pressOk();
        });
        EXPECT_EQ(stored(keys[0]), QStringList()) << form.user.errors.join(u("; ")).toStdString();
        EXPECT_TRUE(nav->statements.filter(u("expRecActItem_save")).size() == 1)
            << "only the first act's line was ever saved";
    }
}
