// The windows over the cards: what the user card's window shows and writes,
// and the folder tree viewer built from a reply, played offscreen.
#include "fakehost.h"
#include "forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// Finds the window being shown and hands it to the script.
void whenShown(const std::function<void(QWidget *)> &script)
{
    QTimer::singleShot(0, [script] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        script(w);
    });
}

QPushButton *button(QWidget *w, const char *text)
{
    for (auto *b : w->findChildren<QPushButton *>())
        if (b->text() == u(text))
            return b;
    return nullptr;
}

TEST(AdminForms, UserWindowWritesTypedValuesAndTheMaskedPassword)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    nav.answer = [](const QString &sql) {
        if (sql.contains(u("qvUser_write")))
            return Answer{true, packet({intField("uid")}, {{5}})};
        return Answer{};
    };
    TfUser form;
    QvHandle shownHandle = 0;
    whenShown([&](QWidget *w) {
        shownHandle = form.GetHandle();
        const auto edits = w->findChildren<QLineEdit *>();
        ASSERT_GE(edits.size(), 6);
        edits[0]->setText(u("ivanov"));
        emit edits[0]->textEdited(u("ivanov"));
        QLineEdit *pw = nullptr;
        for (auto *e : edits)
            if (e->echoMode() == QLineEdit::Password)
                pw = e;
        ASSERT_NE(pw, nullptr);
        pw->setText(u("pw1"));
        emit pw->textEdited(u("pw1"));
        button(w, "Ok")->click();
    });
    const char *res = nullptr;
    ASSERT_EQ(form.Execute(cmdDocNew, 0, 0, &folder, res), resChanged);
    EXPECT_NE(shownHandle, QvHandle(0));
    EXPECT_EQ(form.GetHandle(), QvHandle(0));
    ASSERT_EQ(nav.statements.size(), 1);
    EXPECT_TRUE(nav.statements[0].contains(u("@srvName='ivanov'")));
    EXPECT_TRUE(nav.statements[0].endsWith(u("@password='pw1'")));
    EXPECT_EQ(keysOf(res, "uid"), QList<int>{5});
}

TEST(AdminForms, FolderTreeShowsOnlyRowsUnderTopFolders)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    nav.answer = [](const QString &sql) {
        if (sql.startsWith(u("exec service..qvFolders_get @ugid =3")))
            return Answer{true, packet({intField("folder_id"), intField("folder_pid"), textField("folderText", 255)},
                                       {{1, QVariant(), u("Корень")}, {2, 1, u("Дочерняя")}, {3, 42, u("Сирота")}})};
        return Answer{};
    };
    ScriptedDialogs prompts;
    TfFolder window(nullptr, prompts);
    int topLevel = -1, children = -1;
    whenShown([&](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>();
        topLevel = tree->topLevelItemCount();
        children = tree->topLevelItem(0)->childCount();
        static_cast<QDialog *>(w)->reject();
    });
    window.EditFolders(&folder, 3);
    EXPECT_EQ(topLevel, 1);
    EXPECT_EQ(children, 1);
    EXPECT_EQ(nav.statements.first(), u("exec service..qvFolders_get @ugid =3"));
}

} // namespace
