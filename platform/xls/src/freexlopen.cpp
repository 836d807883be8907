// FreeXL's side of the reader: its opening, on a thread the caller may stop
// waiting for, and its codes in Russian.
#include "freexlopen_p.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <freexl.h>

namespace qv::xls::detail {

QString freexlMessage(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("файл не найден");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("недостаточно памяти");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("в файле нет книги Excel");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("кодировка книги не поддерживается");
    default:
        return QStringLiteral("файл повреждён или имеет неизвестный формат (код %1)").arg(code);
    }
}

// freexl_open reads the whole book before it returns, seconds for a large
// register, and asks no one between. It runs on a thread of its own while
// the caller's interruption is asked every few milliseconds; when the caller
// stops waiting, the thread finishes the opening alone and closes what it
// opened.
int openFreeXL(const QByteArray &path, const void **handle, const std::function<bool()> &interrupted, bool *stopped)
{
    *stopped = false;
    if (!interrupted)
        return freexl_open(path.constData(), handle);
    struct Opening
    {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        const void *handle = nullptr;
        int rc = FREEXL_OK;
    };
    const auto state = std::make_shared<Opening>();
    std::thread opener([state, path] {
        const void *opened = nullptr;
        const int rc = freexl_open(path.constData(), &opened);
        const std::lock_guard guard(state->lock);
        state->done = true;
        state->rc = rc;
        if (state->abandoned) {
            if (opened)
                freexl_close(opened);
        } else {
            state->handle = opened;
        }
        state->finished.notify_all();
    });
    std::unique_lock wait(state->lock);
    while (!state->done) {
        state->finished.wait_for(wait, std::chrono::milliseconds(10));
        if (state->done)
            break;
        wait.unlock();
        const bool stop = interrupted();
        wait.lock();
        if (stop && !state->done) {
            state->abandoned = true;
            wait.unlock();
            opener.detach();
            *stopped = true;
            return FREEXL_OK;
        }
    }
    wait.unlock();
    opener.join();
    *handle = state->handle;
    return state->rc;
}

void XlsHandle::reset()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
}

} // namespace qv::xls::detail
