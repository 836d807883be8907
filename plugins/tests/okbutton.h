#pragma once
// The "Ок" of an editor's window: the named button where the form has one,
// else the one captioned so.

#include <QPushButton>
#include <QWidget>

namespace qvtest {

inline QPushButton *okOf(QWidget &window)
{
    if (auto *b = window.findChild<QPushButton *>(QStringLiteral("btnOk")))
        return b;
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == QString::fromUtf8("Ок") || b->text() == QStringLiteral("Ok"))
            return b;
    return nullptr;
}

} // namespace qvtest
