#pragma once
// A read-only field showing a file's path. A path longer than the field is
// shown with its start elided ("…/Реестры/2026/otgruzka.xlsx"), so the file
// name stays in view; the whole path is its tooltip and its text (selected,
// it shows whole, and is copied whole).

#include <QLineEdit>

namespace qv {

class PathEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PathEdit(QWidget *parent = nullptr);

    // The dynamic property that marks a path field for the layout check: such
    // a field needs room for its file name, not for the whole path.
    static constexpr const char *kPathField = "qvPathField";

    // The text as the field shows it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidth() const;
};

} // namespace qv
