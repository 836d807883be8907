// The windows over the cards: what the user card's window shows and writes,
// and the folder tree viewer built from a reply, played offscreen.
#include "editorform.h"
#include "fakehost.h"
#include "forms.h"
#include "gridfind.h"
#include "modalscript.h"
#include "qv/datagrid.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

QPushButton *button(QWidget *w, const char *text)
{
    for (auto *b : w->findChildren<QPushButton *>())
        if (b->text() == u(text))
            return b;
    return nullptr;
}

// The callback given to whenShown plays the administrator inside the modal user card: it types a
// login and a password, then presses "Ok" so that Execute returns.
TEST(AdminForms, UserWindowWritesTypedValuesAndTheMaskedPassword)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    // Only the write statement gets a reply, a one-row packet with uid 5, which is what keysOf
    // later reads back out of res.
    nav.answer = [](const QString &sql) {
        if (sql.contains(u("qvUser_write")))
            return Answer{true, packet({intField("uid")}, {{5}})};
        return Answer{};
    };
    TfUser form;
    // The card's handle is read while the window is open; the check after Execute shows that the
    // handle is held only for as long as the card is shown.
    QvHandle shownHandle = 0;
    whenShown([&](QWidget *w) {
        shownHandle = form.GetHandle();
        const auto edits = w->findChildren<QLineEdit *>();
        // The first line edit is the login field: the statement below must carry
        // @srvName='ivanov'.
        ASSERT_GE(edits.size(), 6);
        edits[0]->setText(u("ivanov"));
        // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand for the
        // card's edit handlers to see the change as typed.
        emit edits[0]->textEdited(u("ivanov"));
        // The password field is found by its echo mode, not by its position, so the check holds
        // however the fields are ordered.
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
    // endsWith shows that the password is the last parameter of the write statement, passed as
    // typed.
    EXPECT_TRUE(nav.statements[0].endsWith(u("@password='pw1'")));
    EXPECT_EQ(keysOf(res, "uid"), QList<int>{5});
}

// The reply holds three rows: row 1 has a null parent and becomes the single top item, row 2 hangs
// under it, and row 3 points at parent 42, which is absent, so it is not shown.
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
        // With 1 top item and 1 child, the orphan row 3 is dropped rather than promoted to a
        // second top item.
        children = tree->topLevelItem(0)->childCount();
        // Rejecting the dialog ends its modal loop, so that EditFolders returns and the counts can
        // be checked.
        static_cast<QDialog *>(w)->reject();
    });
    window.EditFolders(&folder, 3);
    EXPECT_EQ(topLevel, 1);
    EXPECT_EQ(children, 1);
    EXPECT_EQ(nav.statements.first(), u("exec service..qvFolders_get @ugid =3"));

    // A group's card asks for the group's tree, never the user's of that number.
    nav.statements.clear();
    // A new callback replaces the first one for the group's window, which is closed at once
    // because only its statement matters.
    whenShown([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    TfFolder group(nullptr, prompts);
    group.EditFolders(&folder, 3, admin::FolderOwner::Group);
    EXPECT_EQ(nav.statements.first(), u("exec service..qvFolders_get @ugid =3, @isGroup = 1"));
}

TEST(AdminForms, FolderStatementNamesWhoseTreeItIs)
{
    const struct
    {
        int key;
        admin::FolderOwner owner;
        const char *sql;
    } cases[] = {
        {1, admin::FolderOwner::User, "exec service..qvFolders_get @ugid =1"},
        {1, admin::FolderOwner::Group, "exec service..qvFolders_get @ugid =1, @isGroup = 1"},
        {0, admin::FolderOwner::Group, "exec service..qvFolders_get @ugid =0, @isGroup = 1"},
    };
    // foldersText appends ", @isGroup = 1" only for a group owner, and a key of 0 is still written
    // into the statement as given.
    for (const auto &c : cases)
        EXPECT_EQ(admin::foldersText(u("service"), c.key, c.owner), u(c.sql));
}

// Each case feeds bytes to IconStore::masked and counts the pixels left non-zero: the 4x3 bitmap
// keeps only the one pixel that differs from its magenta background, so 1 of its 12 pixels stays.
TEST(AdminForms, UnreadablePictureShowsAsAnEmptyIcon)
{
    QImage drawn(4, 3, QImage::Format_RGB32);
    drawn.fill(QColor(255, 0, 255)); // the bottom-left colour: the background
    drawn.setPixel(1, 1, qRgb(10, 20, 30));
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(drawn.save(&buffer, "BMP"));
    }
    // A 4000 x 4000 picture: held at the 16 pixels of its slot.
    QByteArray large;
    {
        // The single white pixel sits at the bottom-left corner, and the expected 256 means that
        // every pixel of the 16x16 result stays visible.
        QImage drawn(4000, 4000, QImage::Format_RGB32);
        drawn.fill(qRgb(200, 0, 0));
        drawn.setPixel(0, 3999, qRgb(255, 255, 255));
        QBuffer buffer(&large);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(drawn.save(&buffer, "PNG"));
    }
    const struct
    {
        const char *what;
        QByteArray bytes;
        QSize size;
        int opaque; // pixels left visible
    } cases[] = {
        {"a bitmap", bmp, QSize(4, 3), 1},
        {"a large picture", large, QSize(16, 16), 256},
        {"nothing stored", QByteArray(), QSize(16, 16), 0},
        {"not a picture", QByteArray("BM\x10\x00 not really a bitmap", 24), QSize(16, 16), 0},
        {"a cut bitmap", bmp.left(20), QSize(16, 16), 0},
    };
    for (const auto &c : cases) {
        // The same answer every time: nothing of the memory the image came from shows.
        for (int round = 0; round < 3; ++round) {
            const QImage icon = admin::IconStore::masked(c.bytes);
            ASSERT_EQ(icon.size(), c.size) << c.what;
            int opaque = 0;
            // A pixel value of 0 counts as hidden, and any other value counts as visible.
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    opaque += icon.pixel(x, y) != 0;
            EXPECT_EQ(opaque, c.opaque) << c.what;
        }
    }
}

} // namespace

namespace {

// Answers the picture statements and the key query as the server would.
class ImageNavigator : public RecordingNavigator
{
public:
    // Keeps each parameterised call's values as a list, so the test can read them by position.
    QList<QVariantList> params;
    bool OpenQueryParams(const char *SQL, const char *names, const QVariant &values, const char *&Data,
                         const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        // The bracketed parameter names are part of each recorded statement, so the test can match
        // the whole insert, names included.
        statements << QString::fromUtf8(SQL) + QStringLiteral(" [") + QString::fromUtf8(names) + QLatin1Char(']');
        modes << Mode;
        params << values.toList();
        // Reports success with no rows and no error text.
        Data = nullptr;
        ErrorText = "";
        return true;
    }
};

TEST(AdminForms, IconEditorSavesANewIconAndAsksBeforeDroppingAnEdit)
{
    ImageNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    // The insert returns no rows; "select @@identity" then supplies 31 as the new row's key.
    nav.answer = [](const QString &sql) {
        if (sql == QStringLiteral("select @@identity"))
            return Answer{true, packet({intField("COLUMN1")}, {{31}})};
        if (sql.contains(QStringLiteral("qvImages_list")))
            return Answer{true, packet({intField("img_id"), qv::Field(u("img16x16"), qv::FieldType::Blob)}, {})};
        return Answer{};
    };
    ScriptedDialogs prompts;
    // The first "close without saving?" question is answered No and the second Yes.
    prompts.answers = {false, true};
    TfImage2 editor(nullptr, prompts);
    // IconStore is a shared instance, so the count is taken first and the checks below are made
    // relative to it.
    const int before = admin::IconStore::instance().count();
    bool stillOpen = false;
    whenShown([&](QWidget *w) {
        editor.cdsImg.append();
        editor.cdsImg.setValue(u"img16x16", QByteArray("BM-not-a-real-bitmap"));
        // Posting the appended row writes it to the server, and the key 31 from @@identity is put
        // back into the row.
        EXPECT_TRUE(editor.cdsImg.post());
        EXPECT_EQ(editor.cdsImg.value(u"img_id").toInt(), 31);
        // Editing the row again without posting leaves an unsaved change, which makes each close
        // attempt ask the question.
        editor.cdsImg.edit();
        editor.cdsImg.setValue(u"imgDescr", u("x"));
        static_cast<QDialog *>(w)->reject(); // No: stays open
        stillOpen = w->isVisible();
        static_cast<QDialog *>(w)->reject(); // Yes
    });
    EXPECT_FALSE(editor.EditIcons(&folder));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(prompts.questions, (QStringList{u("Закрыть окно без сохранения?"), u("Закрыть окно без сохранения?")}));
    EXPECT_EQ(admin::IconStore::instance().count(), before + 1);
    // The new icon is appended at the end of the store, at index before.
    EXPECT_EQ(admin::IconStore::instance().indexOf(31), before);
    ASSERT_EQ(nav.params.size(), 1);
    // Index 1 is the img24 value: only the 16x16 picture was set, so the 24x24 one goes to the
    // server as null.
    EXPECT_TRUE(nav.params[0][1].isNull());
    EXPECT_TRUE(nav.statements.contains(
        u("insert into service.dbo.qvImages (img16x16, img24x24, img32x32, imgGroupp, imgDescr) "
          "values (:img16, :img24, :img32, '', '') [img16;img24;img32]")));
}

} // namespace

namespace {

TEST(AdminForms, EntityWindowOpensItsParameterAndStatusWindows)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    // The selected row with entity_id 4 is the entity that the card opens for editing.
    folder.select(packet({intField("entity_id")}, {{4}}));
    nav.answer = [](const QString &sql) {
        if (sql.contains(u("dmEntity_get")))
            return Answer{true, packet({intField("entity_id"), intField("ec_code"), textField("ecName"),
                                        textField("entType"), textField("entName")},
                                       {{4, 1, u("frwd"), u("VIEW"), u("vrefCargo")}})};
        if (sql.contains(u("dmEntityParm_list")))
            return Answer{true, packet({intField("parm_id"), textField("parmName"), intField("specialSign")},
                                       {{1, u("cargo_id"), 5}, {2, u("cargo_rname"), 4}})};
        if (sql.contains(u("dmEntityStatusGroupp_list")))
            return Answer{true, packet({intField("statusGroupp_id"), intField("parm_code"),
                                        textField("statusGrouppTitle")},
                                       {{1, 1, u("Вид")}})};
        if (sql.contains(u("dmEntityStatus_list")))
            return Answer{true, packet({intField("status_id"), intField("statusGroupp_code"),
                                        textField("statusTitle")},
                                       {{1, 1, u("один")}, {2, 2, u("чужой")}})};
        return Answer{};
    };
    TfEntity form;
    QStringList seen;
    // Each inner whenShown is registered just before the click that opens its window, so that
    // every callback meets the modal window it is meant for.
    whenShown([&](QWidget *card) {
        whenShown([&](QWidget *params) {
            seen << params->windowTitle();
            auto boxes = params->findChildren<QCheckBox *>();
            EXPECT_EQ(boxes.size(), 9);
            EXPECT_TRUE(boxes[0]->isChecked()); // "P" of cargo_id
            // Ctrl+F on the parameter grid: the shared find dialog on its current column.
            auto *grid = params->findChild<qv::DataGrid *>();
            QTableView *view = grid->view();
            // The window is made active and the view focused so that Ctrl+F reaches the view as a
            // typed key would.
            params->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(params));
            view->setFocus();
            // The current column is parmName, and the find dialog searches in that column.
            view->setCurrentIndex(view->model()->index(0, grid->columnIndex(u("parmName"))));
            QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
            auto *find = params->findChild<qv::GridFindDialog *>();
            EXPECT_NE(find, nullptr);
            if (find) {
                // The upper-case "RNAME" still lands on row 1's "cargo_rname", so the search
                // ignores case.
                find->edText->setText(u("RNAME"));
                find->btnNext->click();
                EXPECT_EQ(grid->currentRow(), 1);
                // cdsParm follows the grid's current row.
                EXPECT_EQ(form.cdsParm.value(u"parmName").toString(), u("cargo_rname"));
                // The find dialog is deleted before Cancel is pressed, so it is not left over the
                // closing window.
                delete find;
            }
            button(params, "Cancel")->click();
        });
        button(card, "Параметры и поля")->click();
        whenShown([&](QWidget *statuses) {
            seen << statuses->windowTitle();
            button(statuses, "Cancel")->click();
        });
        button(card, "Статусы")->click();
        button(card, "Cancel")->click();
    });
    const char *res = nullptr;
    // Every window was cancelled, so Execute reports resCancelled.
    EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, &folder, res), resCancelled);
    EXPECT_EQ(seen, (QStringList{u("Параметры сущности"), u("Статусы сущности")}));
}

} // namespace

// The user's and the entity's cards: every field with a "..." names the picker
// key in its tooltip, and F4 or Alt+Down on it presses the button.
TEST(AdminForms, ThePickerKeyPressesEveryFieldsButton)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    // A field is a tool button whose parent has exactly one direct line edit; tool buttons without
    // one are skipped and not counted.
    auto check = [&](QWidget *w, int expected) {
        int fields = 0;
        for (QToolButton *b : w->findChildren<QToolButton *>()) {
            const QList<QLineEdit *> edits = b->parentWidget()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
            if (edits.size() != 1)
                continue;
            ++fields;
            QLineEdit *edit = edits.first();
            EXPECT_TRUE(edit->toolTip().contains(qv::kPickerKeyHint)) << edit->toolTip().toStdString();
            // The key is watched, not the list behind the button.
            QObject::disconnect(b, &QToolButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(b, &QToolButton::clicked);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_F4);
            QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
            // One click each from F4 and Alt+Down: both keys press the same button.
            EXPECT_EQ(clicks.size(), 2);
        }
        EXPECT_EQ(fields, expected);
        // The card is closed whatever was found, so that Execute returns.
        static_cast<QDialog *>(w)->reject();
    };
    TfUser user;
    // The user card has 2 such fields and the entity card has 3.
    whenShown([&](QWidget *w) { check(w, 2); });
    const char *res = nullptr;
    user.Execute(cmdDocNew, 0, 0, &folder, res);
    TfEntity entity;
    whenShown([&](QWidget *w) { check(w, 3); });
    entity.Execute(cmdDocNew, 0, 0, &folder, res);
}
