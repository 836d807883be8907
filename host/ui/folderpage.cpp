/*
 * Fills a tree widget from a TNodePrototype hierarchy, one item for each node. Each item keeps a
 * plain pointer to its node in Qt::UserRole, so the nodes must outlive the page. CurrentFolder
 * reads that pointer back and uses the page's root when nothing is selected. The factory makes
 * each new page with the same image list and ignores the command mask.
 */
#include "folderpage.h"

#include "metadata.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {
// Null for a null item, and for an item that holds no node.
const TNodePrototype *protoOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<const TNodePrototype *>(item->data(0, Qt::UserRole).value<const void *>()) : nullptr;
}
} // namespace

FolderTreePage::FolderTreePage(QList<QIcon> images, QWidget *parent)
    : TabPage(parent), m_images(std::move(images)), m_tree(new QTreeWidget(this))
{
    m_tree->setObjectName(QStringLiteral("tvFolders"));
    m_tree->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

QTreeWidgetItem *FolderTreePage::addNode(QTreeWidgetItem *parent, const TNodePrototype &proto)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, proto.folderText);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void *>(&proto)));
    // A negative index or one past the end of the list leaves the item without an icon, so an
    // empty image list gives no icons at all.
    const qint64 image = proto.ImageIndex;
    if (image >= 0 && image < m_images.size())
        item->setIcon(0, m_images.at(int(image)));
    return item;
}

// Depth first: each child is added, then its own children are added under it. The node passed in
// gets no item of its own.
void FolderTreePage::addChildren(QTreeWidgetItem *parent, const TNodePrototype &proto)
{
    for (const auto &child : proto.Children)
        addChildren(addNode(parent, *child), *child);
}

void FolderTreePage::InitRoot(const TNodePrototype *root)
{
    m_tree->clear();
    m_root = root;
    if (root)
        addChildren(nullptr, *root);
}

void FolderTreePage::InitFrom(TabPage &source, bool showAsRoot)
{
    m_tree->clear();
    // A source that is not a FolderTreePage, or one with no current folder, leaves this page empty
    // with a null root.
    auto *tree = qobject_cast<FolderTreePage *>(&source);
    const TNodePrototype *proto = tree ? tree->CurrentFolder() : nullptr;
    m_root = proto;
    if (!proto)
        return;
    if (showAsRoot) {
        QTreeWidgetItem *top = addNode(nullptr, *proto);
        addChildren(top, *proto);
        top->setExpanded(true);
        m_tree->setCurrentItem(top);
    } else {
        addChildren(nullptr, *proto);
    }
}

const TNodePrototype *FolderTreePage::CurrentFolder() const
{
    const TNodePrototype *p = protoOf(m_tree->currentItem());
    return p ? p : m_root;
}

QString FolderTreePage::Caption() const
{
    const TNodePrototype *p = CurrentFolder();
    return p ? p->folderText : QString();
}

TabPage *FolderTreePageFactory::CreatePage(int, QWidget *parent)
{
    return new FolderTreePage(m_images, parent);
}

} // namespace qv
