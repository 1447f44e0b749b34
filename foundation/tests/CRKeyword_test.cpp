// CRKeyword_test.cpp: keyword lookups by name and value, and the combo box helpers.
#include "foundation/CRKeyword.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

const CRKeyword kTable[] = {
    {10, "Width"},
    {20, "Height"},
    {10, "Breite"}, // values need not be distinct: the first match wins
    {-5, ""},
    {0, nullptr},
};

TEST(CRKeyword, FindByName)
{
    struct Case {
        const char* name;
        int value; // -999: not found
        int index;
    } cases[] = {
        {"Width", 10, 0},
        {"Breite", 10, 2},
        {"", -5, 3},
        {"width", -999, 4}, // case-sensitive: a miss gives the table length
        {"Widt", -999, 4},
        {"Width ", -999, 4},
        {nullptr, -999, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        int index = -1;
        const CRKeyword* k = FindKeywordByName(kTable, c.name, &index);
        if (c.value == -999) {
            EXPECT_EQ(k, nullptr);
        } else {
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->value, c.value);
        }
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(FindKeywordByName(kTable, c.name), k);
    }
}

// Names given twice (the first entry wins), and names that differ only in case or length.
const CRKeyword kRepeats[] = {
    {1, "Page"}, {2, "PageID"}, {3, "page"}, {4, "Page"}, {5, "PageIDs"}, {6, "PageID"}, {0, nullptr},
};

TEST(CRKeyword, FirstMatchWinsOnRepeatedLookups)
{
    struct Case {
        const char* name;
        int index;  // 6, the table's length: not found
    } cases[] = {
        {"Page", 0}, {"PageID", 1}, {"page", 2}, {"PageIDs", 4}, {"PAGE", 6}, {"Pag", 6}, {"PageIDsX", 6},
    };
    // Asked again and again, in both orders: the answers never change.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            int index = -1;
            const CRKeyword* k = FindKeywordByName(kRepeats, c.name, &index);
            EXPECT_EQ(c.index, index);
            EXPECT_EQ(c.index < 6 ? &kRepeats[c.index] : nullptr, k);
        }
    }
}

// Names of every length the index compares differently (up to 3 bytes, 4 to 7, 8 to 16, longer),
// each beside names that differ from it in one byte only: in the first, a middle or the last byte.
const CRKeyword kLengths[] = {
    {1, "a"},           {2, "ab"},          {3, "abc"},          {4, "abcd"},
    {5, "abcde"},       {7, "abcdefg"},     {8, "abcdefgh"},     {9, "abcdefghi"},
    {16, "abcdefghijklmnop"},               {17, "abcdefghijklmnopq"},
    {30, "abcdefghijklmnopqrstuvwxyz0123"}, {0, nullptr},
};

TEST(CRKeyword, NamesOfEveryLengthMatchOnlyThemselves)
{
    for (const CRKeyword* k = kLengths; k->name; ++k) {
        const std::string name = k->name;
        SCOPED_TRACE(name);
        EXPECT_EQ(k, FindKeywordByName(kLengths, name.c_str()));
        EXPECT_EQ(k, FindKeywordByText(kLengths, std::string_view(name + "#").substr(0, name.size())));
        for (size_t at : {size_t{0}, name.size() / 2, name.size() / 2 + 1, name.size() - 1}) {
            if (at >= name.size())
                continue;
            std::string other = name;
            other[at] = 'X';
            SCOPED_TRACE(other);
            EXPECT_EQ(nullptr, FindKeywordByName(kLengths, other.c_str()));
        }
        EXPECT_EQ(nullptr, FindKeywordByName(kLengths, (name + "a").c_str()));
        EXPECT_EQ(nullptr, FindKeywordByName(kLengths, name.substr(1).c_str()));
    }
    // Every byte of a long name counts, the middle ones too.
    std::string longName = kLengths[10].name;
    for (size_t at = 0; at < longName.size(); ++at) {
        std::string other = longName;
        other[at] = '.';
        EXPECT_EQ(nullptr, FindKeywordByName(kLengths, other.c_str())) << other;
    }
}

TEST(CRKeyword, TablesMadeAtRunTimeAreReadAsTheyStandNow)
{
    // One buffer holding one table after another: every lookup sees the present entries.
    std::vector<CRKeyword> table = {{1, "Alpha"}, {2, "Beta"}, {0, nullptr}};
    EXPECT_EQ(1, FindKeywordByName(table.data(), "Alpha")->value);
    EXPECT_EQ(nullptr, FindKeywordByName(table.data(), "Gamma"));
    table[0] = {3, "Gamma"};
    int index = -1;
    ASSERT_NE(nullptr, FindKeywordByName(table.data(), "Gamma", &index));
    EXPECT_EQ(0, index);
    EXPECT_EQ(nullptr, FindKeywordByName(table.data(), "Alpha", &index));
    EXPECT_EQ(2, index);
    CRKeyword local[] = {{7, "Beta"}, {8, "Beta"}, {0, nullptr}};
    EXPECT_EQ(7, FindKeywordByName(local, "Beta")->value);
    local[0].name = "Delta";
    EXPECT_EQ(8, FindKeywordByName(local, "Beta")->value);
}

TEST(CRKeyword, FindByValue)
{
    struct Case {
        int value;
        const char* name; // null: not found
        int index;
    } cases[] = {
        {10, "Width", 0},
        {20, "Height", 1},
        {-5, "", 3},
        {0, nullptr, 4}, // the end entry's value is not used
        {99, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int index = -1;
        const CRKeyword* k = FindKeywordByValue(kTable, c.value, &index);
        if (!c.name) {
            EXPECT_EQ(k, nullptr);
        } else {
            ASSERT_NE(k, nullptr);
            EXPECT_STREQ(k->name, c.name);
        }
        EXPECT_EQ(index, c.index);
    }
    const CRKeyword empty[] = {{7, nullptr}};
    int index = -1;
    EXPECT_EQ(FindKeywordByValue(empty, 7, &index), nullptr);
    EXPECT_EQ(index, 0);
}

// A combo box with the members the helpers use.
struct FakeCombo {
    std::vector<std::string> items;
    std::vector<intptr_t> data;
    int sel = -1;
    void ResetContent() { items.clear(); data.clear(); sel = -1; }
    int AddString(const char* s) { items.push_back(s); data.push_back(0); return static_cast<int>(items.size()) - 1; }
    void SetItemData(int i, intptr_t d) { data[static_cast<size_t>(i)] = d; }
    intptr_t GetItemData(int i) const { return data[static_cast<size_t>(i)]; }
    int GetCount() const { return static_cast<int>(items.size()); }
    int SetCurSel(int i) { sel = i; return i; }
};

TEST(CRKeyword, ComboHelpers)
{
    FakeCombo combo;
    combo.AddString("old");
    FillComboFromKeywords(&combo, kTable);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"Width", "Height", "Breite", ""}));
    EXPECT_EQ(combo.data, (std::vector<intptr_t>{10, 20, 10, -5}));

    EXPECT_EQ(SelectComboByData(&combo, 20), 1);
    EXPECT_EQ(SelectComboByData(&combo, 10), 0); // the first item with the data
    EXPECT_EQ(SelectComboByData(&combo, 77), 4); // none: the item count, selection kept
    EXPECT_EQ(combo.sel, 0);
}

} // namespace
