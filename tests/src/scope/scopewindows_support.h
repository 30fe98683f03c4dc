// Small recordings, a configuration store of the test's own and a shown frame
// for the tests of the oscilloscope windows.
#pragma once

#include "common.wx/lmxscopedata.h"
#include "core/lmscoperawdata.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace scopetest {

constexpr int64_t kStart = 130000000000000000; // a whole second in 2012, in 100 ns ticks
constexpr int64_t kTicksPerSecond = 10000000;

// Curve colours that nothing else of the panel uses.
inline wxColour ChannelColour(uint32_t channel)
{
    static const wxColour colours[] = {{255, 0, 0}, {0, 0, 255}, {0, 160, 0}, {255, 0, 255}, {255, 128, 0}, {0, 200, 200}};
    return colours[channel % 6];
}

// A store of channels with ids 1, 2, ... named "Ch1", "Ch2", ... in volts.
struct Recording {
    Recording(uint32_t capacity, uint32_t channels) : raw(capacity, channels, true), data(raw)
    {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            data.SetChannelId(channel, channel + 1);
            lmx::ChannelInfo info(wxString::Format(wxT("Ch%u"), channel + 1), wxT("V"), 2, ChannelColour(channel));
            info.SetPerDiv(wxT("1 V"));
            data.SetChannelInfo(channel, info);
        }
    }

    void Add(double seconds, std::vector<double> values)
    {
        data.AddSampleAt(values, kStart + static_cast<int64_t>(std::llround(seconds * kTicksPerSecond)));
    }

    // count records over one second: channel c is a sine of amplitude 3 shifted by c quarter periods.
    void AddSines(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / count;
            std::vector<double> values;
            for (uint32_t c = 0; c < data.GetNoOfChannels(); ++c)
                values.push_back(3 * std::sin(2 * M_PI * (t + c * 0.25)));
            Add(t, values);
        }
        data.SetState(lmx::ScopeData::StateFinished);
    }

    lm::ScopeRawData raw;
    lmx::ScopeData data;
};

// Every test gets its own configuration store in a temporary file.
class ConfigStore {
public:
    ConfigStore()
        : m_config(new wxFileConfig(wxT("test"), wxT("test"), wxString(m_dir.File("settings.ini")), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE)),
          m_previous(wxConfigBase::Set(m_config))
    {
    }
    ~ConfigStore()
    {
        wxConfigBase::Set(m_previous);
        delete m_config;
    }
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    wxFileConfig& Config() { return *m_config; }
    const lmtest::TempDir& Dir() const { return m_dir; }

private:
    lmtest::TempDir m_dir;
    wxFileConfig* m_config;
    wxConfigBase* m_previous;
};

inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

// Pixels of exactly that colour inside the rectangle.
inline size_t CountPixels(const wxImage& image, const wxRect& rect, const wxColour& colour)
{
    size_t count = 0;
    for (int y = std::max(0, rect.y); y <= std::min(image.GetHeight() - 1, rect.GetBottom()); ++y)
        for (int x = std::max(0, rect.x); x <= std::min(image.GetWidth() - 1, rect.GetRight()); ++x)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
                ++count;
    return count;
}

// Every record of both stores, word for word.
inline void ExpectSameRecords(const lm::ScopeRawData& expected, const lm::ScopeRawData& actual)
{
    const lm::ScopeSampleBuffer& a = expected.GetStore();
    const lm::ScopeSampleBuffer& b = actual.GetStore();
    ASSERT_EQ(a.GetNoOfSamples(), b.GetNoOfSamples());
    ASSERT_EQ(a.GetChannels(), b.GetChannels());
    for (uint32_t i = 0; i < a.GetNoOfSamples(); ++i) {
        const uint64_t* left = a.GetHeldRecord(a.GetFirstIndex() + i);
        const uint64_t* right = b.GetHeldRecord(b.GetFirstIndex() + i);
        ASSERT_TRUE(left && right) << i;
        EXPECT_EQ(0, std::memcmp(left, right, sizeof(uint64_t) * (a.GetChannels() + 1))) << "record " << i;
    }
}

// A click on a button of the panel, which must show and take clicks.
inline void PressShownButton(wxWindow* panel, int id)
{
    auto* button = dynamic_cast<wxButton*>(panel->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsShownOnScreen()) << id;
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

} // namespace scopetest
