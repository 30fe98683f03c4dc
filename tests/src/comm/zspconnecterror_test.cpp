/*
 * Checks the message made from a port text and a connect result, and that its texts exist as
 * resources. The port text decides between the serial and the IP wording, the result selects the
 * error number, and 0 stands for no error.
 */
#include "src/comm/zspdatatypes.h"

#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectErrorText, NamesTheSerialPortOrTheIpAddress)
{
    struct Case {
        const wxChar* port;
        int result;
        const wxChar* message;
    };
    // A serial name keeps its bracketed address but loses the rate after the bar: "COM3|9600" is
    // shown as 'COM3'. A TCP port shows only what follows the question mark, even with a COM name
    // before it.
    const Case cases[] = {
        {wxT("serial.zsp:COM3[1]"), 7, wxT("E103 No answer received at serial port 'COM3[1]'!")},
        {wxT("serial.zsp:COM3"), 2, wxT("E102 Cannot open serial port 'COM3'!")},
        {wxT("serial.zsp:COM3|9600"), 3, wxT("E105 Not online 'COM3'!")},
        {wxT("serial.zsp:COM12[5]"), 30, wxT("E104 Address not accessible 'COM12[5]'!")},
        {wxT("serial.zsp:COM3"), 35, wxT("E109 Unknown error 35 at serial port 'COM3'!")},
        {wxT("serial.zsp:COM3"), -1, wxT("E109 Unknown error -1 at serial port 'COM3'!")},
        {wxT("tcp.zsp:?192.168.0.10"), 2, wxT("E102 Cannot open socket on IP address '192.168.0.10'!")},
        {wxT("tcp.zsp:COM1?10.0.0.1"), 3, wxT("E105 Not online '10.0.0.1'!")},
        {wxT("tcp.zsp:?10.0.0.1"), 7, wxT("E103 No answer received at IP address '10.0.0.1'!")},
        {wxT("tcp.zsp:?10.0.0.1"), 30, wxT("E104 IP address not accessible '10.0.0.1'!")},
        {wxT("tcp.zsp:?10.0.0.1"), 4200, wxT("E109 Unknown error 4200 at IP address '10.0.0.1'!")},
        {wxT("tcp.zsp:?10.0.0.1"), 0, wxT("before")},
        {wxT("serial.zsp:COM3"), 0, wxT("before")},
    };
    for (const Case& c : cases) {
        // The preset text shows whether the function wrote at all: result 0 has to leave it as it
        // was.
        wxString message = wxT("before");
        ZSP::GetConnectErrorText(c.port, message, c.result);
        EXPECT_EQ(message, c.message) << c.port << " " << c.result;
    }
}

TEST(ConnectErrorText, TheTextsAreTranslatableApplicationErrors)
{
    const wxString keys[] = {wxT("E102"), wxT("E102TCP"), wxT("E103"), wxT("E103TCP"), wxT("E104"),
                             wxT("E104TCP"), wxT("E105"), wxT("E105TCP"), wxT("E109"), wxT("E109TCP")};
    // Cutting the key to four characters turns "E102TCP" into "E102", so both wordings of an error
    // must begin with the same number.
    for (const wxString& key : keys) {
        EXPECT_TRUE(lmx::GetResourceText(wxT("Error"), wxT("Application"), key).StartsWith(key.Left(4))) << key;
    }
}

} // namespace
