#pragma once
// FreeXL's side of the Excel 97 reader.

#include <QByteArray>
#include <QString>

#include <functional>

namespace qv::xls::detail {

// FreeXL's code in Russian, for "Не удалось открыть книгу Excel ...: ...".
QString freexlMessage(int code);

// freexl_open on a thread of its own while interrupted() is asked every few
// milliseconds (called directly when there is none). *stopped when the caller
// stopped waiting: the thread then finishes alone and closes what it opened.
int openFreeXL(const QByteArray &path, const void **handle, const std::function<bool()> &interrupted, bool *stopped);

// A FreeXL handle, closed with its owner.
class XlsHandle
{
public:
    XlsHandle() = default;
    XlsHandle(const XlsHandle &) = delete;
    XlsHandle &operator=(const XlsHandle &) = delete;
    ~XlsHandle() { reset(); }
    void reset();
    const void *get() const { return m_handle; }
    const void **out()
    {
        reset();
        return &m_handle;
    }

private:
    const void *m_handle = nullptr;
};

} // namespace qv::xls::detail
