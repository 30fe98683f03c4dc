/*
 * Keeps one process-wide message-box handler behind a mutex. Installing swaps it under the lock;
 * routing copies it under the lock but calls the copy after release, so a handler that itself uses
 * this hook does not deadlock.
 */
#include "common.wx/lmxmessagehook.h"

#include <mutex>
#include <utility>

namespace lmx {

namespace {
std::mutex g_handlerLock;
MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerLock);
    return std::exchange(Handler(), std::move(handler));
}

bool HasMessageBoxHandler()
{
    std::lock_guard<std::mutex> lock(g_handlerLock);
    return static_cast<bool>(Handler());
}

bool RouteMessageBox(const MessageBoxRequest& request, int& result)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        handler = Handler();
    }
    if (!handler)
        return false;
    result = handler(request);
    return true;
}

} // namespace lmx
