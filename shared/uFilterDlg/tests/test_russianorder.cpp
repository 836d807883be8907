// One alphabetical order of Russian words in every place a clerk sees one: the
// embedded server's ORDER BY and range conditions, the grid's sort after a title
// click, the filter dialog's list of values and the conditions it builds.
#include "filterpacket.h"
#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "qvSqlServer.h"
#include "qvUiPrompter.h"
#include "sqlserver_p.h"
#include "uFilterDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace qv;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// Capitals and lower case, Ё and ё beside Е, Latin, digits, an empty text and
// a Null, entered in no particular order.
const char *const kWords[] = {"яблоко", "Ёлка", "Zebra", "ёж", "", "Жук", "2 ящика", "Ежевика", "арбуз",
                              "Щука", "apple", nullptr, "еда", "Абрикос", "жёлудь", "Banana", "10 мешков",
                              "Эхо", "шар", "юла", "Яма"};
// The alphabet as the server's Russian collation gives it; Null shows blank.
const char *const kAlphabetical[] = {"", "", "10 мешков", "2 ящика", "apple", "Banana", "Zebra", "Абрикос",
                                     "арбуз", "еда", "ёж", "Ежевика", "Ёлка", "жёлудь", "Жук", "шар", "Щука",
                                     "Эхо", "юла", "яблоко", "Яма"};

QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << u(t);
    return out;
}

class Prompter : public UiPrompter
{
public:
    std::function<void(TfFilterDlg &)> onExec;
    void error(QWidget *, const QString &t) override { ADD_FAILURE() << t.toStdString(); }
    void information(QWidget *, const QString &) override {}
    int exec(QDialog &d) override
    {
        d.setResult(QDialog::Rejected);
        if (onExec)
            onExec(static_cast<TfFilterDlg &>(d));
        return d.result();
    }
    bool openFile(const QString &, std::function<void()>) override { return false; }
};

class RussianOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(sql::createDemoDatabases(dir.path(), u("adm"), u("op"), &error)) << error.toStdString();
        // A table of words with an index on them, written under the server's collation.
        sqlite3 *db = sql::openConnection(sql::demoCatalogFile(dir.path(), u("frwd")), nullptr, &error);
        ASSERT_NE(db, nullptr) << error.toStdString();
        QString script = u("create table words (id integer primary key, word nvarchar(40) collate RU_CI);"
                           "create index words_word on words (word);");
        for (const char *w : kWords)
            script += w ? QStringLiteral("insert into words (word) values ('%1');").arg(u(w))
                        : QStringLiteral("insert into words (word) values (null);");
        ASSERT_TRUE(sql::execScript(db, script, &error)) << error.toStdString();
        sqlite3_close(db);
        ASSERT_TRUE(server.addCatalog(u("service"), sql::demoCatalogFile(dir.path(), u("service")), QString(), &error));
        ASSERT_TRUE(server.addCatalog(u("frwd"), sql::demoCatalogFile(dir.path(), u("frwd")), QString(), &error));
        session = std::make_unique<sql::Session>(server);
        ASSERT_TRUE(session->login(u("operator"), u("op")).ok);

        // The grid's rows in the order they were entered.
        ASSERT_TRUE(ds.createDataSet({Field("id", FieldType::Integer), Field("word", FieldType::String, 40)}));
        const sql::Outcome all = session->execute(u("select id, word from frwd..words order by id"));
        ASSERT_TRUE(all.ok);
        for (const auto &row : all.sets.at(0).rows) {
            ds.append();
            ds.setValue(0, row[0]);
            ds.setValue(1, row[1].isNull() ? nullVariant() : row[1]);
            ASSERT_TRUE(ds.post());
        }
        ds.setFilterOptions(FilterCaseInsensitive | FilterNoPartialCompare); // as the folder page's
        GridColumn id, word;
        id.fieldName = u("id");
        id.title = u("№");
        id.visible = false;
        word.fieldName = u("word");
        word.title = u("Наименование");
        word.width = 200;
        grid.setColumns({id, word});
        grid.setDataSet(&ds);
        grid.resize(300, 600);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QStringList serverWords(const QString &where)
    {
        const sql::Outcome o =
            session->execute(u("select word from frwd..words ") + where + u(" order by word"));
        EXPECT_TRUE(o.ok) << (o.errors.empty() ? std::string() : o.errors[0].message.toStdString());
        QStringList out;
        if (o.ok)
            for (const auto &row : o.sets.at(0).rows)
                out << row[0].toString();
        return out;
    }
    QStringList gridWords()
    {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, 1).data().toString();
        return out;
    }
    // Runs the filter dialog over the grid, lets `fill` set the condition and
    // applies the result to the grid as the folder page does.
    QStringList filterThroughDialog(const std::function<void(TfFilterDlg &)> &fill, QStringList *listed = nullptr)
    {
        Prompter prompter;
        prompter.onExec = [&](TfFilterDlg &dlg) {
            dlg.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            dlg.cbFilterFiled->setCurrentIndex(dlg.cbFilterFiled->findData(u("word")));
            if (listed)
                for (int i = 0; i < dlg.lbDistinct->count(); ++i)
                    *listed << dlg.lbDistinct->item(i)->text();
            fill(dlg);
            dlg.btnOk->click();
        };
        TfFilterDlg dlg(nullptr, &prompter);
        QString xml;
        EXPECT_TRUE(dlg.EditFilterCondition(&grid, xml, -1, true, true, QString(), QString()));
        QString expr;
        EXPECT_TRUE(BuildFilterExpr(xml, expr));
        EXPECT_TRUE(ds.setFilterText(expr)) << expr.toStdString();
        ds.setFiltered(true);
        grid.refresh();
        QStringList out = gridWords();
        ds.setFiltered(false);
        grid.refresh();
        return out;
    }
    // Types into the focused editor as a clerk does.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->activateWindow();
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(edit->window()));
        ASSERT_EQ(QApplication::focusWidget(), edit);
        for (const QChar ch : text) // keyClicks takes Latin-1 only
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }

    QTemporaryDir dir;
    sql::Server server;
    std::unique_ptr<sql::Session> session;
    ClientDataSet ds;
    DataGrid grid;
};

} // namespace

TEST_F(RussianOrder, ServerGridAndFilterDialogKeepOneAlphabet)
{
    QStringList alphabet;
    for (const char *w : kAlphabetical)
        alphabet << u(w);

    // The server sorts.
    EXPECT_EQ(serverWords(QString()), alphabet);

    // The grid sorts again after a click on the title.
    QHeaderView *h = grid.view()->horizontalHeader();
    const int section = 1;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() - 4));
    ASSERT_EQ(ds.indexName(), u("mainSort"));
    EXPECT_EQ(gridWords(), alphabet);
    grid.grab().save(QStringLiteral("russian-order-grid.png"));

    // The filter dialog lists the values in the same order (without Null) and
    // its conditions keep the alphabet the server's conditions keep.
    QStringList listed;
    const QStringList less = filterThroughDialog(
        [&](TfFilterDlg &dlg) {
            dlg.tbLess->click();
            type(dlg.edSingleValue, u("Ж"));
        },
        &listed);
    EXPECT_EQ(listed, alphabet.mid(1));
    EXPECT_EQ(less, serverWords(u("where word < 'Ж'")));
    EXPECT_EQ(less, texts({"", "10 мешков", "2 ящика", "apple", "Banana", "Zebra", "Абрикос", "арбуз", "еда", "ёж",
                           "Ежевика", "Ёлка"}));

    const QStringList range = filterThroughDialog([&](TfFilterDlg &dlg) {
        dlg.pcValues->setCurrentIndex(1); // "диапазон"
        type(dlg.edStartValue, u("е"));
        type(dlg.edEndValue, u("ж"));
    });
    EXPECT_EQ(range, serverWords(u("where word between 'е' and 'ж'")));
    EXPECT_EQ(range, texts({"еда", "ёж", "Ежевика", "Ёлка"}));

    const QStringList from = filterThroughDialog([&](TfFilterDlg &dlg) {
        dlg.tbMoreOrEqual->click();
        type(dlg.edSingleValue, u("ЯБ"));
    });
    EXPECT_EQ(from, serverWords(u("where word >= 'ЯБ'")));
    EXPECT_EQ(from, texts({"яблоко", "Яма"}));
}

// The server's index on the words answers as a scan does, in the same order.
TEST_F(RussianOrder, ServerIndexFindsWordsWhateverTheirCase)
{
    EXPECT_EQ(serverWords(u("where word = 'ЁЛКА'")), texts({"Ёлка"}));
    EXPECT_EQ(serverWords(u("where word = 'елка'")), QStringList()); // Е and Ё are two letters
    EXPECT_EQ(serverWords(u("where word >= 'ё' and word < 'Ж'")), texts({"еда", "ёж", "Ежевика", "Ёлка"}));
    EXPECT_EQ(serverWords(u("where word like 'ё%'")), texts({"ёж", "Ёлка"}));
}
