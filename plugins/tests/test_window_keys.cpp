// A clerk without a mouse, over the demo databases, with real key events on
// whatever has the focus: he walks a document from its header into the item
// grid and out again to "Ок" with Ctrl+Tab; he fills the last line with Tab
// and line 1 keeps its values; on every "…" of the editors Enter, Space and
// F4 open its picker and never save the document.
#include "focuskeys.h"
#include "qtwarnings.h"
#include "../shipping/forms.h"
#include "customs.h"
#include "embeddedtest.h"
#include "windowclerk.h"
#include "okbutton.h"
#include "pickerwindows.h"
#include "refbooks.h"
#include "rfforms.h"
#include "uRecAct.h"
#include "vslarrival.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::testing::press;
using qv::testing::typeText;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// Plays the clerk: the form's window is shown and the script runs on it.
using Clerk = WindowClerk;

// Tab, as a clerk walks the window: Ctrl+Tab out of a memo, where Tab is a
// character, and out of a grid.
void walkOn()
{
    QWidget *w = QApplication::focusWidget();
    const bool keepsTab = qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTableView *>(w);
    press(Qt::Key_Tab, keepsTab ? Qt::ControlModifier : Qt::NoModifier);
}

bool inside(QWidget *w, QWidget *container)
{
    return w && (w == container || container->isAncestorOf(w));
}

class WindowKeys : public EmbeddedDbTest
{
public:
    static void SetUpTestSuite()
    {
        EmbeddedDbTest::SetUpTestSuite();
        qv::testing::QtWarnings::start();
    }
    static void TearDownTestSuite()
    {
        qv::testing::QtWarnings::stop();
        EmbeddedDbTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        qv::testing::QtWarnings::clear();
    }
    int run(qv::EditorForm &form, int cmd, const std::function<void(QDialog &)> &script, int key = 0,
            const char *keyField = nullptr, const char **res = nullptr)
    {
        form.setDialogs(&user);
        user.errors.clear();
        user.answers = {true};
        user.onWindow = script;
        if (key > 0)
            folder->select(packet({intField(keyField)}, {{key}}));
        const char *ignored = nullptr;
        return form.Execute(cmd, 0, 0, folder.get(), res ? *res : ignored);
    }
    // A new document with these header values, saved with "Ок" pressed in code; its key.
    template <class T>
    int newDocument(const char *keyName, const std::vector<std::pair<const char *, QVariant>> &header)
    {
        T doc;
        const char *res = nullptr;
        run(doc, cmdDocNew, [&](QDialog &window) {
            qv::ClientDataSet &head = doc.docEditor().document();
            if (head.state() == qv::DataSetState::Browse)
                head.edit();
            for (const auto &[field, value] : header)
                EXPECT_TRUE(head.setValue(u(field), value)) << field;
            doc.refreshView();
            okOf(window)->click();
        }, 0, nullptr, &res);
        return keysOf(res, keyName).value(0);
    }
    QStringList column(const QString &sql)
    {
        qv::ClientDataSet r;
        EXPECT_TRUE(r.loadPacket(nav->list(sql))) << sql.toStdString();
        QStringList out;
        for (r.first(); !r.eof(); r.next())
            out << r.text(0);
        return out;
    }
    Clerk user;
};

} // namespace

// The contract and the receiving act: from the first field of the header,
// Tab (Ctrl+Tab out of memos) reaches the item grid; a line is added there and
// typed; Ctrl+Tab with the cell still open takes the clerk out of the grid,
// Tab on to "Ок", and Enter on it saves the document with the line typed.
TEST_F(WindowKeys, HeaderToGridAndOutToOkWithControlTab)
{
    struct Walk
    {
        const char *name;
        std::function<std::unique_ptr<qv::EditorForm>()> make;
        std::function<int(WindowKeys &)> document;
        const char *keyField;
        const char *gridName;
        const char *typedField;
        const char *storedSql;
        QString stored; // one of the stored lines: the one typed

    };
    const Walk walks[] = {
        {"Contract", [] { return std::make_unique<TfAgreement>(); },
         [](WindowKeys &t) {
             return t.newDocument<TfAgreement>(
                 "agreement_id", {{"agrNumber", u("С-клавиши")}, {"agrStartDate", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                                  {"agrStatus", 1}, {"client_code", 3}, {"executor_code", 2}});
         },
         "agreement_id", "dbgServices", "serviceAmount",
         "select cast(serviceAmount as int) || '/' || service_code from frwd.dbo.cmrAgrService where agreement_code = %1",
         u("77/1")},
        {"ReceivingAct", [] { return std::make_unique<TfRecAct>(); },
         [](WindowKeys &t) {
             return t.newDocument<TfRecAct>("recAct_id", {{"recAct_number", u("ПА-клавиши")}, {"storage_code", 1},
                                                          {"agreement_code", 1}, {"shipper_code", 3}});
         },
         "recAct_id", "dbgItems", "containerN", "select containerN from frwd.dbo.vexpRaItem where recAct_code = %1",
         u("WALK")},
    };
    for (const Walk &w : walks) {
        SCOPED_TRACE(w.name);
        const int key = w.document(*this);
        ASSERT_GT(key, 0) << nav->errors.join(u("; ")).toStdString();
        std::unique_ptr<qv::EditorForm> form = w.make();
        const int result = run(*form, cmdDocEdit, [&](QDialog &window) {
            auto *grid = window.findChild<qv::DataGrid *>(u(w.gridName));
            ASSERT_NE(grid, nullptr);
            for (int i = 0; i < 60 && QApplication::focusWidget() != grid->view(); ++i)
                walkOn();
            ASSERT_EQ(QApplication::focusWidget(), grid->view()) << "Tab reaches the grid from the header";
            const int before = grid->model()->rowCount();
            if (std::string(w.name) == "Contract") {
                // A service line needs its service: the grid's line is made in
                // code with it, and its amount typed.
                qv::ClientDataSet &items = *grid->dataSet();
                ASSERT_TRUE(items.append());
                items.setValue(u"service_code", 1);
                ASSERT_TRUE(items.post()) << items.errorText().toStdString();
                grid->followRows();
                grid->setCurrentRow(before);
            } else {
                grid->setCurrentRow(before - 1);
                press(Qt::Key_Down);
            }
            ASSERT_EQ(grid->model()->rowCount(), before + 1);
            ASSERT_EQ(grid->currentRow(), before);
            grid->view()->setCurrentIndex(grid->model()->index(before, grid->columnIndex(u(w.typedField))));
            press(Qt::Key_F2);
            typeText(std::string(w.name) == "Contract" ? u("77") : u("WALK"));
            ASSERT_TRUE(inside(QApplication::focusWidget(), grid)) << "the cell is still open";
            press(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_FALSE(inside(QApplication::focusWidget(), grid)) << "Ctrl+Tab leaves the grid";
            QPushButton *ok = okOf(window);
            ASSERT_NE(ok, nullptr);
            for (int i = 0; i < 30 && QApplication::focusWidget() != ok; ++i)
                walkOn();
            ASSERT_EQ(QApplication::focusWidget(), ok) << "Tab reaches \"Ок\"";
            press(Qt::Key_Return);
        }, key, w.keyField);
        EXPECT_EQ(result, resChanged) << nav->errors.join(u("; ")).toStdString() << user.errors.join(u("; ")).toStdString();
        EXPECT_TRUE(column(u(w.storedSql).arg(key)).contains(w.stored)) << column(u(w.storedSql).arg(key)).join(u(", ")).toStdString();
        EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty())
            << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
    }
}

// The declaration with two cargo lines: the last line typed over cell by cell
// with Tab; Tab from its last cell goes out of the grid (to the next control),
// never onto line 1, whose values stay as they are; "Ок" stores both lines.
TEST_F(WindowKeys, TabFillsTheLastLineAndNeverWrapsOntoLineOne)
{
    const int key = newDocument<TfGTD>("cstmDeclDoc_id",
                                       {{"cstmDocType_code", u("ДТ")}, {"cstmDocNumber", u("10702030/141226/0000556")},
                                        {"dateBegin", QDateTime(QDate(2026, 12, 14), QTime(11, 20))}});
    ASSERT_GT(key, 0) << nav->errors.join(u("; ")).toStdString();
    TfGTD form;
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        auto *grid = window.findChild<qv::DataGrid *>(u("grdCargoes"));
        ASSERT_NE(grid, nullptr);
        qv::ClientDataSet &items = *grid->dataSet();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(items.append());
            items.setValue(u"cstmDeclCargo_SN", i + 1);
            items.setValue(u"cstmCargo_code", u("72085100"));
            items.setValue(u"cargoDescription", u("L%1").arg(i + 1));
            items.setValue(u"cargoWeightGross", 10.0 * (i + 1));
            ASSERT_TRUE(items.post()) << items.errorText().toStdString();
        }
        grid->followRows();
        const auto line = [&](int r) {
            QStringList out;
            for (int c = 0; c < grid->columns().size(); ++c)
                out << grid->model()->index(r, c).data().toString();
            return out;
        };
        const QStringList lineOne = line(0);
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->model()->index(1, grid->columnIndex(u("cstmDeclCargo_SN"))));
        // Over what the cells hold, each typed and left with Tab; the cells
        // after them only walked with Tab.
        const QStringList typed = {u("2"), u("72085200"), u("NEW"), u("12")};
        int tabs = 0;
        for (const QString &text : typed) {
            typeText(text);
            press(Qt::Key_Tab);
            ++tabs;
        }
        while (inside(QApplication::focusWidget(), grid) && tabs < 40) {
            EXPECT_EQ(grid->currentRow(), 1);
            press(Qt::Key_Tab);
            ++tabs;
        }
        EXPECT_FALSE(inside(QApplication::focusWidget(), grid)) << "Tab from the last cell leaves the grid";
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(line(0), lineOne) << "line 1 is unchanged";
        // What is typed next lands outside the grid, never on line 1.
        typeText(u("9"));
        EXPECT_EQ(line(0), lineOne);
        EXPECT_EQ(grid->model()->rowCount(), 2);
        okOf(window)->click();
    }, key, "cstmDeclDoc_id");
    EXPECT_NE(result, 0);
    EXPECT_EQ(column(u("select cstmDeclCargo_SN || '|' || cstmCargo_code || '|' || cargoDescription from frwd.dbo.cstmDeclCargo "
                       "where cstmDeclDoc_code = %1 order by cstmDeclCargo_SN")
                         .arg(key)),
              QStringList({u("1|72085100|L1"), u("2|72085200|NEW")}));
}

namespace {

class EllipsisKeys : public WindowKeys, public ::testing::WithParamInterface<PickerWindow>
{
};

} // namespace

// Every "…" of a new document's window that Tab stops at: Enter, keypad
// Enter, Space and F4 on it each press it once (its picker's command), the
// window stays open and nothing is saved.
TEST_P(EllipsisKeys, EnterSpaceAndF4OpenThePickerAndSaveNothing)
{
    const PickerWindow w = GetParam();
    std::unique_ptr<qv::EditorForm> form = w.make();
    int buttons = 0;
    const int result = run(*form, cmdDocNew, [&](QDialog &window) {
        for (QToolButton *button : window.findChildren<QToolButton *>()) {
            if (button->text() != u("…") || !button->isVisible() || !(button->focusPolicy() & Qt::TabFocus))
                continue;
            ++buttons;
            const std::string name = button->objectName().toStdString();
            // The key is watched, not the command behind it: a click is the
            // picker's command, tried by the pickers' own cases.
            QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(button, &QToolButton::clicked);
            const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
                {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_F4, Qt::NoModifier}};
            for (const auto &[k, mods] : keys) {
                button->setFocus();
                ASSERT_EQ(QApplication::focusWidget(), button) << name;
                press(k, mods);
                EXPECT_TRUE(window.isVisible()) << name << ": the window was closed by key " << int(k);
                EXPECT_NE(window.result(), int(QDialog::Accepted)) << name;
            }
            EXPECT_EQ(clicks.size(), 4) << name;
        }
        window.reject();
    });
    EXPECT_GT(buttons, 0);
    EXPECT_NE(result, resChanged) << "nothing is saved";
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EllipsisKeys, ::testing::ValuesIn(ellipsisTabStopWindows()),
                         [](const ::testing::TestParamInfo<PickerWindow> &i) { return std::string(i.param.name); });
