// Replaces brand texts for the length of a test, as a brand file would.
#pragma once

#include "common.wx/lmxrestext.h"

#include <vector>

namespace lmtest {

class BrandOverride {
public:
    BrandOverride() = default;
    ~BrandOverride()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->first->SetTranslation(it->second);
    }
    BrandOverride(const BrandOverride&) = delete;
    BrandOverride& operator=(const BrandOverride&) = delete;

    // Sets the text of a registered brand key; false when there is none.
    bool Set(const wxString& key, const wxString& text)
    {
        for (lmx::ResText* resText : lmx::GetResTextRegistry()) {
            if (resText->GetGroup() == wxT("Brand") && resText->GetKey() == key) {
                m_saved.emplace_back(resText, resText->GetTranslation());
                resText->SetTranslation(text);
                return true;
            }
        }
        return false;
    }

    // Brand texts that offer both second-family variants, with their names and
    // file kinds, as a brand file of a product with such drives does.
    void OfferSecondFamily()
    {
        Set(wxT("Device2"), wxT("Drive S"));
        Set(wxT("Device3"), wxT("Drive E"));
        Set(wxT("Product"), wxT("Product X"));
        Set(wxT("FileExtension2"), wxT("sol"));
        Set(wxT("FileExtension3"), wxT("sol3"));
        Set(wxT("Files2"), wxT("sol files"));
        Set(wxT("Files3"), wxT("sol3 files"));
    }

private:
    std::vector<std::pair<lmx::ResText*, wxString>> m_saved;
};

} // namespace lmtest
