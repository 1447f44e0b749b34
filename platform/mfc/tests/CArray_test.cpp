// CArray_test.cpp: array growth, insertion and removal, and arrays that own nothing.
#include "platform/mfc/CArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its destructions, so a test can tell whether a container deleted it.
struct Tracked : public CObject {
    // The counter is borrowed and must outlive the object, because the destructor writes through
    // the pointer.
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }
    int* m_deaths;
};

std::vector<int> Contents(const CArray<int, int>& a)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i]);
    return v;
}

} // namespace

TEST(CArray, EditsGiveTheExpectedContents)
{
    struct Case {
        const char* id;
        // A plain function pointer, so the lambdas in the table must stay without captures.
        void (*edit)(CArray<int, int>&); // applied to {1, 2, 3}
        std::vector<int> want;
    };
    // Indices refer to the starting contents {1, 2, 3}. InsertAt(5, 9), for example, must grow the
    // size from 3 to 6: slots 3 and 4 become zero and 9 lands in slot 5. RemoveAt(1, 10) finds two
    // elements from index 1 on and removes just those.
    const Case cases[] = {
        {"Add appends", [](CArray<int, int>& a) { EXPECT_EQ(a.Add(4), 3); }, {1, 2, 3, 4}},
        {"InsertAt front", [](CArray<int, int>& a) { a.InsertAt(0, 9); }, {9, 1, 2, 3}},
        {"InsertAt middle twice", [](CArray<int, int>& a) { a.InsertAt(1, 9, 2); }, {1, 9, 9, 2, 3}},
        {"InsertAt at end", [](CArray<int, int>& a) { a.InsertAt(3, 9); }, {1, 2, 3, 9}},
        {"InsertAt past end grows", [](CArray<int, int>& a) { a.InsertAt(5, 9); }, {1, 2, 3, 0, 0, 9}},
        {"RemoveAt head", [](CArray<int, int>& a) { a.RemoveAt(0); }, {2, 3}},
        {"RemoveAt two", [](CArray<int, int>& a) { a.RemoveAt(1, 2); }, {1}},
        {"RemoveAt count past end is cut", [](CArray<int, int>& a) { a.RemoveAt(1, 10); }, {1}},
        {"RemoveAt index past end removes nothing", [](CArray<int, int>& a) { a.RemoveAt(3); }, {1, 2, 3}},
        {"SetAtGrow inside", [](CArray<int, int>& a) { a.SetAtGrow(1, 8); }, {1, 8, 3}},
        {"SetAtGrow past end fills with zero", [](CArray<int, int>& a) { a.SetAtGrow(5, 8); }, {1, 2, 3, 0, 0, 8}},
        {"SetSize shrinks", [](CArray<int, int>& a) { a.SetSize(1); }, {1}},
        {"SetSize grows with zero", [](CArray<int, int>& a) { a.SetSize(4, 32); }, {1, 2, 3, 0}},
        {"SetAt", [](CArray<int, int>& a) { a.SetAt(2, 5); }, {1, 2, 5}},
        {"ElementAt is the slot", [](CArray<int, int>& a) { a.ElementAt(0) = 6; }, {6, 2, 3}},
        {"Append itself", [](CArray<int, int>& a) { EXPECT_EQ(a.Append(a), 3); }, {1, 2, 3, 1, 2, 3}},
        {"RemoveAll", [](CArray<int, int>& a) { a.RemoveAll(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh array for each case, so no edit sees the result of an earlier one.
        CArray<int, int> a;
        a.Add(1);
        a.Add(2);
        a.Add(3);
        c.edit(a);
        EXPECT_EQ(Contents(a), c.want);
        // Holds for the empty array too: after RemoveAll the size is 0 and the upper bound -1.
        EXPECT_EQ(a.GetUpperBound(), a.GetSize() - 1);
        EXPECT_EQ(a.GetCount(), a.GetSize());
    }
}

TEST(CArray, StringArrayCopiesAndInsertsArrays)
{
    CStringArray a, b;
    a.Add("one");
    a.Add(CString("three"));
    b.Add("two");
    // Passing a pointer to an array inserts its elements, here the single "two" between "one" and
    // "three".
    a.InsertAt(1, &b);
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], "one");
    EXPECT_EQ(a[1], "two");
    EXPECT_EQ(a[2], "three");
    // An element passed back into its own array survives the reallocation.
    a.SetAtGrow(40, a[0]);
    // SetAtGrow(40) left 41 elements, so this insertion makes 42 and moves the "one" stored at 40
    // to 41. The argument is itself an element of the array being shifted, and must still arrive
    // as "three".
    a.InsertAt(0, a[2]);
    EXPECT_EQ(a[41], "one");
    EXPECT_EQ(a[0], "three");
    CStringArray c;
    c.Copy(a);
    EXPECT_EQ(c.GetSize(), 42);
    EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CStringArray)));
}

TEST(CArray, TypedPointerArraysOwnNothing)
{
    // Declared before the tracked objects so that it outlives them. They are locals, destroyed
    // after the last check, so a nonzero count at either check means that an array deleted
    // something it does not own.
    int deaths = 0;
    Tracked a(&deaths), b(&deaths), c(&deaths);
    {
        CTypedPtrArray<CPtrArray, Tracked*> ptrs;
        CTypedPtrArray<CObArray, Tracked*> obs;
        for (Tracked* t : {&a, &b, &c}) {
            ptrs.Add(t);
            obs.Add(t);
        }
        EXPECT_EQ(ptrs[1], &b);
        EXPECT_EQ(obs.GetAt(2), &c);
        ptrs[1] = &c; // the typed slot is writable
        EXPECT_EQ(ptrs.GetAt(1), &c);
        ptrs.RemoveAt(0);
        // Drops &b and &c, leaving one element. SetAtGrow(3, &a) below then grows the array to
        // four, and slot 2, which held &c before, must read as null rather than show the old
        // pointer.
        obs.SetSize(1);
        ptrs.RemoveAll();
        obs.SetAtGrow(3, &a);
        EXPECT_EQ(obs.GetAt(2), nullptr);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 0) << "destroying the arrays deleted an element";
}

// EXPECT_DEATH runs each statement in a child process and matches the text against its stderr, so
// the wording of the fatal message is part of what is tested. With one element the sole valid
// index is 0; the checks take the first index past it and a negative one, through a read and a
// write.
TEST(CArrayDeathTest, IndexOutsideTheArrayStops)
{
    CPtrArray a;
    a.Add(nullptr);
    EXPECT_DEATH(a.GetAt(1), "array index 1 outside 0..0");
    EXPECT_DEATH(a.SetAt(-1, nullptr), "array index -1");
}
