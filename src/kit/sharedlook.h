// The fonts, colours and data-set images that every view uses for the same
// states of a value (not modified, modified in a drive's or a file's document,
// out of limits, differing between data sets, outdated, editable or read-only),
// so that a state looks alike everywhere.
//
// A modified value uses the modified font and colour of its document's kind
// (bound to a device port: the device ones, otherwise the file ones); a value
// that is not modified uses GetNormalFont and GetValueColour; a device value
// that is not modified and older than 2000 ms uses GetNormalFont and
// GetOutdatedValueColour.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

// Fonts belong to this module; callers do not delete them. The two modified-value
// fonts look alike but are separate objects, so the kinds can be told apart.
const wxFont* GetNormalFont();
const wxFont* GetModifiedDeviceValueFont();
const wxFont* GetModifiedFileValueFont();

wxColour GetValueColour();
wxColour GetOutdatedValueColour();
wxColour GetModifiedDeviceValueColour();
wxColour GetModifiedFileValueColour();
wxColour GetEditableBackgroundColour();
wxColour GetReadOnlyBackgroundColour();
wxColour GetDataSet1DifferenceColour();
wxColour GetDataSet2DifferenceColour();
wxColour GetCompareValueDiffersColour();
wxColour GetNoCompareValueColour();
wxColour GetOutOfLimitsColour();
wxColour GetMessageCellColour();
// Oscilloscope channels 0 to 3; black for any other number.
wxColour GetChannelColour(unsigned channel);

// Images in the resources folder that mark data set 1 and 2, active or not.
const wxString& GetDataSet1ImagePath(bool active);
const wxString& GetDataSet2ImagePath(bool active);
