// Feeds arbitrary text (one character per byte) to the oscilloscope-file
// reader. Whatever it leaves is mapped and searched; a recording it accepts is
// written back out and read again, which must give the same store words.
#include "common.wx/lmxscopefile.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A sample takes one word per channel plus one more, so 10 samples of 2 channels give 30 words to
// compare.
std::vector<uint64_t> StoreWords(const lm::ScopeRawData& raw)
{
    const lm::ScopeSampleBuffer& store = raw.GetStore();
    const size_t count = size_t(store.GetNoOfSamples()) * (size_t(raw.GetNoOfChannels()) + 1);
    return std::vector<uint64_t>(store.GetData(), store.GetData() + count);
}

// Called before the read result is looked at, so this also runs on what a refused file leaves
// behind.
void Exercise(lmx::ScopeData& data)
{
    data.SetDiagramSize(wxSize(200, 100));
    data.UpdatePoints();
    for (uint32_t channel = 0; channel < data.GetNoOfChannels(); ++channel) {
        // A null result skips the channel, as the loop tests the pointer before each access.
        const wxPoint* points = data.GetChannelPoints(channel);
        for (uint32_t i = 0; points && i < data.GetNoOfPoints(); ++i) {
            if (points[i].x < -1000000 || points[i].x > 1000000 || points[i].y < -1000000 || points[i].y > 1000000)
                std::abort();
        }
    }
    data.FindSampleAtX(100);
    data.FindSampleAtTime(0.5);
    // The row text grows with the sample count, so larger recordings skip this step.
    if (data.GetNoOfSamples() <= 1000)
        data.FormatCsvRows(wxT(";"), wxT("\""));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    std::wstring text(data, data + size);
    // ParseString gets a bare pointer, so the text ends at the first NUL; without one, find
    // returns npos and substr keeps everything.
    text = text.substr(0, text.find(L'\0'));
    const lmx::XmlNode root = lmx::XmlNode::ParseString(text.c_str());
    if (root.IsEmpty())
        return 0;
    lmx::HasScopeRoot(root);

    lm::ScopeRawData raw(8, 2, true);
    lmx::ScopeData scope(raw);
    const bool read = lmx::ReadScopeXml(root, scope);
    Exercise(scope);
    if (!read)
        return 0;

    lmx::XmlNode written = lmx::XmlNode::CreateTopNode(L"Doc");
    lmx::WriteScopeXml(written, scope);
    const lmx::XmlNode reparsed = lmx::XmlNode::ParseString(written.CreateText(true).get());
    // Starts with other arguments than raw, so that a match has to come from the written text and
    // not from equal starting states.
    lm::ScopeRawData rawAgain(1, 1, false);
    lmx::ScopeData again(rawAgain);
    if (!lmx::ReadScopeXml(reparsed, again) || StoreWords(rawAgain) != StoreWords(raw) ||
        again.GetComment() != scope.GetComment())
        std::abort();
    return 0;
}
