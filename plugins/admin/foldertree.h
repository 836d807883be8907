#pragma once
// The folder tree of one user or group as the viewer shows it: nodes built
// from the folder rows, and the moves of its toolbar. No window; nothing here
// is ever written back.

#include "qv/clientdataset.h"

#include <functional>
#include <memory>
#include <vector>

namespace admin {

QList<qv::Field> folderFields();

// Whose tree is asked for: user and group keys are counted apart, so the same
// number may name both, and only the card that asks knows which it means.
enum class FolderOwner { User, Group };

// The statement that reads the folder rows of a user's or a group's key.
QString foldersText(const QString &catalog, int key, FolderOwner owner);

struct FolderNode
{
    qv::Bookmark row;
    QString text;
    int image = -1;
    FolderNode *parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> children;
};

class FolderTree
{
public:
    // One node per row reachable from a top folder, siblings in reply order.
    void build(qv::ClientDataSet &rows, const std::function<int(const QVariant &imgCode)> &imageOf);
    std::vector<std::unique_ptr<FolderNode>> &roots() { return m_roots; }
    FolderNode *first() const { return m_roots.empty() ? nullptr : m_roots.front().get(); }

    // The toolbar; false when the move does not apply.
    bool promote(FolderNode *node);  // "Уменьшить уровень"
    bool demote(FolderNode *node);   // "Увеличить уровень"
    bool moveUp(FolderNode *node);   // "Переместить вверх"
    bool moveDown(FolderNode *node); // "Переместить вниз"

    std::vector<std::unique_ptr<FolderNode>> &siblingsOf(FolderNode *node);
    int indexOf(FolderNode *node);

private:
    void addLevel(qv::ClientDataSet &rows, qv::ClientDataSet &clone, FolderNode *parent,
                  const std::function<bool(const qv::ClientDataSet &)> &filter,
                  const std::function<int(const QVariant &)> &imageOf, int depth);
    std::unique_ptr<FolderNode> take(FolderNode *node);

    std::vector<std::unique_ptr<FolderNode>> m_roots;
};

} // namespace admin
