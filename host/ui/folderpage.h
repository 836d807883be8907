#pragma once
// The pages of the main window. A page shows a folder tree; the main window
// asks a TabPageFactory for each page, so the full folder page can take
// the place of the simple one below without the main window changing.

#include <QIcon>
#include <QList>
#include <QWidget>

class INavigator;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TNodePrototype;

namespace qv {

class TabPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Page 0: the user's root folder (may be null when no metadata was loaded).
    virtual void InitRoot(const TNodePrototype *root) = 0;
    // A new page on source's current folder, shown as a root node or not.
    virtual void InitFrom(TabPage &source, bool showAsRoot) = 0;
    // The caption of the page's current folder.
    virtual QString Caption() const = 0;
    // Whether the page's list has the keyboard focus.
    virtual bool GridHasFocus() const { return false; }
    // The page's view action named so ("acShowFoldersTree", ...), if it has one.
    virtual QAction *PageAction(const QString &name) const { return nullptr; }
    // "Печать журнала" and "Журнал в MS Excel" on the page's current folder.
    virtual void GurPrint(INavigator &nav) {}
    virtual void GurExcel() {}

signals:
    // After the page showed or hid a region or panel.
    void regionsChanged();
};

class TabPageFactory
{
public:
    virtual ~TabPageFactory() = default;
    // allowedCommands: the mask of document commands the page offers.
    virtual TabPage *CreatePage(int allowedCommands, QWidget *parent) = 0;
};

// The folder tree alone: the captions of the user's folders.
class FolderTreePage final : public TabPage
{
    Q_OBJECT
public:
    // images: the tree images, index 0 the designed one; may be empty.
    FolderTreePage(QList<QIcon> images, QWidget *parent);

    void InitRoot(const TNodePrototype *root) override;
    void InitFrom(TabPage &source, bool showAsRoot) override;
    QString Caption() const override;

    const TNodePrototype *CurrentFolder() const;
    QTreeWidget *Tree() const { return m_tree; }

private:
    void addChildren(QTreeWidgetItem *parent, const TNodePrototype &proto);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const TNodePrototype &proto);

    QList<QIcon> m_images;
    QTreeWidget *m_tree;
    const TNodePrototype *m_root = nullptr;
};

class FolderTreePageFactory final : public TabPageFactory
{
public:
    explicit FolderTreePageFactory(QList<QIcon> images) : m_images(std::move(images)) {}
    TabPage *CreatePage(int allowedCommands, QWidget *parent) override;

private:
    QList<QIcon> m_images;
};

} // namespace qv
