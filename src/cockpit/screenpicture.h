// Pictures that screens and device files name (a screen's background, Image
// controls, push buttons): each read within the bound every read of the
// program keeps, and decoded once for all the controls that name it.
//
// A picture's size is read from its file's header before anything is
// decoded; a picture whose decoding, beside the pictures already held,
// would take more than the bound is refused for its size. Only the formats
// whose header states the size plainly are read: PNG, JPEG and BMP.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <map>

namespace screenpicture {

// Bytes a picture takes per pixel at the height of its decoding: the
// decoder's own rows or coefficients (a progressive JPEG keeps all its
// coefficients, up to 8 bytes a pixel) beside the picture's colours.
constexpr uint64_t kDecodeBytesPerPixel = 12;
// Bytes a decoded picture keeps per pixel while it is shown: its colours
// and transparency, and the copy the screen draws from.
constexpr uint64_t kHeldBytesPerPixel = 8;

enum class Refusal {
    None,
    Missing,
    // Not a picture whose size its header states, or one that did not decode.
    Unreadable,
    TooLarge,
};

struct Loaded {
    wxImage image;
    Refusal refusal = Refusal::None;
    // The size the file's header states (wxDefaultSize when unknown).
    wxSize size = wxDefaultSize;
};

// The size a PNG, JPEG or BMP file's header states; wxDefaultSize for any
// other file or a header that states no size.
wxSize ReadHeaderSize(const wxString& path);

// The words below a refusal for size: "Error: picture too large to read (W x H pixels)".
wxString TooLargeText(const wxSize& size);

// The E1004 refusal of a picture as a screen names it (name), with the
// words of its size below it when it was refused for that.
wxString RefusalText(const wxString& name, const Loaded& loaded);

// The decoded pictures still in use, by full path. A picture is decoded
// once while any control holds it; one no control holds any more is
// forgotten at the next load.
class Store {
public:
    Loaded Load(const wxString& path);
    // The loaded picture as a bitmap to draw, made once and shared as the picture is.
    wxBitmap LoadBitmap(const wxString& path, Loaded& loaded);
    // Bytes the pictures still in use count against the bound.
    uint64_t HeldBytes() const;

private:
    struct Entry {
        wxImage image;
        wxBitmap bitmap;
        // The file as it was decoded: a changed file is decoded anew.
        int64_t modified = 0;
        uint64_t length = 0;
    };
    void ForgetUnused();

    std::map<wxString, Entry> m_entries;
};

// The store every screen and control of the program loads through.
Store& SharedStore();

} // namespace screenpicture
