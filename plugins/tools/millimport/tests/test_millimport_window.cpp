// The import window played offscreen: the workbook and sheet steps over real
// workbooks, and the transfer against a recording host.
#include "fakehost.h"
#include "layoutcheck.h"
#include "registerbook.h"
#include "uVarnel_exl.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Stands in for the user's dialogs: each message is recorded with an "error: " or "info: " prefix
// so tests compare exact wording. exec only counts the call and returns Rejected, so no modal loop
// ever blocks a test.
class ScriptedPrompter : public qv::UiPrompter
{
public:
    QStringList said; // "info: ..." / "error: ..."
    int shown = 0;
    void error(QWidget *, const QString &text) override { said << QStringLiteral("error: ") + text; }
    void information(QWidget *, const QString &text) override { said << QStringLiteral("info: ") + text; }
    int exec(QDialog &) override
    {
        ++shown;
        return QDialog::Rejected;
    }
};

// Adds a record of user variables on top of the SQL statements and answers that RecordingNavigator
// already keeps.
class HostNavigator : public qvtest::RecordingNavigator
{
public:
    struct Variable
    {
        QString name;
        QVariant value;
        bool noSave;
    };
    QList<Variable> variables;
    // Only the name, value and NoSave flag are kept; the third bool is ignored.
    void SetUserVariable(const char *Name, const QVariant &Value, bool, bool NoSave) override
    {
        variables.append({QString::fromUtf8(Name), Value, NoSave});
    }
};

// Prefix match, because the rest of the statement carries the row's ID_SHPR value, e.g. "@ID_SHPR
// = 'VS-1'".
bool isCheck(const QString &sql) { return sql.startsWith(QStringLiteral("exec frwd..shpdCargo_exists ")); }
// The three exact statements that wrap a transfer; the helpers below drop them so counts reflect
// rows only.
bool isTransaction(const QString &sql)
{
    return sql == u"begin tran" || sql == u"commit tran" || sql == u"if @@trancount > 0 rollback";
}

class ImportWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window.setPrompter(&prompter);
        window.setNavigator(&nav);
        // Default host: each existence check answers one row with shpdCargo_id 0, and every other
        // statement gets a save reply carrying id 5. With these answers the transfers below report
        // every row as added, none replaced.
        nav.answer = [](const QString &sql) {
            if (isCheck(sql))
                return qvtest::Answer{true, qvtest::packet({qvtest::intField("shpdCargo_id")}, {{0}})};
            return qvtest::Answer{true, qvtest::saveReply("shpdCargo_id", 5)};
        };
    }

    // A register of `rows` wagons, the n-th on wagon 5234567n with a waybill of 0n.03.2015.
    QString workbook(const char *name, int rows)
    {
        // Day r is used as the waybill day, so rows must stay within 1..31. For r = 2 this gives
        // carrier 52345672 and a waybill dated 2 March 2015, the values checked in
        // TransferSendsEveryRowAndSaysSo.
        const QString path = dir.filePath(QString::fromUtf8(name));
        QList<qvtest::RegisterWagon> wagons;
        for (int r = 1; r <= rows; ++r)
            wagons.append({QStringLiteral("VS-%1").arg(r), 0, 52345670.0 + r, QDate(2015, 3, r)});
        QString error;
        EXPECT_TRUE(qvtest::writeRegister(path, QStringLiteral("Март"), wagons, &error)) << error.toStdString();
        return path;
    }
    QString notAWorkbook()
    {
        // A plain text file given an .xls extension, so the extension alone cannot make it pass as
        // a workbook.
        const QString path = dir.filePath(QStringLiteral("notes.xls"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("IDW1;ZAVOD\n");
        return path;
    }
    // Only the per-row save statements, with both checks and transaction statements removed.
    QStringList saves() const
    {
        QStringList out;
        for (const QString &s : nav.statements)
            if (!isCheck(s) && !isTransaction(s))
                out << s;
        return out;
    }
    // Checks and saves, without the transaction around them.
    static QStringList rowStatements(const QStringList &statements)
    {
        QStringList out;
        for (const QString &s : statements)
            if (!isTransaction(s))
                out << s;
        return out;
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    HostNavigator nav;
    // Fields are destroyed in reverse order, so the window goes first while the prompter and
    // navigator it points to still exist.
    TfVarnelEls window;
};

} // namespace

TEST_F(ImportWindow, StartsWithoutData)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Импорт данных - отгрузка с \"Варнельская сталь\""));
    EXPECT_FALSE(window.btnSave->isEnabled());
    EXPECT_EQ(window.btnSave->text(), QStringLiteral("нет данных"));
    EXPECT_EQ(window.btnCancel->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(window.edFileName->isReadOnly());
    EXPECT_EQ(window.edYear->minimum(), 2014);
    EXPECT_EQ(window.edYear->maximum(), 2100);
    EXPECT_EQ(window.edYear->text(), QStringLiteral("2015"));
    EXPECT_EQ(window.edMonth->count(), 12);
    EXPECT_EQ(window.edMonth->itemText(0), QStringLiteral("01 - январь"));
    EXPECT_EQ(window.edMonth->itemText(11), QStringLiteral("12 - декабрь"));
    // Index -1 means no month is chosen until the user picks one.
    EXPECT_EQ(window.edMonth->currentIndex(), -1);
    EXPECT_TRUE(window.cbReplaceRow->isChecked());
    EXPECT_EQ(window.cbReplaceRow->text(), QStringLiteral("заменять существующие записи"));
    EXPECT_EQ(window.lvErrorLog->headerItem()->text(0), QStringLiteral("SQLState"));
    EXPECT_EQ(window.lvErrorLog->headerItem()->text(2), QStringLiteral("Description"));
}

TEST_F(ImportWindow, WorkbookStepOpensTheFirstSheet)
{
    const QString path = workbook("reg.xlsx", 3);
    // The chooser is injected so the step runs without a real file dialog; the window uses
    // whatever path it returns.
    window.setFileChooser([&](QWidget *) { return path; });
    window.btnFileName->click();

    EXPECT_EQ(window.edFileName->text(), path);
    EXPECT_EQ(window.workbookPath(), path);
    ASSERT_EQ(nav.variables.size(), 1);
    EXPECT_EQ(nav.variables[0].name, QStringLiteral("KALMET_FILE_NAME"));
    EXPECT_EQ(nav.variables[0].value.toString(), path);
    // The path is stored with NoSave set, and it is the only variable set on opening.
    EXPECT_TRUE(nav.variables[0].noSave);
    EXPECT_EQ(window.edSheets->count(), 1);
    EXPECT_EQ(window.edSheets->currentText(), QStringLiteral("Март"));
    EXPECT_TRUE(window.btnSave->isEnabled());
    EXPECT_EQ(window.btnSave->text(), QStringLiteral("сохранить в БД"));
    EXPECT_TRUE(window.cbReplaceRow->isEnabled());
    EXPECT_EQ(window.pcSteps->currentWidget(), window.tsLog);
    // The progress maximum equals the sheet's row count, here 3.
    EXPECT_EQ(window.pbSaveProg->maximum(), 3);
    EXPECT_EQ(window.sheetRows().recordCount(), 3);
    // Opening and reading the workbook sends no SQL; statements go out only on transfer.
    EXPECT_TRUE(nav.statements.isEmpty());

    // A cancelled file dialog changes nothing.
    window.setFileChooser([](QWidget *) { return QString(); });
    // An empty path from the chooser counts as a cancel, leaving the earlier workbook and its
    // state in place.
    window.btnFileName->click();
    EXPECT_EQ(window.workbookPath(), path);
    EXPECT_TRUE(window.btnSave->isEnabled());
}

TEST_F(ImportWindow, FailedWorkbookLeavesNoData)
{
    window.openWorkbook(workbook("reg.xlsx", 2));
    ASSERT_TRUE(window.btnSave->isEnabled());
    const QString bad = notAWorkbook();
    // A failed open after a good one must clear the earlier sheet. The file field still shows the
    // bad path, but workbookPath() is empty.
    window.openWorkbook(bad);
    EXPECT_EQ(window.edFileName->text(), bad);
    EXPECT_TRUE(window.workbookPath().isEmpty());
    EXPECT_FALSE(window.btnSave->isEnabled());
    EXPECT_EQ(window.btnSave->text(), QStringLiteral("нет данных"));
    EXPECT_FALSE(window.cbReplaceRow->isEnabled());
    EXPECT_EQ(window.edSheets->count(), 0);
    EXPECT_EQ(window.pcSteps->currentWidget(), window.tsError);
    EXPECT_TRUE(window.lblError->text().contains(QStringLiteral("не является книгой Excel")));
    EXPECT_EQ(nav.variables.size(), 1); // only the good workbook was remembered
    // The failure is shown on the error page, not through a message box.
    EXPECT_TRUE(prompter.said.isEmpty());
}

TEST_F(ImportWindow, TransferSendsEveryRowAndSaysSo)
{
    window.openWorkbook(workbook("reg.xlsx", 2));
    // The year and month come from these controls, not from the waybills: index 4 is sent as
    // @shMonth = 5, and 2016 as @shYear.
    window.edYear->setValue(2016);
    window.edMonth->setCurrentIndex(4);
    window.btnSave->click();

    // Two rows, each sent as a check followed by a save, give 4 statements.
    EXPECT_EQ(rowStatements(nav.statements).size(), 4);
    EXPECT_EQ(rowStatements(nav.statements)[0], QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = 'VS-1'"));
    const QStringList s = saves();
    ASSERT_EQ(s.size(), 2);
    // @shpdCargo_id is null because the check returned 0. @fileName carries only the file name
    // without its directory, and @fileRowNN counts data rows from 1.
    EXPECT_TRUE(s[0].startsWith(QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'reg.xlsx', "
                                               "@fileRowNN = 1, @shYear = 2016, @shMonth = 5, ")))
        << s[0].toStdString();
    EXPECT_TRUE(s[1].contains(QStringLiteral("@fileRowNN = 2, ")));
    EXPECT_TRUE(s[1].contains(QStringLiteral("@carrierNumber = '52345672', ")));
    EXPECT_TRUE(s[1].contains(QStringLiteral("@waybillDate = '20150302 00:00', ")));
    EXPECT_TRUE(s[1].contains(QStringLiteral("@cargoSizeS = '10*1500', ")));
    EXPECT_EQ(prompter.said,
              QStringList{QStringLiteral("info: Данные перенесены.\nЗаписано строк: 2 (добавлено: 2, заменено: 0).")});
    // After a full run the progress value equals the number of rows sent.
    EXPECT_EQ(window.pbSaveProg->value(), 2);
    EXPECT_EQ(window.lastSaveReply().recordCount(), 1);

    // A refused check ends the transfer (the host has shown the server's error)
    // with where it stopped, and the run is rolled back.
    prompter.said.clear();
    nav.statements.clear();
    // The transaction statements and saves are accepted, but every check is refused, so the run
    // stops at the first check.
    nav.answer = [](const QString &sql) { return qvtest::Answer{!isCheck(sql), {}}; };
    window.btnSave->click();
    // Only the first row's check went out before the stop.
    EXPECT_EQ(rowStatements(nav.statements).size(), 1);
    EXPECT_EQ(nav.statements.last(), QStringLiteral("if @@trancount > 0 rollback"));
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("info: Перенос остановлен на строке 2 листа: сервер не принял "
                                                        "запрос.\nНичего не записано: реестр остался таким, каким был до переноса.")});
    // The save button is enabled again after the stop, so the transfer can be run again.
    EXPECT_TRUE(window.btnSave->isEnabled());
}

TEST_F(ImportWindow, EmptySheetIsDoneAtOnce)
{
    window.openWorkbook(workbook("empty.xlsx", 0));
    ASSERT_TRUE(window.btnSave->isEnabled());
    // A sheet with no rows still enables saving, but the click sends nothing, not even the
    // transaction statements.
    window.btnSave->click();
    EXPECT_TRUE(nav.statements.isEmpty());
    EXPECT_EQ(prompter.said,
              QStringList{QStringLiteral("info: Данные перенесены.\nЗаписано строк: 0 (добавлено: 0, заменено: 0).")});
}

TEST_F(ImportWindow, SecondClickDuringATransferIsIgnored)
{
    window.openWorkbook(workbook("reg.xlsx", 2));
    bool clicked = false;
    // The nested click and open run inside the host's first answer, that is, in the middle of the
    // transfer. other.xlsx is never written, so if the open were acted on the file name shown
    // would change.
    nav.answer = [&](const QString &sql) {
        if (!clicked) {
            clicked = true;
            window.btnSave->click();                            // arrives while rows are sent
            window.openWorkbook(dir.filePath("other.xlsx"));   // so does a new file
        }
        if (isCheck(sql))
            return qvtest::Answer{true, qvtest::packet({qvtest::intField("shpdCargo_id")}, {{0}})};
        return qvtest::Answer{true, qvtest::saveReply("shpdCargo_id", 5)};
    };
    window.btnSave->click();
    EXPECT_EQ(rowStatements(nav.statements).size(), 4);
    EXPECT_EQ(prompter.said,
              QStringList{QStringLiteral("info: Данные перенесены.\nЗаписано строк: 2 (добавлено: 2, заменено: 0).")});
    // The file field still shows the first workbook, so the open requested during the transfer was
    // ignored.
    EXPECT_EQ(window.edFileName->text(), dir.filePath("reg.xlsx"));
}

TEST_F(ImportWindow, ExecuteShowsTheWindowWithTheHostsNavigator)
{
    HostNavigator host;
    // Cleared so that the only navigator available is the one Execute receives.
    window.setNavigator(nullptr);
    const char *res = "x";
    // Execute shows the window once through the prompter; the prompter's Rejected result still
    // yields resOk.
    EXPECT_EQ(window.Execute(cmdDocEdit, 7, 8, &host, res), resOk);
    EXPECT_EQ(prompter.shown, 1);
    window.openWorkbook(workbook("reg.xlsx", 1));
    ASSERT_EQ(host.variables.size(), 1); // the host's navigator is the one kept
    window.btnSave->click();
    EXPECT_EQ(rowStatements(host.statements).size(), 1); // the host answered nothing: the transfer stopped
    EXPECT_NE(window.GetHandle(), QvHandle(0));
}

TEST_F(ImportWindow, CancelDuringATransferStopsAfterTheCurrentRow)
{
    window.openWorkbook(workbook("reg.xlsx", 4));
    int saved = 0;
    nav.answer = [&](const QString &sql) {
        if (isCheck(sql))
            return qvtest::Answer{true, qvtest::packet({qvtest::intField("shpdCargo_id")}, {{0}})};
        // The counter only moves on save statements, so the cancel lands while the second row's
        // save is being answered.
        if (!isTransaction(sql) && ++saved == 2)
            window.btnCancel->click(); // the user's click, handled while row 2 is sent
        return qvtest::Answer{true, qvtest::saveReply("shpdCargo_id", 5)};
    };
    window.btnSave->click();
    // The row in progress is finished and the run is committed, not rolled back. The two rows
    // saved are kept, unlike after a refused check.
    EXPECT_EQ(saves().size(), 2);
    EXPECT_EQ(nav.statements.last(), QStringLiteral("commit tran"));
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("info: Перенос прерван пользователем.\nЗаписано строк: 2 "
                                                        "(добавлено: 2, заменено: 0).")});
    // Result 0 means the dialog was not finished by the cancel made during the transfer.
    EXPECT_EQ(window.result(), 0); // the window was not closed by the click
    EXPECT_FALSE(window.isTransferring());

    // Out of a transfer the button closes the window.
    window.btnCancel->click();
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
}

TEST_F(ImportWindow, SheetThatCannotBeSentIsRefusedWhereTheUserSeesIt)
{
    const struct
    {
        const char *file;
        QStringList titles;
        QList<qvtest::RegisterWagon> wagons;
        const char *message;
    } cases[] = {
        {"razmer.xlsx", {"IDW1", "ZAVOD", "N", "NPLATF", "NWAG", "OWNER", "NNAKLZD", "DATAOTPW", "DATAPRZD", "CCD_VPD",
                         "COMMENTS", "KONTRNEXP", "KONTRN", "SPECIF", "ORDER2", "CERTIF", "ETSNG", "WBRUTTO", "WNETTO",
                         "PCS", "BRAND", "MARKA", "RAZMER"},
         {{"A-1", 0, 94000001, QDate(2015, 4, 1)}},
         "На листе нет столбца \"RAZM\". Данные не перенесены."},
        {"weight.xlsx", {},
         {{"A-1", 0, 94000001, QDate(2015, 4, 1)}, {"A-2", 0, 94000002, QDate(2015, 4, 2), 0, QStringLiteral("12,5")}},
         "Данные не перенесены: эти значения нельзя записать в реестр.\nСтрока 3, столбец \"WBRUTTO\": \"12,5\" — не "
         "число.\nИсправьте лист и повторите перенос."},
    };
    for (const auto &c : cases) {
        prompter.said.clear();
        nav.statements.clear();
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        QString error;
        ASSERT_TRUE(qvtest::writeRegister(path, QStringLiteral("Март"), c.wagons, &error, c.titles));
        window.openWorkbook(path);
        window.btnSave->click();
        // Both problems are caught before any SQL is sent, including the transaction statements.
        EXPECT_TRUE(nav.statements.isEmpty()) << c.file;
        EXPECT_EQ(prompter.said, QStringList{QStringLiteral("error: ") + QString::fromUtf8(c.message)}) << c.file;
        EXPECT_EQ(window.pcSteps->currentWidget(), window.tsError);
        // The same text goes to the error message and to the error page label.
        EXPECT_EQ(window.lblError->text(), QString::fromUtf8(c.message));
    }
}

TEST_F(ImportWindow, OpensReadableBeforeAndAfterAWorkbook)
{
    struct Case {
        const char *name;
        // With rows 0 the window is checked as first opened; otherwise a workbook of that many
        // rows is loaded first.
        int rows; // 0: no workbook yet
    };
    const Case cases[] = {{"tools-import-empty", 0}, {"tools-import-workbook", 3}};
    for (const Case &c : cases) {
        if (c.rows > 0)
            window.openWorkbook(workbook("reg.xlsx", c.rows));
        // Returns one line per problem found at the window's opening size, so an empty list
        // passes; the name labels the case.
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(&window, QString::fromLatin1(c.name));
        EXPECT_TRUE(problems.isEmpty()) << c.name << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
        // Hidden again, so the next case starts from a hidden window.
        window.hide();
    }
}
