// RadioGroup_test.cpp: radio groups with other controls inside, ids out of order, and none checked.
#include "platform/mfc/RadioGroup.h"

#include <gtest/gtest.h>

using vt::mfc::RadioGroupItem;

namespace {

// Checks reading and writing a radio group on plain lists of items, without any window. Each item
// holds a style, whether it is a radio button and whether it is checked. A group runs from the
// first item up to the next one with WS_GROUP, or to the end of the list.
constexpr uint32_t G = 0x00020000u; // WS_GROUP

RadioGroupItem Radio(uint32_t style, bool checked = false)
{
    return {style, true, checked};
}
RadioGroupItem Other(uint32_t style = 0)
{
    return {style, false, false};
}

} // namespace

TEST(RadioGroup, ReadCountsOnlyTheRadioButtonsOfTheGroup)
{
    struct Case {
        const char* id;
        std::vector<RadioGroupItem> items;
        int want;
        size_t length;
    };
    // The wanted value counts radio buttons only, while the length counts every control in the
    // group: radio, edit, checked radio gives value 1 and length 3. With none checked the value is
    // -1.
    const Case cases[] = {
        {"second of three", {Radio(G), Radio(0, true), Radio(0), Other(G)}, 1, 3},
        {"none checked", {Radio(G), Radio(0), Other(G)}, -1, 2},
        {"an edit inside the group is passed over", {Radio(G), Other(), Radio(0, true)}, 1, 3},
        {"a check after the next WS_GROUP is not counted", {Radio(G), Radio(0), Radio(G, true)}, -1, 2},
        {"the first control starts the group without WS_GROUP", {Radio(0, true), Radio(0)}, 0, 2},
        {"group runs to the end of the dialog", {Radio(G), Other(), Other(), Radio(0), Radio(0, true)}, 2, 5},
        {"empty", {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(vt::mfc::ReadRadioGroup(c.items), c.want);
        EXPECT_EQ(vt::mfc::RadioGroupLength(c.items), c.length);
    }
}

TEST(RadioGroup, WriteChecksOneAndClearsTheRestOfTheGroupOnly)
{
    struct Case {
        const char* id;
        int value;
        std::vector<bool> want; // checked state of each control afterwards
    };
    // The last entry stays true in every row because it belongs to the next group. Value 1 lands
    // on the third control, as the edit between the radios takes no number.
    const Case cases[] = {
        {"first", 0, {true, false, false, false, true}},
        {"after the edit", 1, {false, false, true, false, true}},
        {"out of range clears all", 5, {false, false, false, false, true}},
        {"minus one clears all", -1, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // radio, edit, radio, then the next group (a button, a checked radio) left alone
        std::vector<RadioGroupItem> items = {Radio(G, false), Other(), Radio(0, true), Other(G), Radio(0, true)};
        vt::mfc::WriteRadioGroup(items, c.value);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].checked, c.want[i]) << i;
    }
}
