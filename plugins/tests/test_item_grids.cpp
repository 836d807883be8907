// Every editable item grid, driven with real keys over the demo databases: a
// line inserted on any line of documents of several sizes, typed cell by cell
// with Enter or with Tab, left untouched, typed and deleted again, or added
// with Down under the last line. After "Ок" the database holds exactly the
// lines expected, in the order shown and numbered 1..n where the grid numbers
// them, and Qt has printed no warning. A grid whose lines come only from a
// picker (the underload list) adds none with the keys: what is typed lands on
// the line the clerk stands on.
#include "qtwarnings.h"
#include "../admin/forms.h"
#include "../shipping/forms.h"
#include "customs.h"
#include "embeddedtest.h"
#include "rfforms.h"
#include "uRecAct.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <map>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// ---------------------------------------------------------------- the grids

enum class Step { Enter, Tab, Untouched, TypedThenDeleted, DownOnLast };

const char *stepName(Step s)
{
    switch (s) {
    case Step::Enter: return "Enter";
    case Step::Tab: return "Tab";
    case Step::Untouched: return "Untouched";
    case Step::TypedThenDeleted: return "TypedThenDeleted";
    case Step::DownOnLast: return "DownOnLast";
    }
    return "";
}

class ItemGrids;

// A form of either kind the grids live in: a document form of the editor
// skeleton or an administration card.
struct Form
{
    std::unique_ptr<qv::EditorForm> document;
    std::unique_ptr<TfGroup> card;
    int execute(int cmd, IFolder *folder, const char *&res)
    {
        return document ? document->Execute(cmd, 0, 0, folder, res) : card->Execute(cmd, 0, 0, folder, res);
    }
    void setDialogs(qv::UiPrompter *p)
    {
        if (document)
            document->setDialogs(p);
        else
            card->setDialogs(p);
    }
};

// One editable item grid: how a document with n lines is made, which cells a
// clerk types into a new line, and how the stored lines read back.
struct GridKind
{
    const char *name;
    std::function<Form()> make;
    // The grid's object name in the window; empty: the window's one grid.
    const char *gridName;
    const char *keyField;
    // The document the cases edit: made once per suite; its key.
    std::function<int(ItemGrids &)> document;
    // Fills the new line i (0-based) in code; it reads back as line(i).
    std::function<void(qv::ClientDataSet &items, int i)> fillLine;
    std::function<QString(int i)> line;
    // The column typing starts in, and the texts typed into it and the next
    // columns (the first is the line's label).
    const char *startField;
    QStringList typed;
    QString label; // how the typed line reads back
    // What a new line needs beyond the typed cells (a picker of the line), done
    // with real events on the line being typed.
    std::function<void(ItemGrids &, qv::DataGrid *)> finishLine;
    // The stored lines: label and number (empty where the grid numbers none),
    // in the order the grid shows them.
    const char *storedSql;
    bool numbered;
    // False where lines come only from a picker: Ins and Down add none, and
    // what is typed lands on the current line.
    bool addsLines = true;
    // An administration grid: the service catalog, as an administrator.
    bool admin = false;
    // The grid shows its lines sorted by the first typed column: a posted
    // line moves to its place, the current cell with it.
    bool sorted = false;
};

// Plays the clerk: the form's window is shown, the script runs on it, and the
// window's own result is the answer of the modal run.
class Clerk : public ScriptedDialogs
{
public:
    std::function<void(QDialog &)> onWindow;
    int exec(QDialog &dialog) override
    {
        ++runs;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        if (onWindow)
            onWindow(dialog);
        const int result = dialog.result();
        dialog.hide();
        return result;
    }
};

QPushButton *okOf(QWidget &window)
{
    if (auto *b = window.findChild<QPushButton *>(u("btnOk")))
        return b;
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == u("Ок") || b->text() == u("Ok"))
            return b;
    return nullptr;
}

class ItemGrids : public EmbeddedDbTest
{
public:
    GateNavigator &gate() { return kind && kind->admin ? *adminNav : *nav; }
    IDbGate *adminGate() { return db->adminGate(); }
    FakeFolder &folderOf() { return kind && kind->admin ? *adminFolder : *folder; }
    static void SetUpTestSuite()
    {
        EmbeddedDbTest::SetUpTestSuite();
        qv::testing::QtWarnings::start();
    }
    static void TearDownTestSuite()
    {
        qv::testing::QtWarnings::stop();
        documents.clear();
        adminFolder.reset();
        adminNav.reset();
        EmbeddedDbTest::TearDownTestSuite();
    }
    // The suite keeps one database: every case sets its document's lines itself.
    void SetUp() override
    {
        if (!nav) {
            nav = std::make_unique<GateNavigator>(db->gate());
            folder = std::make_unique<FakeFolder>(nav.get());
        }
        if (!adminNav && db->adminGate()) {
            adminNav = std::make_unique<GateNavigator>(db->adminGate());
            adminFolder = std::make_unique<FakeFolder>(adminNav.get());
            adminFolder->catalog = "service";
        }
        nav->errors.clear();
        if (adminNav)
            adminNav->errors.clear();
        qv::testing::QtWarnings::clear();
    }
    QString errors() const
    {
        QStringList all = nav->errors;
        if (adminNav)
            all += adminNav->errors;
        return all.join(u("; "));
    }

    // Runs cmd on the form; script plays the user with the window up.
    int run(Form &form, int cmd, const std::function<void(QDialog &)> &script, int key = 0, const char **res = nullptr)
    {
        form.setDialogs(&user);
        user.errors.clear();
        user.answers = {true};
        user.onWindow = [&](QDialog &window) {
            shown = &window;
            script(window);
            shown = nullptr;
        };
        if (key > 0)
            folderOf().select(packet({intField(kind->keyField)}, {{key}}));
        const char *ignored = nullptr;
        return form.execute(cmd, &folderOf(), res ? *res : ignored);
    }
    qv::DataGrid *gridOf(QWidget &window)
    {
        if (*kind->gridName)
            return window.findChild<qv::DataGrid *>(u(kind->gridName));
        const QList<qv::DataGrid *> all = window.findChildren<qv::DataGrid *>();
        return all.size() == 1 ? all.first() : nullptr;
    }
    // "Ок" pressed with the mouse.
    void pressOk(QWidget &window)
    {
        QPushButton *ok = okOf(window);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // The document's lines made afresh in code: line(0) .. line(n-1).
    void setLines(Form &form, int key, int n)
    {
        const int result = run(form, cmdDocEdit, [&](QDialog &window) {
            qv::DataGrid *grid = gridOf(window);
            ASSERT_NE(grid, nullptr);
            qv::ClientDataSet &items = *grid->model()->dataSet();
            while (!items.isEmpty()) {
                items.last();
                ASSERT_TRUE(items.remove()) << items.errorText().toStdString();
            }
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(items.append());
                kind->fillLine(items, i);
                ASSERT_TRUE(items.post()) << items.errorText().toStdString();
            }
            grid->refresh();
            pressOk(window);
        }, key);
        ASSERT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    }
    QStringList stored(int key)
    {
        qv::ClientDataSet r;
        const QString sql = u(kind->storedSql).arg(key);
        EXPECT_TRUE(r.loadPacket(gate().list(sql))) << sql.toStdString();
        QStringList out;
        for (r.first(); !r.eof(); r.next())
            out << (kind->numbered ? r.text(1) + u(":") + r.text(0) : r.text(0));
        return out;
    }

    // ---- keys to whatever has the focus, as the user presses them
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
    }
    static void typeText(const QString &text)
    {
        for (QChar ch : text) {
            QWidget *w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, ch.toLatin1());
        }
    }
    // The current cell moved to a column with Home and Right, as a clerk would.
    static void goToColumn(qv::DataGrid *grid, const QString &field)
    {
        const qv::GridColumns &cols = grid->columns();
        press(Qt::Key_Home);
        for (int c = 0; c < cols.size() && cols[c].fieldName != field; ++c)
            if (cols[c].visible)
                press(Qt::Key_Right);
        ASSERT_EQ(grid->view()->currentIndex().column(), grid->columnIndex(field));
    }

    const GridKind *kind = nullptr;
    Clerk user;
    QDialog *shown = nullptr;
    static inline std::unique_ptr<GateNavigator> adminNav;
    static inline std::unique_ptr<FakeFolder> adminFolder;
    static inline std::map<std::string, int> documents;
};

// ---------------------------------------------------------------- the cases

struct GridCase
{
    const GridKind *kind;
    int lines;
    int at; // the line Ins is pressed on (lines for Down under the last)
    Step step;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.kind->name << ", " << c.lines << " lines, at " << c.at << ", " << stepName(c.step);
}

// A new document with the given header values, saved with "Ок"; its key.
template <class T>
int newDocument(ItemGrids &t, const char *keyName, const std::vector<std::pair<const char *, QVariant>> &header)
{
    Form form{std::make_unique<T>(), nullptr};
    auto &doc = static_cast<T &>(*form.document);
    const char *res = nullptr;
    t.run(form, cmdDocNew, [&](QDialog &window) {
        qv::ClientDataSet &head = doc.docEditor().document();
        if (head.state() == qv::DataSetState::Browse)
            head.edit();
        for (const auto &[field, value] : header)
            EXPECT_TRUE(head.setValue(u(field), value)) << field;
        doc.refreshView();
        t.pressOk(window);
    }, 0, &res);
    return keysOf(res, keyName).value(0);
}

QString labelled(int i) { return u("L%1").arg(i + 1); }

// ---- the declaration's cargo
int declaration(ItemGrids &t)
{
    return newDocument<TfGTD>(t, "cstmDeclDoc_id",
                              {{"cstmDocType_code", u("ДТ")}, {"cstmDocNumber", u("10702030/141226/0000555")},
                               {"dateBegin", QDateTime(QDate(2026, 12, 14), QTime(11, 20))}});
}
void fillCargo(qv::ClientDataSet &items, int i)
{
    items.setValue(u"cstmDeclCargo_SN", i + 1);
    items.setValue(u"cstmCargo_code", u("72085100"));
    items.setValue(u"cargoDescription", u("L%1").arg(i + 1));
    items.setValue(u"cargoWeightGross", 10.0 * (i + 1));
}

// ---- the contract's services: the amount typed, the service picked
int contract(ItemGrids &t)
{
    return newDocument<TfAgreement>(t, "agreement_id",
                                    {{"agrNumber", u("С-сетка")}, {"agrStartDate", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                                     {"agrStatus", 1}, {"client_code", 3}, {"executor_code", 2}});
}
void fillService(qv::ClientDataSet &items, int i)
{
    items.setValue(u"service_code", 1);
    items.setValue(u"serviceAmount", QString::number(1000 + i + 1));
}

// The service picker run from its cell's ellipsis button with the mouse, on
// the line being typed.
void pickService(ItemGrids &t, qv::DataGrid *grid)
{
    t.gate().pickPacket = t.gate().list(u("select service_id, service_rname from frwd.dbo.vcmrService where service_id = 2"));
    const QModelIndex at = grid->model()->index(grid->currentRow(), grid->columnIndex(u("service_rname")));
    grid->view()->scrollTo(at);
    const QRect cell = grid->view()->visualRect(at);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
}

// ---- the receiving act's items (an act of its own)
int receivingAct(ItemGrids &t)
{
    return newDocument<TfRecAct>(t, "recAct_id",
                                 {{"recAct_number", u("ПА-сетка")}, {"storage_code", 1}, {"agreement_code", 1}, {"shipper_code", 3}});
}
void fillActItem(qv::ClientDataSet &items, int i)
{
    items.setValue(u"raItem_SN", i + 1);
    items.setValue(u"containerN", u("L%1").arg(i + 1));
}

// ---- the bill's goods
int bill(ItemGrids &) { return 1; }
void fillGoods(qv::ClientDataSet &items, int i)
{
    items.setValue(u"cargoMark", u("L%1").arg(i + 1));
    items.setValue(u"blgWghtGr", 10.0 * (i + 1));
}

// ---- the underload list's items: every line on the demo's load order item 1,
// told apart by the gross weight left behind
int underloadList(ItemGrids &t)
{
    return newDocument<TfUL_list>(t, "underloadList_id",
                                  {{"underloadList_number", u("СН-сетка")},
                                   {"underloadList_date", QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
                                   {"arrival_code", 2}});
}
void fillUnderloadItem(qv::ClientDataSet &items, int i)
{
    items.setValue(u"loItem_code", 1);
    items.setValue(u"uliWghtGr", i + 1);
}

// ---- the group's variables (administration)
int group(ItemGrids &t)
{
    const char *data = nullptr, *error = nullptr;
    IDbGate *admin = t.adminGate();
    if (!admin->Execute("exec service..qvGroup_write @engDescr='Grid', @rusDescr='Сетка', @prnLabel=null", data, error,
                        gateModeOpen, true)) {
        ADD_FAILURE() << (error ? error : "");
        return 0;
    }
    qv::ClientDataSet r;
    if (!r.loadPacket(QByteArray(data)))
        return 0;
    r.first();
    return r.value(0).toInt();
}
void fillVariable(qv::ClientDataSet &items, int i)
{
    items.setValue(u"varName", u("L%1").arg(i + 1));
    items.setValue(u"varValue", u("v"));
}

const GridKind kKinds[] = {
    {"DeclarationCargo", [] { return Form{std::make_unique<TfGTD>(), nullptr}; }, "grdCargoes", "cstmDeclDoc_id",
     declaration, fillCargo, labelled, "cstmDeclCargo_SN", {u("77"), u("72085200"), u("NEW"), u("12")}, u("NEW"), {},
     "select cargoDescription from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 order by cargoDescription", false},
    {"ContractServices", [] { return Form{std::make_unique<TfAgreement>(), nullptr}; }, "dbgServices", "agreement_id",
     contract, fillService, [](int i) { return QString::number(1000 + i + 1) + u("/1"); }, "serviceAmount", {u("77")},
     u("77/2"), pickService,
     "select cast(serviceAmount as int) || '/' || service_code as line from frwd.dbo.cmrAgrService "
     "where agreement_code = %1 order by serviceAmount", false},
    {"ReceivingActItems", [] { return Form{std::make_unique<TfRecAct>(), nullptr}; }, "dbgItems", "recAct_id",
     receivingAct, fillActItem, labelled, "containerN", {u("NEW"), u("22G1"), u("20"), u("5")}, u("NEW"), {},
     "select containerN, raItem_SN from frwd.dbo.vexpRaItem where recAct_code = %1 order by raItem_SN", true},
    {"BillGoods", [] { return Form{std::make_unique<TfExpBll>(), nullptr}; }, "dbgItems", "bll_id", bill, fillGoods,
     labelled, "cargoMark", {u("NEW"), u("S"), u("12"), u("10")}, u("NEW"), {},
     "select cargoMark from frwd.dbo.expBllGood where bll_code = %1 order by cargoMark", false},
    {"UnderloadItems", [] { return Form{std::make_unique<TfUL_list>(), nullptr}; }, "dbgPos", "underloadList_id",
     underloadList, fillUnderloadItem, [](int i) { return QString::number(i + 1) + u("/"); }, "uliWghtGr",
     {u("77")}, u("77/"), {},
     "select cast(uliWghtGr as int) || '/' || isnull(cast(uliWghtNt as int), '') as line from frwd.dbo.vexpUnderloadListItem "
     "where underloadList_code = %1 order by ulItem_id", false, false},
    {"GroupVariables", [] { return Form{nullptr, std::make_unique<TfGroup>()}; }, "", "gid", group, fillVariable,
     labelled, "varName", {u("NEW"), u("D"), u("V")}, u("NEW"), {},
     "select varName from service.dbo.qvUVariables where ucode = %1 order by varName", false, true, true, true},
};

std::vector<GridCase> allCases()
{
    std::vector<GridCase> out;
    for (const GridKind &k : kKinds)
        for (int lines : {1, 2, 3, 5, 8}) {
            for (int at = 0; at < lines; ++at)
                for (Step s : {Step::Enter, Step::Tab, Step::Untouched, Step::TypedThenDeleted})
                    out.push_back({&k, lines, at, s});
            out.push_back({&k, lines, lines, Step::DownOnLast});
        }
    return out;
}

class ItemGridCase : public ItemGrids, public ::testing::WithParamInterface<GridCase>
{
};

} // namespace

TEST_P(ItemGridCase, StoresExactlyTheLinesTyped)
{
    const GridCase c = GetParam();
    kind = c.kind;
    int &key = documents[kind->name];
    if (key == 0)
        key = kind->document(*this);
    ASSERT_GT(key, 0) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    Form form = kind->make();
    setLines(form, key, c.lines);
    if (HasFatalFailure())
        return;
    QStringList expected;
    for (int i = 0; i < c.lines; ++i)
        expected << kind->line(i);
    // Where the keys add no line, the clerk types on the line he stands on.
    const int typedOn = kind->addsLines ? c.at : std::min(c.at, c.lines - 1);

    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        grid->view()->setFocus();
        if (c.step == Step::DownOnLast) {
            grid->setCurrentRow(c.lines - 1);
            press(Qt::Key_Down);
        } else {
            grid->setCurrentRow(c.at);
            press(Qt::Key_Insert);
        }
        ASSERT_EQ(grid->currentRow(), typedOn);
        ASSERT_EQ(grid->model()->rowCount(), c.lines + (kind->addsLines ? 1 : 0));
        if (c.step != Step::Untouched) {
            goToColumn(grid, u(kind->startField));
            for (int i = 0; i < kind->typed.size(); ++i) {
                // Over what the cell holds, as a clerk types over a value.
                typeText(kind->typed[i]);
                const bool last = i + 1 == kind->typed.size();
                if (c.step == Step::Tab && !last) {
                    press(Qt::Key_Tab);
                } else {
                    press(Qt::Key_Return);
                    if (!last)
                        press(Qt::Key_Right);
                }
            }
            EXPECT_EQ(QApplication::focusWidget(), grid->view());
            auto onTypedLine = [&] {
                if (kind->sorted)
                    EXPECT_EQ(grid->model()->index(grid->currentRow(), grid->columnIndex(u(kind->startField))).data().toString(),
                              kind->typed[0]);
                else
                    EXPECT_EQ(grid->currentRow(), typedOn);
            };
            onTypedLine();
            if (kind->finishLine)
                kind->finishLine(*this, grid);
            onTypedLine();
            if (c.step == Step::TypedThenDeleted)
                press(Qt::Key_Delete, Qt::ControlModifier);
        }
        pressOk(window);
    }, key);
    // Nothing to store may still save the lines' numbers again.
    if (c.step != Step::Untouched && c.step != Step::TypedThenDeleted) {
        EXPECT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    }
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();

    if (kind->addsLines) {
        if (c.step != Step::Untouched && c.step != Step::TypedThenDeleted)
            expected.insert(c.at, kind->label);
    } else if (c.step == Step::TypedThenDeleted) {
        expected.removeAt(typedOn);
    } else if (c.step != Step::Untouched) {
        expected[typedOn] = kind->label;
    }
    QStringList got = stored(key);
    if (kind->numbered) {
        for (int i = 0; i < expected.size(); ++i)
            expected[i] = QString::number(i + 1) + u(":") + expected[i];
    } else {
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
    }
    EXPECT_EQ(got, expected) << gate().statements.mid(std::max(0, int(gate().statements.size()) - 30)).join(u("\n")).toStdString();
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryGrid, ItemGridCase, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<GridCase> &i) {
                             return std::string(i.param.kind->name) + "_" + std::to_string(i.param.lines) + "Lines_At"
                                    + std::to_string(i.param.at) + "_" + stepName(i.param.step);
                         });

namespace {

// Pictures of a route for a person to look at, beside the test binary.
QString shot(QWidget *window, const char *name)
{
    QDir().mkpath(u("item-grid-shots"));
    const QString path = QDir(u("item-grid-shots")).absoluteFilePath(u(name) + u(".png"));
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    return path;
}

class ItemGridRoutes : public ItemGrids
{
};

} // namespace

// The declaration with two cargo lines: line 2 clicked, Ins, F2, "77", Enter,
// then the next cells with Right and typing; the cargo of line 1 keeps its
// values and the new line holds what was typed.
TEST_F(ItemGridRoutes, DeclarationInsertOnTheSecondLine)
{
    kind = &kKinds[0];
    const int key = declaration(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    setLines(form, key, 2);
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        const QModelIndex second = grid->model()->index(1, 0);
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(second).center());
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        press(Qt::Key_Insert);
        press(Qt::Key_F2);
        typeText(u("77"));
        press(Qt::Key_Return);
        EXPECT_EQ(grid->currentRow(), 1);
        press(Qt::Key_Right);
        typeText(u("72085200"));
        press(Qt::Key_Tab);
        typeText(u("NEW"));
        press(Qt::Key_Tab);
        typeText(u("12"));
        press(Qt::Key_Return);
        EXPECT_EQ(grid->currentRow(), 1);
        shot(&window, "declaration-insert-on-line-2");
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString();
    qv::ClientDataSet &r = rows(u("select cstmDeclCargo_SN, cstmCargo_code, cargoDescription, cargoWeightGross "
                                  "from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 order by cstmDeclCargo_SN").arg(key));
    QStringList got;
    for (r.first(); !r.eof(); r.next())
        got << QStringList{r.text(0), r.text(1), r.text(2), r.text(3)}.join(u("|"));
    EXPECT_EQ(got, QStringList({u("1|72085100|L1|10"), u("2|72085100|L2|20"), u("77|72085200|NEW|12")}));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

// The contract's services: Ins on line 2, the amount typed, then the service
// picker from its cell's button: the pick lands on the new line.
TEST_F(ItemGridRoutes, ContractPickOnTheNewLine)
{
    kind = &kKinds[1];
    const int key = contract(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    setLines(form, key, 2);
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        grid->view()->setFocus();
        grid->setCurrentRow(1);
        press(Qt::Key_Insert);
        goToColumn(grid, u("serviceAmount"));
        typeText(u("77"));
        press(Qt::Key_Return);
        pickService(*this, grid);
        EXPECT_EQ(grid->currentRow(), 1);
        shot(&window, "contract-pick-on-new-line-2");
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString();
    qv::ClientDataSet &r = rows(u("select cast(serviceAmount as int) || '/' || service_code as line from frwd.dbo.cmrAgrService "
                                  "where agreement_code = %1 order by agrService_id").arg(key));
    QStringList got;
    for (r.first(); !r.eof(); r.next())
        got << r.text(0);
    EXPECT_EQ(got, QStringList({u("1001/1"), u("1002/1"), u("77/2")}));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

// The group card's variables: line 2 clicked, Ins, the name, description and
// value typed with Tab between them; the line waits for its value, then is
// stored whole, and the variables already there keep theirs.
TEST_F(ItemGridRoutes, GroupVariableTypedOnANewLine)
{
    kind = &kKinds[5];
    ASSERT_STREQ(kind->name, "GroupVariables");
    const int key = group(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    setLines(form, key, 2);
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        const QModelIndex second = grid->model()->index(1, 0);
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(second).center());
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        press(Qt::Key_Insert);
        EXPECT_EQ(grid->currentRow(), 1);
        typeText(u("NEW"));
        press(Qt::Key_Tab);
        typeText(u("D"));
        press(Qt::Key_Tab);
        typeText(u("V"));
        press(Qt::Key_Return);
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
        // The memo under the grid shows the value of the variable the clerk is on.
        auto *memo = window.findChild<QPlainTextEdit *>();
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toPlainText(), u("V"));
        shot(&window, "group-variable-on-new-line-2");
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    qv::ClientDataSet r;
    ASSERT_TRUE(r.loadPacket(gate().list(
        u("select varName || '|' || isnull(varDescr, '') || '|' || varValue as line from service.dbo.qvUVariables "
          "where ucode = %1 order by varName").arg(key))));
    QStringList got;
    for (r.first(); !r.eof(); r.next())
        got << r.text(0);
    EXPECT_EQ(got, QStringList({u("L1||v"), u("L2||v"), u("NEW|D|V")}));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}
