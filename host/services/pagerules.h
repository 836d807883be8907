#pragma once
// Which pages of the main window may be closed: page 0 holds the user's root
// folder and stays for the whole run.

#include <QList>
#include <QString>

namespace qv {

class PageRules
{
public:
    static QString MainPageCaption();
    // Empty when page index may be closed, else the message for the user.
    static QString CloseError(int index);
    // The pages "close all" frees, in order: from the last down to page 1.
    static QList<int> CloseAllOrder(int pageCount);
};

} // namespace qv
