// RadioGroup.h: how dialog data exchange counts a group of radio buttons (the pure part).
//
// A group starts at the control given to DDX_Radio and runs through the controls that follow
// it in the dialog's order up to, not including, the next control with WS_GROUP. Only radio
// buttons count; other controls inside the group are passed over, and ids play no part (the
// order is the dialog's, not the ids'). The value is the index of the checked radio button
// among them, or -1 when none is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt::mfc {

struct RadioGroupItem {
    uint32_t style = 0;   // the control's window style (WS_GROUP marks a group's first control)
    bool isRadio = false; // a radio button (auto or not)
    bool checked = false;
};

// `items` are the dialog's controls from the group's first one on.
int ReadRadioGroup(const std::vector<RadioGroupItem>& items);
// Checks the radio button with index `value` and clears the others of the group; a value that
// matches none clears them all.
void WriteRadioGroup(std::vector<RadioGroupItem>& items, int value);
// Number of controls, from the first, that belong to the group.
std::size_t RadioGroupLength(const std::vector<RadioGroupItem>& items);

} // namespace vt::mfc
