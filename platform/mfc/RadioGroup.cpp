// RadioGroup.cpp: radio button groups counted from one WS_GROUP control to the next.
#include "platform/mfc/RadioGroup.h"

namespace vt::mfc {

namespace {
constexpr uint32_t kGroup = 0x00020000u; // WS_GROUP
}

std::size_t RadioGroupLength(const std::vector<RadioGroupItem>& items)
{
    // A non-empty list starts at 1 because its first item belongs to the group even when it
    // carries WS_GROUP itself; testing that item too would give a length of 0.
    std::size_t n = items.empty() ? 0 : 1;
    while (n < items.size() && !(items[n].style & kGroup))
        ++n;
    return n;
}

int ReadRadioGroup(const std::vector<RadioGroupItem>& items)
{
    const std::size_t n = RadioGroupLength(items);
    int index = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!items[i].isRadio)
            continue;
        if (items[i].checked)
            return index;
        // Counts radio buttons alone: for radio, label, checked radio the answer is 1, not 2.
        ++index;
    }
    return -1;
}

void WriteRadioGroup(std::vector<RadioGroupItem>& items, int value)
{
    const std::size_t n = RadioGroupLength(items);
    int index = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!items[i].isRadio)
            continue;
        // No early exit: the loop must also clear buttons after the match.
        items[i].checked = index == value;
        ++index;
    }
}

} // namespace vt::mfc
