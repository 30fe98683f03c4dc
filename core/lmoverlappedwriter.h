// Writes a long output piece by piece on a second thread while the caller
// makes the next piece, so that making and writing overlap: an export then
// takes about as long as its slower half, not as long as both together.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lm {

class OverlappedWriter {
public:
    // Called with one piece at a time, in the order the pieces were handed
    // over; false refuses the piece, and every later piece is dropped.
    using Write = std::function<bool(const char* bytes, size_t size)>;

    explicit OverlappedWriter(Write write);
    // Waits for the pieces handed over.
    ~OverlappedWriter();
    OverlappedWriter(const OverlappedWriter&) = delete;
    OverlappedWriter& operator=(const OverlappedWriter&) = delete;

    // Hands over the first size bytes of piece and gives back a buffer of the
    // same size for the next piece, one the writer is done with. Waits while
    // an earlier piece still waits for the writer. False once a piece was
    // refused (this one is then dropped too).
    bool Hand(std::vector<char>& piece, size_t size);
    // Waits until every piece handed over is written. False once a piece was
    // refused; an exception thrown by the write is thrown again here.
    bool Finish();

private:
    void WritePieces();

    Write m_write;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // The piece handed over and not yet taken by the writer; after the writer
    // takes it, the buffer it has finished with.
    std::vector<char> m_waiting;
    size_t m_waitingSize = 0;
    bool m_hasWaiting = false;
    bool m_finishing = false;
    bool m_failed = false;
    std::exception_ptr m_thrown;
    // Started with the second piece: an output of one piece is written on the
    // caller's thread when it finishes.
    std::thread m_thread;
};

} // namespace lm
