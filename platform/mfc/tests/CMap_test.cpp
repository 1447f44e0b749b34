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

// Steps through the map while it changes: adding keys never invalidates a position, removing
// the key just returned or a key further on leaves it valid, and positions of two walks
// taken in turn each go on where they were.
TEST(CMap, IterationWhileTheMapChanges)
{
    struct Case {
        const char* id;
        // Before each step: the key the step is about to return -> what to do first.
        std::vector<std::string> keys;
        char change;          // 'a' add, 'r' remove just returned, 'f' remove further on, 'n' nested walk
        const char* arg;      // key added or removed
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"add a key behind the position is seen", {"a", "c"}, 'a', "d", {"a", "c", "d"}},
        {"add a key before the position is not", {"b", "c"}, 'a', "a", {"b", "c"}},
        {"remove the key just returned", {"a", "b", "c"}, 'r', "", {"a", "b", "c"}},
        {"remove a key further on", {"a", "b", "c", "d"}, 'f', "d", {"a", "b", "c"}},
        {"a whole walk between two steps", {"a", "b", "c"}, 'n', "", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CMapStringToPtr m;
        for (const std::string& k : c.keys)
            m.SetAt(k.c_str(), nullptr);
        std::vector<std::string> seen;
        POSITION pos = m.GetStartPosition();
        bool changed = false;
        while (pos) {
            CString key;
            void* v = nullptr;
            m.GetNextAssoc(pos, key, v);
            seen.push_back(key.GetString());
            if (c.change == 'r') {
                m.RemoveKey(key);
            } else if (!changed) {
                changed = true;
                if (c.change == 'a') {
                    m.SetAt(c.arg, nullptr);
                } else if (c.change == 'f') {
                    m.RemoveKey(c.arg);
                } else if (c.change == 'n') {
                    EXPECT_EQ((Keys<CMapStringToPtr, void*>(m)), c.keys);
                }
            }
        }
        EXPECT_EQ(seen, c.want);
    }
}

TEST(CMap, TwoWalksTakenInTurn)
{
    CTypedPtrMap<CMapStringToPtr, CString, Item*> m;
    Item items[3] = {{0}, {1}, {2}};
    m.SetAt("a", &items[0]);
    m.SetAt("b", &items[1]);
    m.SetAt("c", &items[2]);
    POSITION first = m.GetStartPosition(), second = m.GetStartPosition();
    std::vector<int> order;
    while (first || second) {
        for (POSITION* pos : {&first, &second}) {
            if (!*pos)
                continue;
            CString key;
            Item* item = nullptr;
            m.GetNextAssoc(*pos, key, item);
            order.push_back(item->id);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

TEST(CMapDeathTest, PositionOfARemovedKeyIsRefused)
{
    // The position names "b"; removing "b" makes it stale, whether it was handed out last or
    // another walk came after it.
    for (bool otherWalk : {false, true}) {
        SCOPED_TRACE(otherWalk ? "another walk after it" : "handed out last");
        CMapStringToPtr m;
        m.SetAt("a", nullptr);
        m.SetAt("b", nullptr);
        m.SetAt("c", nullptr);
        POSITION pos = m.GetStartPosition();
        CString key;
        void* v = nullptr;
        m.GetNextAssoc(pos, key, v);
        if (otherWalk)
            m.GetStartPosition();
        m.RemoveKey("b");
        EXPECT_DEATH(m.GetNextAssoc(pos, key, v), "POSITION names an association that is no longer in the map");
    }
}

TEST(CMap, GetNextValueStepsLikeGetNextAssoc)
{
    Item items[3] = {{0}, {1}, {2}};
    CTypedPtrMap<CMapStringToPtr, CString, Item*> m;
    m.SetAt("c", &items[2]);
    m.SetAt("a", &items[0]);
    m.SetAt("b", &items[1]);
    std::vector<int> order;
    POSITION pos = m.GetStartPosition();
    while (pos)
        order.push_back(m.GetNextValue(pos)->id);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.GetNextValue(pos), nullptr) << "a null position gives nothing";
}

// Keys added in their own order go in at the end; others by search; look-ups by text take
// null as the empty key, as CString does.
TEST(CMap, KeysInAnyOrderAndLookupsByText)
{
    struct Case {
        const char* id;
        std::vector<const char*> inserted;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"ascending", {"a", "b", "c"}, {"a", "b", "c"}},
        {"ascending then a smaller one", {"b", "c", "a"}, {"a", "b", "c"}},
        {"the last key again", {"a", "b", "b"}, {"a", "b"}},
        {"empty key after others", {"a", ""}, {"", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CMapStringToString m;
        int n = 0;
        for (const char* k : c.inserted)
            m[k] = CString(std::to_string(n++));
        EXPECT_EQ((Keys<CMapStringToString, CString>(m)), c.want);
        CString v;
        EXPECT_TRUE(m.Lookup(c.inserted.back(), v));
        EXPECT_EQ(v, CString(std::to_string(n - 1)));
    }
    CMapStringToPtr m;
    int x = 0;
    m.SetAt(static_cast<const char*>(nullptr), &x);
    void* got = nullptr;
    EXPECT_TRUE(m.Lookup("", got));
    EXPECT_EQ(got, &x);
    EXPECT_TRUE(m.Lookup(static_cast<const char*>(nullptr), got));
    EXPECT_TRUE(m.RemoveKey(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(m.IsEmpty());
}
