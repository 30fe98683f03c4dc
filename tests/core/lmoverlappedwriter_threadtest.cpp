#include "core/lmoverlappedwriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPieceBytes = 4096;

// Fills the caller's buffer with piece number n's bytes and hands its first
// size bytes over, as a formatter hands over each staged piece.
bool HandPiece(lm::OverlappedWriter& writer, std::vector<char>& buffer, int n, size_t size)
{
    std::fill(buffer.begin(), buffer.end(), static_cast<char>('a' + n % 26));
    return writer.Hand(buffer, size);
}

std::string PieceText(int n, size_t size) { return std::string(size, static_cast<char>('a' + n % 26)); }

// The writer reads each piece slowly, so that the caller fills its next buffer
// meanwhile: a buffer given back that the writer still reads would show as
// bytes of a later piece in the output.
TEST(OverlappedWriter, ASlowWriteGetsEveryPieceWholeAndInOrder)
{
    for (const int pieces : {1, 2, 3, 40}) {
        std::vector<std::string> written;
        lm::OverlappedWriter writer([&written](const char* bytes, size_t size) {
            std::string piece;
            for (size_t i = 0; i < size; i += 512) {
                piece.append(bytes + i, std::min<size_t>(512, size - i));
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            written.push_back(piece);
            return true;
        });
        std::vector<char> buffer(kPieceBytes);
        for (int n = 0; n < pieces; ++n) {
            ASSERT_TRUE(HandPiece(writer, buffer, n, kPieceBytes - size_t(n)));
            ASSERT_EQ(buffer.size(), kPieceBytes) << "the buffer given back holds a whole piece";
        }
        ASSERT_TRUE(writer.Finish());
        ASSERT_EQ(written.size(), size_t(pieces));
        for (int n = 0; n < pieces; ++n)
            EXPECT_EQ(written[size_t(n)], PieceText(n, kPieceBytes - size_t(n))) << "piece " << n << " of " << pieces;
    }
}

// A refused piece (a full disk) ends the output: nothing after it is written,
// and both the caller's next hand-over and the finish report it.
TEST(OverlappedWriter, ARefusedPieceDropsEveryLaterOne)
{
    for (const int refused : {0, 1, 5}) {
        int calls = 0;
        lm::OverlappedWriter writer([&calls, refused](const char*, size_t) { return calls++ != refused; });
        std::vector<char> buffer(kPieceBytes);
        int handed = 0;
        while (handed < 100 && HandPiece(writer, buffer, handed, kPieceBytes))
            ++handed;
        EXPECT_FALSE(writer.Finish()) << "refused piece " << refused;
        EXPECT_EQ(calls, refused + 1) << "no write after the refused one";
        EXPECT_LT(handed, 100) << "the caller learnt of the refusal and stopped";
        EXPECT_FALSE(writer.Finish()) << "the failure stays";
    }
}

// A write that throws (out of memory) is reported to the caller, not lost on
// the writer's thread.
TEST(OverlappedWriter, AnExceptionInTheWriteIsThrownByFinish)
{
    for (const int pieces : {1, 3}) {
        lm::OverlappedWriter writer([](const char*, size_t) -> bool { throw std::runtime_error("no memory"); });
        std::vector<char> buffer(kPieceBytes);
        for (int n = 0; n < pieces; ++n)
            HandPiece(writer, buffer, n, kPieceBytes);
        EXPECT_THROW(writer.Finish(), std::runtime_error) << pieces << " pieces";
        EXPECT_FALSE(writer.Finish());
    }
}

// A caller that leaves early (an error of its own) does not leave the writer
// thread running over freed buffers: the destructor waits for it.
TEST(OverlappedWriter, LeavingWithoutFinishWaitsForTheWrites)
{
    int written = 0;
    {
        lm::OverlappedWriter writer([&written](const char*, size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++written;
            return true;
        });
        std::vector<char> buffer(kPieceBytes);
        for (int n = 0; n < 4; ++n)
            ASSERT_TRUE(HandPiece(writer, buffer, n, kPieceBytes));
    }
    EXPECT_EQ(written, 4);
}

} // namespace
