#include "qvPathEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace qv {

namespace {
// QLineEdit's own gap between its contents rectangle and its text.
constexpr int kTextGap = 2;
} // namespace

PathEdit::PathEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setProperty(kPathField, true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &path) { setToolTip(path); });
}

int PathEdit::textWidth() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    return contents.width() - 2 * kTextGap;
}

QString PathEdit::shownText() const
{
    // A selection (to copy it) is drawn by the edit itself, on the whole path.
    if (hasSelectedText())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideLeft, textWidth());
}

void PathEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The frame as the edit draws it, then the path's end in place of its start.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins())
                               .adjusted(kTextGap, 0, -kTextGap, 0);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(contents, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace qv
