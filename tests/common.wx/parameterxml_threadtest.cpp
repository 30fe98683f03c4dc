/*
 * Runs two threads in the same decimal-comma locale, one printing numbers with snprintf and one
 * writing and reading parameter lists. Both wait for a shared flag and count their mismatches in
 * atomics, which the test checks after joining them.
 */
#include "common.wx/lmxparameterxml.h"

#include "tests/common.wx/threadlocale_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// A thread in a decimal-comma locale keeps its comma while another thread of the
// same locale writes and reads parameter lists, whose numbers carry a point.
TEST(ParameterListXmlThreads, LocaleSwitchStaysInTheWritingThread)
{
    {
        // Checked on the test's own thread, where FAIL can end the test; inside a thread's lambda
        // it would leave just the lambda. The block drops the probe before the threads start.
        lmtest::ThreadLocale probe(lmtest::DecimalCommaLocale.name);
        if (!probe.IsOk())
            FAIL() << "the decimal-comma locale is not installed (the install step provides it)";
    }
    constexpr int kRounds = 300;
    // Holds both threads until each can be released at the same moment, so their loops overlap.
    std::atomic<bool> go{false};
    std::atomic<int> formatterMismatches{0};
    std::atomic<int> writerMismatches{0};

    std::thread formatter([&] {
        lmtest::ThreadLocale german(lmtest::DecimalCommaLocale.name);
        while (!go)
            std::this_thread::yield();
        char buffer[16];
        // Printing is much cheaper than a round of XML, hence twenty times as many passes: 6000
        // against 300.
        for (int i = 0; i < kRounds * 20; ++i) {
            std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
            if (std::string(buffer) != "0,5")
                ++formatterMismatches;
        }
    });
    std::thread writer([&] {
        lmtest::ThreadLocale german(lmtest::DecimalCommaLocale.name);
        lmx::ParameterObjectVector vector;
        vector.CreateAndSetProperty(1, wxT("value"), lm::Variant(0.5), lmx::PropertyMap::SetMode::AssignOrCreate,
                                    nullptr);
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            lmx::XmlWriter written(false);
            written.StartElement(L"d");
            lmx::WriteParameterObjectVectorXML(written, vector, nullptr);
            written.EndAll();
            const std::wstring text(written.GetText());
            lmx::ParameterObjectVector read;
            lmx::ReadParameterObjectVectorXML(lmx::XmlNode::ParseString(text.c_str()), read);
            // Checks the text and the value read, as a comma used in both directions would still
            // read back as 0.5.
            if (text.find(L"value=\"0.5\"") == std::wstring::npos || read.GetPropertyDouble(1, wxT("value"), 0) != 0.5)
                ++writerMismatches;
        }
    });
    go = true;
    formatter.join();
    writer.join();
    EXPECT_EQ(formatterMismatches, 0);
    EXPECT_EQ(writerMismatches, 0);
}

} // namespace
