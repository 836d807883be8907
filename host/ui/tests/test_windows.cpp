/*
 * Tests the error window, SQL monitor, password dialog and loader window on their own, without a
 * main window. A FakeGate's errorFor callback decides which statements fail, and a RecordingUi
 * collects what the navigator would show. Queries run through the navigator fill its QueryLog,
 * which the monitor displays and the password checks read back. Modal windows run through
 * ScriptedDialogs, whose onExec inspects each window as it opens.
 */
#include "fakegate.h"
#include "gatecore.h"
#include "fchangepsw.h"
#include "ferrormessage.h"
#include "floader.h"
#include "fsqlmonitor.h"
#include "navigator.h"
#include "scripteddialogs.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The windows the navigator opens, recorded.
struct RecordingUi : qv::NavigatorUi {
    // Holds each error-window call as an (html, statement) pair, in the order the calls were made.
    QList<QPair<QString, QString>> errorWindows;
    QStringList messages;
    QvHandle AppHandle() override { return 0; }
    QvHandle MainWindow() override { return 0; }
    void ShowErrorMessage(const QString &html, const QString &sql) override { errorWindows.append({html, sql}); }
    void ShowError(const QString &text) override { messages << text; }
};

class WindowsTest : public ::testing::Test
{
protected:
    // Every test builds widgets, so the application object must exist first.
    void SetUp() override { ensureApp(); }
};

} // namespace

TEST_F(WindowsTest, ErrorWindowShowsStatementPageOnlyWithStatement)
{
    ScriptedDialogs dialogs;
    QList<bool> sqlPage;
    QStringList bodies;
    // Only the error window runs through these dialogs, which the static_cast depends on. Each run
    // records whether tab 1, the statement page, is visible and what the message says, and the
    // first page must be current.
    dialogs.onExec = [&](QDialog &d) {
        auto &w = static_cast<TfErrorMessage &>(d);
        sqlPage << w.pcError->isTabVisible(1);
        bodies << w.wbMessage->toPlainText().trimmed();
        EXPECT_EQ(w.pcError->currentIndex(), 0);
        return int(QDialog::Rejected);
    };
    qv::ErrorWindow errors(dialogs);
    errors.Show(QStringLiteral("<p>Login failed</p>"), QString());
    TfErrorMessage *first = errors.Window();
    errors.Show(QStringLiteral("<p>Нет таблицы</p>"), QStringLiteral("select * from t"));
    EXPECT_EQ(errors.Window(), first); // one window, reused
    // Without a statement the statement page is hidden, and with one it shows, in the same window
    // both times.
    EXPECT_EQ(sqlPage, (QList<bool>{false, true}));
    EXPECT_EQ(bodies, (QStringList{"Login failed", "Нет таблицы"}));
    EXPECT_EQ(first->mmSQL->toPlainText(), QStringLiteral("select * from t"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Ошибка приложения"));
}

// The gates' error tables as the window renders them: every entity is complete.
TEST_F(WindowsTest, ErrorWindowRendersTheGatesErrorTables)
{
    // Two diagnostics, each with a state, a native number and a text. errorHtml renders them as a
    // table in either style, and the window's plain text must show the values with every entity
    // decoded, leaving no stray &.
    const std::vector<qv::gate::Diag> diags{{QStringLiteral("42000"), 2812, QStringLiteral("Нет процедуры")},
                                            {QStringLiteral("28000"), 18456, QStringLiteral("Login failed")}};
    for (const qv::gate::ErrorStyle style : {qv::gate::ErrorStyle::Ado, qv::gate::ErrorStyle::Bde}) {
        TfErrorMessage window;
        window.SetError(QString::fromUtf8(qv::gate::errorHtml(QStringLiteral("Ошибка"), diags, style)),
                        QStringLiteral("exec x"));
        const QString shown = window.wbMessage->toPlainText();
        EXPECT_FALSE(shown.contains(QLatin1String("&nbsp"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u'&')) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("42000"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("2812"))) << shown.toStdString();
    }
}

TEST_F(WindowsTest, SqlMonitorListsTheLogAndShowsErrors)
{
    FakeGate gate;
    // Only statements starting with "bad" fail, with html that the monitor shows as plain text.
    gate.errorFor = [](const QString &sql) { return sql.startsWith("bad") ? QStringLiteral("<b>ошибка</b>") : QString(); };
    RecordingUi ui;
    TNavigator nav(qv::NavigatorContext{&gate, nullptr, nullptr, QString(), &ui});
    const char *data = nullptr;
    const char *error = nullptr;
    // Both queries enter the log, whether they fail or not.
    nav.OpenQuery("select 1", data, error, gateModeOpen, false, false);
    nav.OpenQuery("bad statement", data, error, gateModeOpen, false, false);

    TfSqlMonitor monitor(nav.QueryLog());
    monitor.show();
    ASSERT_EQ(monitor.lvMonitor->topLevelItemCount(), 2);
    EXPECT_EQ(monitor.lvMonitor->topLevelItem(0)->text(0), QStringLiteral("select 1"));
    // Selecting the failed entry fills the statement pane and switches to page 1, the message.
    // Selecting the successful one goes back to page 0, and clearing the selection empties the
    // statement.
    monitor.lvMonitor->setCurrentItem(monitor.lvMonitor->topLevelItem(1));
    EXPECT_EQ(monitor.mmSQL->toPlainText(), QStringLiteral("bad statement"));
    EXPECT_EQ(monitor.pcMonitor->currentIndex(), 1);
    EXPECT_EQ(monitor.wbMessage->toPlainText().trimmed(), QStringLiteral("ошибка"));
    monitor.lvMonitor->setCurrentItem(monitor.lvMonitor->topLevelItem(0));
    EXPECT_EQ(monitor.pcMonitor->currentIndex(), 0);
    monitor.lvMonitor->clearSelection();
    EXPECT_TRUE(monitor.mmSQL->toPlainText().isEmpty());
    // Not refreshed while open; shown again, it takes the new entries.
    nav.OpenQuery("select 2", data, error, gateModeOpen, false, false);
    EXPECT_EQ(monitor.lvMonitor->topLevelItemCount(), 2);
    monitor.hide();
    monitor.show();
    EXPECT_EQ(monitor.lvMonitor->topLevelItemCount(), 3);
}

TEST_F(WindowsTest, PasswordChangeChecksThenSendsMaskedInTheLog)
{
    FakeGate gate;
    RecordingUi ui;
    TNavigator nav(qv::NavigatorContext{&gate, nullptr, nullptr, QString(), &ui});
    ScriptedDialogs dialogs;
    TfChangePsw dialog(nav, dialogs);
    dialog.show();

    struct Case {
        const char *current, *fresh, *confirm, *message;
    };
    // Each case is refused by the dialog before anything is sent. The first, six characters with
    // its blank, gets the length message, while the fourth, longer, gets the blank message.
    const Case refused[] = {
        {"old", "12345 ", "12345 ", "Длина пароля 6 или более символов."},
        {"secret1", "secret1", "secret1", "Новый и старый должны различаться."},
        {"old", "secret1", "secret2", "Новый пароль и подверждение не одинаковыю"},
        {"operator", "newpass1 ", "newpass1 ", "Пароль не может начинаться или заканчиваться пробелом."},
    };
    for (const Case &c : refused) {
        dialog.edCurPsw->setText(QString::fromUtf8(c.current));
        dialog.edNewPsw->setText(QString::fromUtf8(c.fresh));
        dialog.edConfirm->setText(QString::fromUtf8(c.confirm));
        dialog.btnOkClick();
        EXPECT_EQ(dialogs.errors.last(), QString::fromUtf8(c.message));
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_TRUE(gate.sent.isEmpty());

    // The server refuses: its text in the error window, the dialog stays.
    gate.errorFor = [](const QString &) { return QStringLiteral("Old password incorrect"); };
    // The current password contains an apostrophe. The gate must receive it doubled, while the
    // error window's statement shows only the masked form.
    dialog.edCurPsw->setText(QStringLiteral("o'ld"));
    dialog.edNewPsw->setText(QStringLiteral("new-secret"));
    dialog.edConfirm->setText(QStringLiteral("new-secret"));
    dialog.btnOkClick();
    ASSERT_EQ(ui.errorWindows.size(), 1);
    EXPECT_EQ(ui.errorWindows[0].second, QStringLiteral("sp_password '***', '***'"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialogs.infos.isEmpty());

    gate.errorFor = [](const QString &) { return QString(); };
    // Same fields, but the gate now succeeds. The sent statement has the apostrophe doubled as in
    // an SQL literal and the dialog accepts. Every log entry, the failed one included, is masked.
    dialog.btnOkClick();
    EXPECT_EQ(gate.sent.last(), QStringLiteral("sp_password 'o''ld', 'new-secret'"));
    EXPECT_EQ(dialogs.infos, QStringList{QStringLiteral("Ваш пароль успешно изменен.")});
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    for (int i = 0; i < nav.QueryLog().Count(); ++i)
        EXPECT_EQ(nav.QueryLog().Query(i), QStringLiteral("sp_password '***', '***'"));
}

TEST_F(WindowsTest, LoaderPictureRisesWithProgress)
{
    // VisiblePart keeps the bottom share of the height given by the percent. At 30 on a height of
    // 50 the share is 15 rows starting at y 35, at 0 it is empty at the bottom edge, and at 100 it
    // is the whole picture.
    EXPECT_EQ(TfLoader::VisiblePart(QSize(100, 50), 0), QRect(0, 50, 100, 0));
    EXPECT_EQ(TfLoader::VisiblePart(QSize(100, 50), 30), QRect(0, 35, 100, 15));
    EXPECT_EQ(TfLoader::VisiblePart(QSize(100, 50), 100), QRect(0, 0, 100, 50));

    TfLoader plain;
    // A missing file leaves the loader at its default size of 280 by 89, with the loading label
    // still shown.
    EXPECT_FALSE(plain.LoadPicture(QStringLiteral("/nonexistent.jpg")));
    EXPECT_EQ(plain.size(), QSize(280, 89));
    EXPECT_FALSE(plain.lblLoading->isHidden());

    // A white background is cut out of the window.
    QTemporaryDir dir;
    // A 40 by 20 white image with a dark blue block from x 10 to 29 and y 5 to 14. After loading,
    // the window takes the image size, hides the label and the bar, and its mask keeps the block
    // point (15,10) but drops the white corner (2,2).
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 30; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 128));
    const QString file = dir.filePath(QStringLiteral("splash.png"));
    ASSERT_TRUE(picture.save(file));
    TfLoader shaped;
    ASSERT_TRUE(shaped.LoadPicture(file));
    EXPECT_EQ(shaped.size(), QSize(40, 20));
    EXPECT_TRUE(shaped.lblLoading->isHidden());
    EXPECT_TRUE(shaped.pbMain->isHidden());
    const QRegion region = shaped.mask();
    EXPECT_TRUE(region.contains(QPoint(15, 10)));
    EXPECT_FALSE(region.contains(QPoint(2, 2)));
    // SetProgress stores the percent that Progress returns, even while the bar is hidden.
    shaped.SetProgress(50);
    EXPECT_EQ(shaped.Progress(), 50);
}
