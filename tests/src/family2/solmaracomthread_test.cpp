#include "src/family2/solmaracomthread.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kNoLibrary = Solmara::Connection::kResultNoLibrary;

TEST(SolmaraComThread, ConnectingOpensThePortAndKeepsAStandingConnection)
{
    SolmaraComThread thread;
    EXPECT_EQ(thread.OpenConnection(wxT("serial.axleassist:COM3[2]")), 0);
    EXPECT_TRUE(thread.GetConnection().IsConnected());
    EXPECT_EQ(thread.GetConnection().GetPort().GetAddress(), 2);
    // The same port again is left alone.
    EXPECT_EQ(thread.OpenConnection(wxT("serial.axleassist:COM3[2]")), 0);
    // No drive answers at address 3.
    EXPECT_EQ(thread.OpenConnection(wxT("serial.axleassist:COM3[3]")), 7);
    EXPECT_FALSE(thread.GetConnection().IsConnected());
    EXPECT_EQ(thread.CloseConnection(), 0);
}

TEST(SolmaraComThread, InternalOscilloscopeCannotStartWithoutTheLibrary)
{
    SolmaraComThread thread;
    EXPECT_EQ(thread.StartInternalScope(1000, 10, false, false, false), kNoLibrary);
    EXPECT_EQ(thread.StopInternalScope(), 0);
}

} // namespace
