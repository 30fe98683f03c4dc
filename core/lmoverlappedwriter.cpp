/*
 * Lets a caller fill one buffer while a background thread writes another. Pieces pass through a
 * single waiting slot guarded by m_mutex, with m_changed announcing changes. The thread starts
 * once a piece arrives while another still waits; a lone piece is written by Finish on the
 * caller's thread.
 */
#include "core/lmoverlappedwriter.h"

#include <utility>

namespace lm {

OverlappedWriter::OverlappedWriter(Write write) : m_write(std::move(write)) {}

OverlappedWriter::~OverlappedWriter()
{
    try {
        Finish();
    } catch (...) {
        // Already given up on: the caller left without finishing.
    }
}

bool OverlappedWriter::Hand(std::vector<char>& piece, size_t size)
{
    const size_t capacity = piece.size();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_hasWaiting && !m_thread.joinable())
            m_thread = std::thread(&OverlappedWriter::WritePieces, this);
        // Waiting here limits the backlog to one piece; a failure also ends the wait, and the
        // caller then keeps its piece.
        m_changed.wait(lock, [this] { return !m_hasWaiting || m_failed; });
        if (m_failed)
            return false;
        piece.swap(m_waiting);
        m_waitingSize = size;
        m_hasWaiting = true;
    }
    m_changed.notify_all();
    // The swapped-in buffer may have another size, so it is brought back to the size the caller
    // handed over.
    piece.resize(capacity);
    return true;
}

bool OverlappedWriter::Finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) {
        m_finishing = true;
        // The lock must be released before joining, because the thread needs it to take the last
        // piece and to leave.
        lock.unlock();
        m_changed.notify_all();
        m_thread.join();
        lock.lock();
        m_finishing = false;
    } else if (m_hasWaiting && !m_failed) {
        m_hasWaiting = false;
        try {
            m_failed = !m_write(m_waiting.data(), m_waitingSize);
        } catch (...) {
            m_failed = true;
            m_thrown = std::current_exception();
        }
    }
    m_hasWaiting = false;
    if (m_thrown)
        std::rethrow_exception(std::exchange(m_thrown, nullptr));
    return !m_failed;
}

void OverlappedWriter::WritePieces()
{
    std::vector<char> piece;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A waiting piece is taken even when finishing, so the thread leaves only with the slot
        // empty.
        m_changed.wait(lock, [this] { return m_hasWaiting || m_finishing; });
        if (!m_hasWaiting)
            return;
        // The buffer written last goes back to the caller through the slot.
        piece.swap(m_waiting);
        const size_t size = m_waitingSize;
        m_hasWaiting = false;
        const bool skip = m_failed;
        // Writing happens unlocked so that Hand can fill the slot meanwhile.
        lock.unlock();
        m_changed.notify_all();
        bool written = false;
        std::exception_ptr thrown;
        if (!skip) {
            try {
                written = m_write(piece.data(), size);
            } catch (...) {
                thrown = std::current_exception();
            }
        }
        lock.lock();
        if (!written) {
            m_failed = true;
            if (thrown && !m_thrown)
                m_thrown = thrown;
        }
        m_changed.notify_all();
    }
}

} // namespace lm
