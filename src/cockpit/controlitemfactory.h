// Control items are created by kind key: every kind registers one factory
// under its key when the program starts. For a single parameter the factory
// chooses the kind from the parameter's id and properties.
#pragma once

#include "src/cockpit/controlitem.h"

#include <vector>

class ControlItemFactory {
public:
    explicit ControlItemFactory(const wxString& key);
    virtual ~ControlItemFactory() = default;
    ControlItemFactory(const ControlItemFactory&) = delete;
    ControlItemFactory& operator=(const ControlItemFactory&) = delete;

    const wxString& GetKey() const { return m_key; }
    virtual ControlItem* Create(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                const wxString& name) const = 0;

private:
    wxString m_key;
};

// A factory that constructs the item class with the arguments as given.
template <typename Item>
class ControlItemFactoryOf : public ControlItemFactory {
public:
    using ControlItemFactory::ControlItemFactory;
    ControlItem* Create(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name) const override
    {
        return new Item(attributes, doc, parent, id, pos, size, style, name);
    }
};

// A factory that constructs the item class with extra window style bits.
template <typename Item, long ExtraStyle>
class ControlItemFactoryWithStyle : public ControlItemFactory {
public:
    using ControlItemFactory::ControlItemFactory;
    ControlItem* Create(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name) const override
    {
        return new Item(attributes, doc, parent, id, pos, size, style | ExtraStyle, name);
    }
};

// The registered keys in registration order.
std::vector<wxString> GetControlItemKeys();

// The item of the kind, or null when no factory has the key (case-sensitive).
ControlItem* CreateControlItem(const wxString& key, const lmx::PropertyMap& attributes, InverterDocument* doc,
                               wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name);

// What the factory makes of a parameter: the kind, the parameter whose
// property it shows, and whether it may be edited.
struct ParameterItemChoice {
    wxString key;                  // empty: no kind fits
    lmx::ParameterId parameterId = 0;
    wxString displayedProperty;    // "value", or "value_2" for a second data set
    bool setsReadOnly = false;     // the kind takes the "readonly" attribute
    bool readOnly = false;
};

// The kind for the parameter id, by the rules in order: the manual-control
// ids, error words, value tables, then the type of the displayed property.
ParameterItemChoice ChooseParameterControlItem(const InverterDocument& doc, lmx::ParameterId id);

// The item that fits the parameter, or null (no document, missing,
// unreadable, a second data set the device lacks, or no usable type).
ControlItem* CreateParameterControlItem(lmx::PropertyMap attributes, wxWindow* parent, wxWindowID id,
                                        const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                        lmx::ParameterId parameterId, InverterDocument* doc);
// As above, but a ControlItemDummy that keeps the place when no kind fits.
ControlItem* CreateParameterControlItemOrDummy(lmx::PropertyMap attributes, wxWindow* parent, wxWindowID id,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name, lmx::ParameterId parameterId,
                                               InverterDocument* doc);

// An invisible 0 × 0 placeholder for a parameter that cannot be shown now;
// it keeps its "valueid" so that a list keeps its place.
class ControlItemDummy : public ControlItem {
public:
    ControlItemDummy(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                     const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool AcceptsFocus() const override { return false; }
    bool IsSelectable() const override { return false; }
    bool NeedsUpdate() const override { return false; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(0, 0); }

private:
    wxDECLARE_CLASS(ControlItemDummy);
};
