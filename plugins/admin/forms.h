#pragma once
// The windows of the administration library over their cards. A window exists
// only while it is shown: each modal run builds it and drops it afterwards.

#include "cards.h"
#include "foldertree.h"
#include "icons.h"
#include "qvPluginKit.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class DataGrid;
class UiPrompter;
}

class TfUser : public admin::UserCard, public qv::AdoptedForm
{
public:
    TfUser();

protected:
    qv::UiPrompter &ownDialogs() override;
    QWidget *dialogParent() override;
    bool runWindow() override { return show(); }
    bool chooseLogin(qv::ClientDataSet &list) override;
    void openFolderTree(int key) override;
    void refreshView() override;
    QvHandle windowHandle() override { return QvHandle(m_window); }

private:
    bool show();
    std::function<void()> m_refresh;
    QWidget *m_window = nullptr; // while shown
};

class TfGroup : public admin::GroupCard, public qv::AdoptedForm
{
public:
    TfGroup();

protected:
    qv::UiPrompter &ownDialogs() override;
    QWidget *dialogParent() override;
    bool runWindow() override { return show(); }
    void openFolderTree(int key) override;
    void refreshView() override;
    QvHandle windowHandle() override { return QvHandle(m_window); }

private:
    bool show();
    std::function<void()> m_refresh;
    QWidget *m_window = nullptr; // while shown
};

class TfEntity : public admin::EntityCard, public qv::AdoptedForm
{
public:
    TfEntity();

protected:
    qv::UiPrompter &ownDialogs() override;
    QWidget *dialogParent() override;
    bool runWindow() override { return show(); }
    bool chooseObject(qv::ClientDataSet &list, const QString &first, const QString &second) override;
    std::optional<QList<qv::Bookmark>> chooseColumns(qv::ClientDataSet &list, const QString &field) override;
    std::optional<QString> chooseLibrary() override;
    void openParamEditor() override;
    void openStatusWindow() override;
    void refreshView() override;
    QvHandle windowHandle() override { return QvHandle(m_window); }

private:
    bool show();
    bool runImportWizard();
    std::function<void()> m_refresh;
    QWidget *m_window = nullptr; // while shown
};

// "Папки пользователей": the folder tree of one user or group.
class TfFolder : public QDialog
{
public:
    TfFolder(QWidget *parent, qv::UiPrompter &prompts);
    // Reads the tree and shows it; nothing is written back.
    void EditFolders(IFolder *folder, int key, admin::FolderOwner owner = admin::FolderOwner::User);

    qv::ClientDataSet cdsFld;
    admin::FolderTree &tree() { return m_tree; }
    QTreeWidget *view() const { return m_view; }
    bool selectNode(admin::FolderNode *node); // refused while a folder edit is pending
    void act(int action);                     // 0 promote, 1 demote, 2 up, 3 down, 4 post
    admin::FolderNode *selected() const { return m_current; }

private:
    void rebuild();
    void showRow();
    void pickIcon();
    admin::FolderTree m_tree;
    QTreeWidget *m_view = nullptr;
    admin::FolderNode *m_current = nullptr;
    IFolder *m_folder = nullptr;
    qv::UiPrompter &m_prompts;
    std::function<void()> m_showRow;
    bool m_building = false;
};

// "Иконки и значки": the image table.
class TfImage2 : public QDialog
{
public:
    TfImage2(QWidget *parent, qv::UiPrompter &prompts);
    // True when the editor closed with OK; the chosen icon is the current row of cdsImg.
    bool EditIcons(IFolder *folder);
    qv::ClientDataSet cdsImg;

protected:
    void done(int result) override;

private:
    void loadPicture(const char *field);
    qv::UiPrompter &m_prompts;
    admin::Link m_link;
    qv::DataGrid *m_grid = nullptr;
    std::function<void()> m_showRow;
};
