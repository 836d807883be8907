// Collects the Qt warnings a window prints while a test drives it, so a test
// can fail on "commitData called with an editor …" and the like instead of
// letting them scroll past. Debug and info notes, and the offscreen
// platform's own "propagateSizeHints" note, pass through to the previous
// handler: they are no fault of a window.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace qv::testing {

class QtWarnings
{
public:
    static void start()
    {
        list().clear();
        previous() = qInstallMessageHandler(&QtWarnings::keep);
    }
    static void stop() { qInstallMessageHandler(previous()); }
    static void clear() { list().clear(); }
    static const QStringList &seen() { return list(); }

private:
    static QStringList &list()
    {
        static QStringList warnings;
        return warnings;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(QLatin1String("propagateSizeHints")))
            list() << text;
        else if (previous())
            previous()(type, context, text);
    }
};

} // namespace qv::testing
