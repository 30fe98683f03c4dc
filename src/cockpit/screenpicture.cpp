#include "src/cockpit/screenpicture.h"

#include "src/documents/errortexts.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxxmlparser.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <array>
#include <cstring>

namespace screenpicture {

namespace {

lmx::ResText g_textTooLarge(wxT("Application"), wxT("pictureTooLarge"),
                            wxT("Error: picture too large to read ($1 x $2 pixels)"));

// A JPEG file is searched this far for the frame that states its size: its
// markers come before the picture's data, a few kilobytes in any real file
// (an embedded thumbnail takes at most 64 KiB a marker).
constexpr int kMostJpegMarkers = 256;

uint32_t BigEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

wxSize SizeOf(uint64_t width, uint64_t height)
{
    // A side of 0 or past what a window can take states no picture.
    constexpr uint64_t kLongestSide = 1u << 30;
    if (width == 0 || height == 0 || width > kLongestSide || height > kLongestSide)
        return wxDefaultSize;
    return wxSize(static_cast<int>(width), static_cast<int>(height));
}

bool ReadBytes(wxFFile& file, unsigned char* bytes, size_t count)
{
    return file.Read(bytes, count) == count;
}

wxSize PngSize(wxFFile& file)
{
    // The signature, then the IHDR chunk whose data starts with width and height.
    std::array<unsigned char, 24> head{};
    if (!file.Seek(0) || !ReadBytes(file, head.data(), head.size()))
        return wxDefaultSize;
    if (std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return wxDefaultSize;
    return SizeOf(BigEndian(head.data() + 16, 4), BigEndian(head.data() + 20, 4));
}

wxSize BmpSize(wxFFile& file)
{
    std::array<unsigned char, 26> head{};
    if (!file.Seek(0) || !ReadBytes(file, head.data(), head.size()) || head[0] != 'B' || head[1] != 'M')
        return wxDefaultSize;
    const auto width = static_cast<int32_t>(LittleEndian(head.data() + 18, 4));
    const auto height = static_cast<int32_t>(LittleEndian(head.data() + 22, 4));
    // A negative height is a picture stored top-down.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    return width <= 0 ? wxDefaultSize : SizeOf(static_cast<uint64_t>(width), static_cast<uint64_t>(rows));
}

// A start-of-frame marker: every SOFn but the DHT, JPG and DAC markers that share the range.
bool IsFrameMarker(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

wxSize JpegSize(wxFFile& file)
{
    std::array<unsigned char, 2> start{};
    if (!file.Seek(0) || !ReadBytes(file, start.data(), start.size()) || start[0] != 0xFF || start[1] != 0xD8)
        return wxDefaultSize;
    for (int i = 0; i < kMostJpegMarkers; ++i) {
        std::array<unsigned char, 4> marker{};
        if (!ReadBytes(file, marker.data(), marker.size()) || marker[0] != 0xFF)
            return wxDefaultSize;
        const uint32_t length = BigEndian(marker.data() + 2, 2);
        if (length < 2)
            return wxDefaultSize;
        if (IsFrameMarker(marker[1])) {
            // Precision, then height and width.
            std::array<unsigned char, 5> frame{};
            if (!ReadBytes(file, frame.data(), frame.size()))
                return wxDefaultSize;
            return SizeOf(BigEndian(frame.data() + 3, 2), BigEndian(frame.data() + 1, 2));
        }
        if (!file.Seek(length - 2, wxFromCurrent))
            return wxDefaultSize;
    }
    return wxDefaultSize;
}

uint64_t Pixels(const wxSize& size)
{
    return static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y);
}

// The bytes a picture counts while it is held, by its own size.
uint64_t HeldBytesOf(const wxImage& image)
{
    return image.IsOk() ? Pixels(image.GetSize()) * kHeldBytesPerPixel : 0;
}

bool IsHeldElsewhere(const wxObject& object)
{
    const wxObjectRefData* data = object.GetRefData();
    return data && data->GetRefCount() > 1;
}

} // namespace

wxSize ReadHeaderSize(const wxString& path)
{
    wxLogNull quiet;
    wxFFile file(path, wxT("rb"));
    if (!file.IsOpened())
        return wxDefaultSize;
    for (wxSize (*reader)(wxFFile&) : {PngSize, JpegSize, BmpSize}) {
        const wxSize size = reader(file);
        if (size != wxDefaultSize)
            return size;
    }
    return wxDefaultSize;
}

wxString TooLargeText(const wxSize& size)
{
    return g_textTooLarge.Format(wxString::Format(wxT("%d"), size.x), wxString::Format(wxT("%d"), size.y));
}

wxString RefusalText(const wxString& name, const Loaded& loaded)
{
    const lmx::ResText* text = FindApplicationText(wxT("E1004"));
    const wxString refusal = text ? text->Format(name) : wxString(wxT("E1004 ")) + name;
    return loaded.refusal == Refusal::TooLarge ? refusal + wxT("\n") + TooLargeText(loaded.size) : refusal;
}

Loaded Store::Load(const wxString& path)
{
    ForgetUnused();
    Loaded loaded;
    const wxFileName file(path);
    if (path.empty() || !file.FileExists()) {
        loaded.refusal = Refusal::Missing;
        return loaded;
    }
    const int64_t modified = file.GetModificationTime().GetValue().GetValue();
    const uint64_t length = file.GetSize().GetValue();
    const auto found = m_entries.find(path);
    if (found != m_entries.end() && found->second.modified == modified && found->second.length == length) {
        loaded.image = found->second.image;
        loaded.size = loaded.image.GetSize();
        return loaded;
    }
    if (found != m_entries.end())
        m_entries.erase(found);
    loaded.size = ReadHeaderSize(path);
    if (loaded.size == wxDefaultSize) {
        loaded.refusal = Refusal::Unreadable;
        return loaded;
    }
    // Decoding takes its room beside what the pictures in use hold.
    if (Pixels(loaded.size) * kDecodeBytesPerPixel + HeldBytes() > lmx::GetXmlLimits().bytes) {
        loaded.refusal = Refusal::TooLarge;
        return loaded;
    }
    {
        wxLogNull quiet;
        // The header stated the size: a decoded picture of any other size is not that file.
        if (!loaded.image.LoadFile(path, wxBITMAP_TYPE_ANY) || !loaded.image.IsOk() ||
            loaded.image.GetSize() != loaded.size) {
            loaded.image = wxImage();
            loaded.refusal = Refusal::Unreadable;
            return loaded;
        }
    }
    m_entries[path] = Entry{loaded.image, wxBitmap(), modified, length};
    return loaded;
}

wxBitmap Store::LoadBitmap(const wxString& path, Loaded& loaded)
{
    loaded = Load(path);
    if (!loaded.image.IsOk())
        return wxBitmap();
    Entry& entry = m_entries[path];
    if (!entry.bitmap.IsOk())
        entry.bitmap = wxBitmap(loaded.image);
    return entry.bitmap;
}

uint64_t Store::HeldBytes() const
{
    uint64_t bytes = 0;
    for (const auto& entry : m_entries)
        bytes += HeldBytesOf(entry.second.image);
    return bytes;
}

void Store::ForgetUnused()
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (IsHeldElsewhere(entry->second.image) || IsHeldElsewhere(entry->second.bitmap))
            ++entry;
        else
            entry = m_entries.erase(entry);
    }
}

Store& SharedStore()
{
    static Store store;
    return store;
}

} // namespace screenpicture
