#include "common.wx/lmxscopefile.h"

#include "core/lmparse.h"

#include <limits>
#include <string>

namespace lmx {

namespace {

constexpr wchar_t kScopeRoot[] = L"ScopeRoot";
constexpr wchar_t kSampleItems[] = L"SampleItems";
// The shortest word of "SampleItems" is one digit and its semicolon.
constexpr uint64_t kMinCharsPerWord = 2;

wxString UnsignedText(uint32_t value) { return wxString::Format(wxT("%u"), value); }

void AppendHexWord(std::wstring& text, uint64_t word)
{
    wchar_t digits[16];
    int n = 0;
    do {
        digits[n++] = L"0123456789abcdef"[word & 0xF];
        word >>= 4;
    } while (word != 0);
    while (n > 0)
        text += digits[--n];
    text += L';';
}

// Whether text holds at least n characters; it looks at no more than n of them.
bool HoldsAtLeast(const wchar_t* text, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) {
        if (text[i] == L'\0')
            return false;
    }
    return true;
}

// count words of hexadecimal digits, each closed by ";", and then the end of
// the text; a word too large for 64 bits is malformed.
bool ParseSampleWords(const wchar_t* text, uint64_t* words, uint64_t count)
{
    const wchar_t* p = text;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t value = 0;
        const wchar_t* start = p;
        for (int digit; (digit = lm::HexDigitValueOr(*p, -1)) >= 0; ++p) {
            if (value >> 60 != 0)
                return false;
            value = value << 4 | static_cast<uint64_t>(digit);
        }
        if (p == start || *p != L';')
            return false;
        ++p;
        words[i] = value;
    }
    return *p == L'\0';
}

// Decimal digits only, as the writer gives them; false when there are none
// or the value exceeds limit.
bool ParseDecimal(const wchar_t* text, uint64_t limit, uint64_t& value)
{
    if (!text || *text == L'\0')
        return false;
    value = 0;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - L'0');
        if (value > limit)
            return false;
    }
    return true;
}

wxString ColourText(const wxColour& colour)
{
    // A colour without value is stored as black, so the file stays readable.
    return (colour.IsOk() ? colour : wxColour(0, 0, 0)).GetAsString(wxC2S_HTML_SYNTAX);
}

} // namespace

// ---------------------------------------------------------------- attributes

uint32_t ReadUnsignedAttribute(const XmlNode& node, const wchar_t* name, bool& failed, uint32_t defaultValue)
{
    uint64_t value = 0;
    if (!ParseDecimal(node.GetAttribute(name), std::numeric_limits<uint32_t>::max(), value)) {
        failed = true;
        return defaultValue;
    }
    return static_cast<uint32_t>(value);
}

int ReadPrecisionAttribute(const XmlNode& node, bool& failed, int defaultValue)
{
    const wchar_t* text = node.GetAttribute(L"precision");
    const bool negative = text && *text == L'-';
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    uint64_t magnitude = 0;
    if (!ParseDecimal(negative ? text + 1 : text, limit, magnitude)) {
        failed = true;
        return defaultValue;
    }
    return negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
}

double ReadSampleIntervalAttribute(const XmlNode& node, bool& failed, double defaultValue)
{
    const wchar_t* text = node.GetAttribute(L"SampleInterval");
    if (!text) {
        failed = true;
        return defaultValue;
    }
    // Written by "%g" in the writer's locale: the only possible separators
    // are a decimal point or a decimal comma.
    std::wstring number(text);
    for (wchar_t& c : number) {
        if (c == L',')
            c = L'.';
    }
    const lm::DoubleParseResult result = lm::ParseDouble(number, defaultValue, lm::kParseInCLocale);
    if (result.error || !result.complete) {
        failed = true;
        return defaultValue;
    }
    return result.value;
}

// ---------------------------------------------------------------- channels

void WriteChannelInfo(XmlNode parent, const ChannelInfo& info)
{
    XmlNode node = parent.AddChild(L"ChannelInfo");
    node.AddAttribute(L"name", info.GetName().wc_str());
    node.AddAttribute(L"unit", info.GetUnit().wc_str());
    node.AddAttribute(L"perdiv", info.GetPerDiv().wc_str());
    node.AddAttribute(L"precision", wxString::Format(wxT("%d"), info.GetPrecision()).wc_str());
    node.AddAttribute(L"color", ColourText(info.GetColour()).wc_str());
}

bool ReadChannelInfo(const XmlNode& node, ChannelInfo& info)
{
    const wchar_t* name = node.GetAttribute(L"name");
    const wchar_t* unit = node.GetAttribute(L"unit");
    const wchar_t* perDiv = node.GetAttribute(L"perdiv");
    const wchar_t* colourText = node.GetAttribute(L"color");
    bool failed = false;
    const int precision = ReadPrecisionAttribute(node, failed, 0);
    if (failed || !name || !unit || !perDiv || !colourText)
        return false;
    wxColour colour;
    if (!colour.Set(wxString(colourText)))
        return false;
    info = ChannelInfo(name, unit, precision, colour);
    info.SetPerDiv(perDiv);
    return true;
}

void WriteChannelInfoList(XmlNode parent, const std::vector<ChannelInfo>& list)
{
    XmlNode node = parent.AddChild(L"ChannelInfoList");
    for (const ChannelInfo& info : list)
        WriteChannelInfo(node, info);
}

bool ReadChannelInfoList(const XmlNode& parent, std::vector<ChannelInfo>& list)
{
    list.clear();
    const XmlNode node = parent.GetChildNode(L"ChannelInfoList");
    if (node.IsEmpty())
        return false;
    int32_t position = 0;
    for (XmlNode child; !(child = node.GetChildNode(L"ChannelInfo", &position)).IsEmpty();) {
        ChannelInfo info;
        if (!ReadChannelInfo(child, info))
            return false;
        list.push_back(info);
    }
    return true;
}

// ---------------------------------------------------------------- raw data

void WriteScopeRawData(XmlNode parent, const lm::ScopeRawData& rawData)
{
    const lm::ScopeSampleBuffer& store = rawData.GetStore();
    const uint32_t channels = rawData.GetNoOfChannels();
    const uint32_t records = store.GetNoOfSamples();

    XmlNode rawNode = parent.AddChild(L"RawData");
    XmlNode info = rawNode.AddChild(L"RawDataInfo");
    info.AddAttribute(L"MaxNoOfSamples", UnsignedText(store.GetCapacity()).wc_str());
    info.AddAttribute(L"NoOfSamples", UnsignedText(records).wc_str());
    info.AddAttribute(L"NoOfChannels", UnsignedText(channels).wc_str());
    info.AddAttribute(L"InvalidID", UnsignedText(static_cast<uint32_t>(rawData.GetInvalidId())).wc_str());
    XmlNode ids = info.AddChild(L"ChannelIDList");
    for (uint32_t channel = 0; channel < channels; ++channel)
        ids.AddChild(L"ChannelID").AddAttribute(
            L"ID", UnsignedText(static_cast<uint32_t>(rawData.GetChannelId(channel))).wc_str());

    const uint64_t wordCount = (uint64_t(channels) + 1) * records;
    std::wstring items;
    items.reserve(wordCount * 17);
    const size_t recordWords = size_t(channels) + 1;
    for (uint32_t record = 0; record < records; ++record) {
        const uint64_t* words = store.GetRecord(record);
        for (size_t w = 0; w < recordWords; ++w)
            AppendHexWord(items, words[w]);
    }
    rawNode.AddChild(L"Samples").AddAttribute(kSampleItems, items.c_str());
}

bool ReadScopeRawData(const XmlNode& parent, lm::ScopeRawData& rawData)
{
    rawData.Clear();
    const XmlNode rawNode = parent.GetChildNode(L"RawData");
    const XmlNode info = rawNode.IsEmpty() ? XmlNode() : rawNode.GetChildNode(L"RawDataInfo");
    if (info.IsEmpty())
        return false;
    bool failed = false;
    const uint32_t capacity = ReadUnsignedAttribute(info, L"MaxNoOfSamples", failed, 0);
    const uint32_t records = ReadUnsignedAttribute(info, L"NoOfSamples", failed, 0);
    const uint32_t channels = ReadUnsignedAttribute(info, L"NoOfChannels", failed, 0);
    const uint32_t invalidId = ReadUnsignedAttribute(info, L"InvalidID", failed, 0);
    if (failed)
        return false;

    // Sizes from the file are checked before anything is allocated for them.
    const uint64_t recordBytes = (uint64_t(channels) + 1) * sizeof(uint64_t);
    if (channels > kScopeFileMaxChannels || records > capacity || capacity > kScopeFileMaxRecords ||
        recordBytes * capacity > kScopeFileMaxStoreBytes)
        return false;
    const uint64_t wordCount = (uint64_t(channels) + 1) * records;
    const XmlNode samples = rawNode.GetChildNode(L"Samples");
    const wchar_t* items = samples.IsEmpty() ? nullptr : samples.GetAttribute(kSampleItems);
    if (items && !HoldsAtLeast(items, wordCount * kMinCharsPerWord))
        return false;

    rawData.Create(capacity, channels, false);
    rawData.SetInvalidId(static_cast<int32_t>(invalidId));
    lm::ScopeSampleBuffer& store = rawData.GetStore();
    if (store.GetCapacity() != capacity)
        return false; // the store could not be allocated

    const XmlNode ids = info.GetChildNode(L"ChannelIDList");
    if (ids.IsEmpty())
        return false;
    int32_t position = 0;
    uint32_t channel = 0;
    for (XmlNode id; !(id = ids.GetChildNode(L"ChannelID", &position)).IsEmpty(); ++channel) {
        const uint32_t value = ReadUnsignedAttribute(id, L"ID", failed, 0);
        if (failed)
            return false;
        if (channel < channels)
            rawData.SetChannelId(channel, static_cast<int32_t>(value));
    }

    if (samples.IsEmpty() || !store.SetNoOfSamples(records) || !items)
        return false;
    if (wordCount == 0)
        return *items == L'\0';
    return ParseSampleWords(items, store.GetData(), wordCount);
}

// ---------------------------------------------------------------- scope root

bool WriteScopeXml(XmlNode node, const ScopeData& data)
{
    XmlNode root = node.AddChild(kScopeRoot);
    if (!data.GetComment().empty())
        root.AddAttribute(L"Comment", data.GetComment().wc_str());
    root.AddAttribute(L"SampleInterval", wxString::Format(wxT("%g"), data.GetSampleInterval()).wc_str());

    std::vector<ChannelInfo> list;
    for (uint32_t channel = 0; channel < data.GetNoOfChannels(); ++channel)
        list.push_back(data.GetChannelInfo(channel));
    WriteChannelInfoList(root, list);
    WriteScopeRawData(root, data.GetRawData());
    return true;
}

bool WriteScopeXml(XmlWriter& writer, const ScopeData& data)
{
    XmlNode holder = XmlNode::CreateTopNode(L"holder");
    WriteScopeXml(holder, data);
    holder.GetChildNode(kScopeRoot).WriteTo(writer);
    return true;
}

bool ReadScopeXml(const XmlNode& node, ScopeData& data)
{
    const XmlNode root = node.GetChildNode(kScopeRoot);
    if (root.IsEmpty())
        return false;
    lm::ScopeRawData& rawData = data.GetRawData();
    const uint32_t channelsBefore = rawData.GetNoOfChannels();
    const uint32_t capacityBefore = rawData.GetMaxNoOfSamples();
    if (!ReadScopeRawData(root, rawData)) {
        // The model's tables must fit the store it maps.
        if (rawData.GetNoOfChannels() != channelsBefore || rawData.GetMaxNoOfSamples() != capacityBefore)
            data.CreateChannelArrays();
        return false;
    }
    data.CreateChannelArrays();

    if (const wchar_t* comment = root.GetAttribute(L"Comment"))
        data.SetComment(comment);
    bool noInterval = false;
    const double interval = ReadSampleIntervalAttribute(root, noInterval, 0.0);
    if (!noInterval)
        data.SetSampleInterval(interval);

    std::vector<ChannelInfo> list;
    if (!ReadChannelInfoList(root, list))
        return false;
    for (uint32_t channel = 0; channel < list.size(); ++channel)
        data.SetChannelInfo(channel, list[channel]);

    // Mapping once with auto scaling fits every channel's scale to its values.
    data.SetState(ScopeData::StateFinished);
    data.SetAutoScale(true);
    data.UpdatePoints();
    data.SetAutoScale(false);
    return true;
}

bool HasScopeRoot(const XmlNode& node)
{
    return !node.IsEmpty() && !node.GetChildNode(kScopeRoot).IsEmpty();
}

} // namespace lmx
