/*
 * Reports the keyboard's input language and Caps Lock state. createKeyboardState returns an xkb
 * reader when Qt runs on the xcb platform and an X display can be opened. In every other case,
 * including builds without X11, it returns an object that answers Unknown to both.
 */
#include "keyboardstate.h"

#include <QGuiApplication>
#include <QString>

#ifdef QV_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace qv {

namespace {

class UnknownKeyboardState final : public KeyboardState
{
public:
    Language InputLanguage() override { return Language::Unknown; }
    Caps CapsLock() override { return Caps::Unknown; }
};

#ifdef QV_HAVE_X11
// A connection of our own: the keyboard state is read rarely, and Qt's own
// connection is not part of its public interface in every build.
class XkbKeyboardState final : public KeyboardState
{
public:
    explicit XkbKeyboardState(Display *display) : m_display(display) {}
    // The reader owns the display opened in createKeyboardState and closes it when destroyed.
    ~XkbKeyboardState() override { XCloseDisplay(m_display); }

    Language InputLanguage() override
    {
        XkbStateRec state;
        // The state gives the active group, which is the layout in use. Its name atom is looked up
        // from the group names.
        if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
            return Language::Unknown;
        XkbDescPtr desc = XkbAllocKeyboard();
        if (!desc)
            return Language::Unknown;
        Language lang = Language::Unknown;
        if (XkbGetNames(m_display, XkbGroupNamesMask, desc) == Success && desc->names
            && desc->names->groups[state.group] != None) {
            char *name = XGetAtomName(m_display, desc->names->groups[state.group]);
            if (name) {
                const QString n = QString::fromUtf8(name);
                XFree(name);
                // The names are compared by prefix, ignoring case. A named group that matches
                // neither prefix is Other, and a failed lookup stays Unknown.
                if (n.startsWith(QLatin1String("Russian"), Qt::CaseInsensitive))
                    lang = Language::Russian;
                else if (n.startsWith(QLatin1String("English"), Qt::CaseInsensitive))
                    lang = Language::English;
                else
                    lang = Language::Other;
            }
        }
        // True frees the whole description, including the names that XkbGetNames filled in.
        XkbFreeKeyboard(desc, 0, True);
        return lang;
    }

    Caps CapsLock() override
    {
        XkbStateRec state;
        if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
            return Caps::Unknown;
        // Caps Lock is reported as On when the lock modifier is locked, not merely when the key is
        // pressed.
        return (state.locked_mods & LockMask) ? Caps::On : Caps::Off;
    }

private:
    Display *m_display;
};
#endif

} // namespace

std::unique_ptr<KeyboardState> createKeyboardState()
{
#ifdef QV_HAVE_X11
    // An X display is opened only on the xcb platform; if it cannot be opened, the fallback is
    // used.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (Display *display = XOpenDisplay(nullptr))
            return std::make_unique<XkbKeyboardState>(display);
    }
#endif
    return std::make_unique<UnknownKeyboardState>();
}

} // namespace qv
