/*
 * Shows a picture file, scaled to the size of the control. The constructor finds and loads the
 * file through a shared store, applies the "rescale" attribute and records the resulting size;
 * from then on each size event makes a new scaled image from the loaded one, and painting draws
 * that image. If the file cannot be found or decoded, an error text is set and no image is kept,
 * so scaling and painting have nothing to do.
 */
#include "src/cockpit/controlitemimage.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/schematicfile.h"
#include "src/cockpit/screenpicture.h"
#include "src/documents/errortexts.h"

#include "core/lmclocale.h"

#include <wx/dcclient.h>
#include <wx/filename.h>

#include <algorithm>

wxIMPLEMENT_CLASS(ControlItemImage, ControlItemClickable);

// clang-format off
wxBEGIN_EVENT_TABLE(ControlItemImage, ControlItemClickable)
    EVT_SIZE(ControlItemImage::OnSize)
    EVT_PAINT(ControlItemImage::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Without a text for the key, the message is the bare key and the name, such as "E1003 pump.png".
wxString FormatFileError(const wxChar* key, const wxString& src)
{
    const lmx::ResText* text = FindApplicationText(key);
    return text ? text->Format(src) : wxString(key) + wxT(" ") + src;
}

} // namespace

ControlItemImage::ControlItemImage(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                   wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : ControlItemClickable(attributes, doc, parent, id, pos, size, style | wxTRANSPARENT_WINDOW, name)
{
    const wxString src = attributes.GetStringStrict(wxT("src"), wxString());
    // GetPath() drops the last part of the base path: "/plant/main.xml" gives "/plant". A folder
    // given without a closing separator would lose its own name.
    const wxString folder = wxFileName(attributes.GetStringStrict(wxT("basepath"), wxString())).GetPath();
    const wxString path = schematic::FindPicture(folder, src);
    if (path.empty() || !wxFileName::FileExists(path)) {
        SetErrorText(FormatFileError(wxT("E1003"), src));
        return;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Every control that names the picture shares one decoded copy.
    const screenpicture::Loaded loaded = screenpicture::SharedStore().Load(path);
    if (!loaded.image.IsOk()) {
        SetErrorText(screenpicture::RefusalText(src, loaded));
        return;
    }
    m_loaded = loaded.image;
    double rescale = 1.0;
    {
        // The inner block limits the locale change to the reading of this number.
        lm::ScopedCLocale cLocale;
        rescale = schematic::BoundScale(attributes.GetDouble(wxT("rescale"), 1.0), 1.0);
    }
    const wxSize shown = schematic::ScaledPictureSize(m_loaded.GetSize(), rescale);
    // Container scaling starts from the rescaled size.
    GetAttributes().Set(wxT("width"), lm::Variant(static_cast<int32_t>(shown.x)),
                        lmx::PropertyMap::SetMode::AssignOrCreate);
    GetAttributes().Set(wxT("height"), lm::Variant(static_cast<int32_t>(shown.y)),
                        lmx::PropertyMap::SetMode::AssignOrCreate);
    // Called directly so that the image is ready even if SetSize changes nothing and sends no size
    // event.
    ScaleImage(shown.x, shown.y);
    SetSize(shown);
    SetCreated();
}

// Scaling starts from the loaded picture each time, so repeated resizing does not add up losses.
// At the original size the pixels are shared, not copied.
void ControlItemImage::ScaleImage(int width, int height)
{
    if (!m_loaded.IsOk())
        return;
    if (wxSize(width, height) == m_loaded.GetSize()) {
        m_shown = m_loaded;
        return;
    }
    // A layout can shrink the control to 0, but wxImage needs positive sides, so 0 becomes 1.
    width = std::clamp(width, 1, schematic::kLargestSide);
    height = std::clamp(height, 1, schematic::kLargestSide);
    if (GetAttributes().GetString(wxT("scaling"), wxString()) == wxT("hq")) {
        // The shared picture stays as it was decoded: the transparency is made on a copy.
        wxImage source = m_loaded;
        // Bicubic scaling blends neighbouring pixels, which would mix the mask colour into the
        // edges; an alpha channel avoids this. InitAlpha must not be called on an image that
        // already has one.
        if (source.HasMask() && !source.HasAlpha()) {
            source = m_loaded.Copy();
            source.InitAlpha();
        }
        m_shown = source.Scale(width, height, wxIMAGE_QUALITY_BICUBIC);
    } else {
        m_shown = m_loaded.Scale(width, height, wxIMAGE_QUALITY_NORMAL);
    }
}

// May run before a picture is loaded; ScaleImage then returns at once.
void ControlItemImage::OnSize(wxSizeEvent& event)
{
    ScaleImage(event.GetSize().x, event.GetSize().y);
    Refresh();
}

void ControlItemImage::OnPaint(wxPaintEvent&)
{
    // Created even when there is nothing to draw, because a paint handler must construct a
    // wxPaintDC or the system may keep asking for a repaint.
    wxPaintDC dc(this);
    // Drawn from the shared picture: a copy kept for drawing would be one more for every control.
    if (m_shown.IsOk())
        dc.DrawBitmap(wxBitmap(m_shown), 0, 0, true);
}

namespace {
const ControlItemFactoryOf<ControlItemImage> g_imageFactory(wxT("Image"));
} // namespace
