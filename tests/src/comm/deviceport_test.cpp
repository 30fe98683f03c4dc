/*
 * Exercises DevicePort as a two-way text format: a type prefix and colon, then the port, with
 * optional [address], |baud, #bluetooth and ?ip parts in that order. Table-driven tests parse
 * texts, compare the parts and the numbers derived from them, and print the object again. Further
 * tests build a port from separate parts, change it through its setters, and give it a type value
 * the printer has no name for.
 */
#include "src/comm/deviceport.h"

#include "tests/support/messagerecorder.h"

#include <gtest/gtest.h>

namespace {

// One text with the parts it must split into. A part missing from the text is expected as an empty
// string or false, not as an error.
struct PortCase {
    const char* text;
    DevicePort::DeviceType type;
    // 1 in the "tcp." row and 0 in the others, including the simulator and plain file paths.
    int interfaceType;
    const char* port;
    const char* address;
    const char* baud;
    bool bluetooth;
    const char* ip;
    // False for texts with an unclosed bracket or an unknown # word, where only the second round
    // trip below is checked.
    bool printsBack;
};

TEST(DevicePort, ParsesEveryPartAndPrintsItBack)
{
    // The prefix is case-sensitive: "Serial.zsp:COM3" gives NoPort and the whole text becomes the
    // port, just as a file path does. A colon alone, as in "C:\data\drive.drv", therefore doesn't
    // make a device.
    const PortCase cases[] = {
        {"serial.zsp:COM3[1]|38400", DevicePort::Zsp, 0, "COM3", "1", "38400", false, "", true},
        {"tcp.zsp:?10.0.0.7", DevicePort::Zsp, 1, "", "", "", false, "10.0.0.7", true},
        {"Serial.zsp:COM3", DevicePort::NoPort, 0, "Serial.zsp:COM3", "", "", false, "", true},
        {"serial.auto:COM7#bluetooth", DevicePort::SerialAuto, 0, "COM7", "", "", true, "", true},
        {"serial.zsp:COM3|115200?1.2.3.4", DevicePort::Zsp, 0, "COM3", "", "115200", false, "1.2.3.4", true},
        {"serial.zsp:COM3[", DevicePort::Zsp, 0, "COM3", "", "", false, "", false},
        {"serial.zsp:COM3[12", DevicePort::Zsp, 0, "COM3", "12", "", false, "", false},
        {"simulator.zsp:", DevicePort::Simulator, 0, "", "", "", false, "", true},
        {"serial.axleassist:COM4[2]", DevicePort::Axleassist, 0, "COM4", "2", "", false, "", true},
        {"C:\\data\\drive.drv", DevicePort::NoPort, 0, "C:\\data\\drive.drv", "", "", false, "", true},
        {"/home/u/drive.drv", DevicePort::NoPort, 0, "/home/u/drive.drv", "", "", false, "", true},
        {"serial.zsp:COM3#blue", DevicePort::Zsp, 0, "COM3", "", "", false, "", false},
        {"serial.zsp:COM3[1]|9600#bluetooth?10.1.1.1", DevicePort::Zsp, 0, "COM3", "1", "9600", true, "10.1.1.1",
         true},
    };
    for (const PortCase& c : cases) {
        const DevicePort port{wxString(c.text)};
        EXPECT_EQ(port.GetType(), c.type) << c.text;
        EXPECT_EQ(port.GetInterfaceType(), c.interfaceType) << c.text;
        EXPECT_EQ(port.GetPort(), c.port) << c.text;
        EXPECT_EQ(port.GetAddressText(), c.address) << c.text;
        EXPECT_EQ(port.GetBaudRateText(), c.baud) << c.text;
        EXPECT_EQ(port.IsBluetooth(), c.bluetooth) << c.text;
        EXPECT_EQ(port.GetIpAddress(), c.ip) << c.text;
        if (c.printsBack) {
            EXPECT_EQ(port.ToString(), c.text);
        }
        // Printed text must be stable even for malformed input: parsing it again has to print the
        // same text.
        const DevicePort again{port.ToString()};
        EXPECT_EQ(again.ToString(), port.ToString()) << c.text;
    }
}

TEST(DevicePort, NumbersFromTheParts)
{
    struct Case {
        const char* text;
        int com;
        int address;
        int baud;
    };
    // A missing or empty address means 1. 4294967319 is 2^32 + 23, so a 32-bit wrap would show up
    // as COM23 instead of 0.
    const Case cases[] = {
        {"serial.zsp:COM12[3]|115200", 12, 3, 115200}, {"serial.zsp:COM5", 5, 1, 38400},
        // An address that is no whole number names no drive: 0, never the first drive.
        {"serial.zsp:COM123[abc]|fast", 123, 0, 38400}, {"serial.zsp:COM", 0, 1, 38400},
        // A number no int holds names no port; it never becomes its last digits.
        {"serial.zsp:COM2147483647", 2147483647, 1, 38400}, {"serial.zsp:COM4294967319", 0, 1, 38400},
        {"serial.zsp:COMx[]|", 0, 1, 38400},          {"serial.zsp:COM9[2x]|96 00", 9, 0, 38400},
    };
    for (const Case& c : cases) {
        const DevicePort port{wxString(c.text)};
        EXPECT_EQ(port.GetComPortNumber(), c.com) << c.text;
        EXPECT_EQ(port.GetAddress(), c.address) << c.text;
        // The argument is the fallback for a missing or unreadable rate; the 115200 row shows that
        // a readable one wins.
        EXPECT_EQ(port.GetBaudRate(38400), c.baud) << c.text;
    }
}

TEST(DevicePort, BuiltFromPartsAndChanged)
{
    // The "x" and "y" arguments leave no trace in the printed text, and an empty rate prints no
    // "|".
    DevicePort port(DevicePort::Zsp, wxT("COM2"), wxT("1"), wxString(), wxT("x"), wxT("y"), wxString());
    EXPECT_EQ(port.ToString(), wxT("serial.zsp:COM2[1]"));
    EXPECT_EQ(port.GetPortAndAddress(), wxT("COM2[1]"));
    port.SetBaudRate(115200);
    port.SetBluetooth(true);
    EXPECT_EQ(port.ToString(), wxT("serial.zsp:COM2[1]|115200#bluetooth"));
    // Changing the interface swaps only the prefix; port, address and rate stay.
    port.SetInterfaceType(DevicePort::Tcp);
    port.SetIpAddress(wxT("10.0.0.1"));
    EXPECT_EQ(port.ToString(), wxT("tcp.zsp:COM2[1]|115200#bluetooth?10.0.0.1"));
    EXPECT_EQ(port.GetSupportedType(false), DevicePort::Zsp);
    // Assign replaces the whole state, so the Bluetooth flag set above must be gone.
    port.Assign(wxT("simulator.zsp:"));
    EXPECT_TRUE(port.IsSimulator());
    EXPECT_FALSE(port.IsBluetooth());
    port.Clear();
    EXPECT_FALSE(port.IsDevicePort());
    EXPECT_EQ(port.GetSupportedType(true), DevicePort::NoPort);
}

TEST(DevicePort, UnknownTypeReportsTheInternalErrorAndStillPrints)
{
    // Has to exist before the port prints, or the message would not be caught.
    lmtest::MessageRecorder recorder(wxID_CLOSE);
    DevicePort port(DevicePort::Zsp, wxT("COM2"), wxString(), wxString(), wxString(), wxString(), wxString());
    port.SetType(static_cast<DevicePort::DeviceType>(9));
    // Only the type prefix is lost; the colon and port still print.
    EXPECT_EQ(port.ToString(), wxT(":COM2"));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.LastMessage().StartsWith(wxT("E99998 Software: Unexpected default case encountered, \nvalue=9")));
    EXPECT_NE(recorder.LastMessage().Find(wxT("'src/deviceport'")), wxNOT_FOUND);
}

} // namespace
