#pragma once
// The keyboard's input language and Caps Lock, as the log-in window shows
// them. Where the platform cannot tell, both are Unknown and nothing is shown.

#include <memory>

namespace qv {

class KeyboardState
{
public:
    enum class Language { Unknown, English, Russian, Other };
    enum class Caps { Unknown, Off, On };

    virtual ~KeyboardState() = default;
    virtual Language InputLanguage() = 0;
    virtual Caps CapsLock() = 0;
};

// X11 (xkb) when the application runs on an X server, else a state that
// knows nothing.
std::unique_ptr<KeyboardState> createKeyboardState();

} // namespace qv
