// CMap_test.cpp: keyed collections: lookup, removal, deterministic iteration order, and
// typed maps that own nothing.
#include "platform/mfc/CMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Item {
    int id;
};

template <class MAP, class V>
std::vector<std::string> Keys(const MAP& m)
{
    std::vector<std::string> keys;
    POSITION pos = m.GetStartPosition();
    while (pos) {
        CString k;
        V v{};
        m.GetNextAssoc(pos, k, v);
        keys.push_back(k.GetString());
    }
    return keys;
}

} // namespace

TEST(CMap, IterationIsInKeyOrderWhateverTheInsertionOrder)
{
    struct Case {
        const char* id;
        std::vector<const char*> inserted;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"reverse", {"c", "b", "a"}, {"a", "b", "c"}},
        {"case counts, upper before lower", {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {"prefixes", {"ab", "a", "abc", ""}, {"", "a", "ab", "abc"}},
        {"bytes above 127 last", {"\xc3\xa9", "z"}, {"z", "\xc3\xa9"}},
        {"duplicates collapse", {"x", "x", "y"}, {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CMapStringToPtr m;
        for (const char* k : c.inserted)
            m.SetAt(k, nullptr);
        EXPECT_EQ((Keys<CMapStringToPtr, void*>(m)), c.want);
        EXPECT_EQ(m.GetCount(), static_cast<INT_PTR>(c.want.size()));
    }
}

TEST(CMap, LookupSetAtAndRemoveKey)
{
    CMapStringToString m;
    CString v = "untouched";
    EXPECT_FALSE(m.Lookup("k", v));
    EXPECT_EQ(v, "untouched");
    m.SetAt("k", "1");
    m["K"] = "2";
    m.SetAt("k", "3"); // replaces
    EXPECT_TRUE(m.Lookup("k", v));
    EXPECT_EQ(v, "3");
    EXPECT_TRUE(m.Lookup(CString("K"), v));
    EXPECT_EQ(v, "2");
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_TRUE(m.RemoveKey("k"));
    EXPECT_FALSE(m.RemoveKey("k"));
    EXPECT_FALSE(m.IsEmpty());
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(CMap, TypedMapOwnsNothingAndSurvivesRemovalWhileIterating)
{
    Item items[4] = {{0}, {1}, {2}, {3}};
    CTypedPtrMap<CMapStringToPtr, CString, Item*> m;
    m.SetAt("d", &items[3]);
    m.SetAt("b", &items[1]);
    m["a"] = &items[0];
    m.SetAt("c", &items[2]);

    Item* found = nullptr;
    ASSERT_TRUE(m.Lookup("c", found));
    EXPECT_EQ(found, &items[2]);
    EXPECT_FALSE(m.Lookup("e", found));

    // Remove every entry as it is visited: the usual way an owner empties a map.
    std::vector<int> order;
    POSITION pos = m.GetStartPosition();
    while (pos) {
        CString key;
        Item* item = nullptr;
        m.GetNextAssoc(pos, key, item);
        order.push_back(item->id);
        m.RemoveKey(key);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(items[3].id, 3); // values were not touched
}

TEST(CMap, GeneralMapWithValueType)
{
    struct Pair {
        CString name;
        double value = 0;
    };
    CMap<CString, LPCTSTR, Pair, Pair&> m;
    m["width"].value = 2.5;
    Pair p{"height", 4};
    m.SetAt("height", p);
    Pair got;
    ASSERT_TRUE(m.Lookup("width", got));
    EXPECT_EQ(got.value, 2.5);
    ASSERT_TRUE(m.Lookup("height", got));
    EXPECT_EQ(got.name, "height");
}
