/*
 * Recognizes the picker key and, through an event filter owned by the button, turns Enter and the
 * picker key on a focused picker button into a click.
 */
#include "qv/pickerkeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace qv {
namespace {

class PickerButtonKeys : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter arrives with KeypadModifier; masking it lets that key count as a plain
        // Enter.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
        if (!enter && !isPickerKey(*key))
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (button->isEnabled())
            button->click();
        // The key is consumed even when the button is disabled, so Enter never reaches the
        // dialog's default button.
        return true;
    }
};

} // namespace

bool isPickerKey(const QKeyEvent &event)
{
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_F4 && mods == Qt::NoModifier)
        || (event.key() == Qt::Key_Down && mods == Qt::AltModifier);
}

void openPickerWithKeys(QAbstractButton *button)
{
    if (button)
        button->installEventFilter(new PickerButtonKeys(button));
}

} // namespace qv
