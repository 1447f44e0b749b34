// rot_test.cpp: the running-object table: active objects registered under "!{CLSID}", found,
// enumerated by display name and revoked, with the table's reference given back.
#include "platform/com/rot.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/comdef.h"

namespace {

// Every test here that registers an entry must revoke it, because runningNames() is compared with
// exact lists and an entry left behind would show up in a later test.
const CLSID kApp = {0xA91DF3FC, 0xB7D9, 0x42AC, {0x99, 0x57, 0x9F, 0x5A, 0xA1, 0x1F, 0x76, 0x95}};

// The count starts at one for the test's own hold. Release only counts and never deletes, so the
// object can live on the stack and refs can still be read after the table has let go.
struct Counted final : IUnknown {
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown) {
            *out = this;
            ++refs;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

// The display names registered now, as a walk of the table gets them.
std::vector<std::u16string> runningNames()
{
    std::vector<std::u16string> names;
    IRunningObjectTable* rot = nullptr;
    EXPECT_EQ(GetRunningObjectTable(0, &rot), S_OK);
    IEnumMoniker* list = nullptr;
    EXPECT_EQ(rot->EnumRunning(&list), S_OK);
    IMoniker* m = nullptr;
    ULONG fetched = 0;
    // Next answers S_OK only when it delivers the full number asked for. At the end it answers
    // S_FALSE and sets fetched to zero, which ends the loop and is checked below it.
    while (list->Next(1, &m, &fetched) == S_OK) {
        IBindCtx* bc = nullptr;
        CreateBindCtx(0, &bc);
        LPOLESTR name = nullptr;
        EXPECT_EQ(m->GetDisplayName(bc, nullptr, &name), S_OK);
        names.emplace_back(name);
        CoTaskMemFree(name);
        bc->Release();
        m->Release();
    }
    EXPECT_EQ(fetched, 0u);
    list->Release();
    rot->Release();
    return names;
}

TEST(RunningObjectTable, AStrongActiveObjectIsFoundEnumeratedAndReleasedWhenRevoked)
{
    Counted app;
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&app, kApp, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(app.refs, 2u) << "a strong entry holds a reference";

    IUnknown* found = nullptr;
    ASSERT_EQ(GetActiveObject(kApp, nullptr, &found), S_OK);
    EXPECT_EQ(found, &app);
    found->Release();
    EXPECT_EQ(runningNames(), std::vector<std::u16string>{u"!{A91DF3FC-B7D9-42AC-9957-9F5AA11F7695}"});

    // A moniker of that name binds to the object through the table.
    IMoniker* name = nullptr;
    // The delimiter "!" and the item text join into the same display name that
    // RegisterActiveObject gave its entry, and that is how the table matches the two.
    ASSERT_EQ(CreateItemMoniker(u"!", u"{A91DF3FC-B7D9-42AC-9957-9F5AA11F7695}", &name), S_OK);
    IRunningObjectTable* rot = nullptr;
    GetRunningObjectTable(0, &rot);
    EXPECT_EQ(rot->IsRunning(name), S_OK);
    IUnknown* bound = nullptr;
    ASSERT_EQ(name->BindToObject(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&bound)), S_OK);
    EXPECT_EQ(bound, &app);
    // Every reference obtained here is given back before the revocation, so the count of 1 checked
    // next can only mean that the table dropped its own.
    bound->Release();

    ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
    EXPECT_EQ(app.refs, 1u) << "revoking gives the reference back";
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), E_INVALIDARG);
    // The pointer starts as a non-null value, so the null check below proves that the failed call
    // wrote to it.
    found = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(GetActiveObject(kApp, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(rot->IsRunning(name), S_FALSE);
    EXPECT_TRUE(runningNames().empty());
    name->Release();
    rot->Release();
}

TEST(RunningObjectTable, AWeakEntryHoldsNoReferenceAndEntriesKeepTheirOrder)
{
    Counted first, second;
    // Short fields are padded with zeros: 1 becomes 0001, and the bytes 3, 4 become 0304.
    const CLSID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    DWORD a = 0, b = 0;
    ASSERT_EQ(RegisterActiveObject(&first, kApp, ACTIVEOBJECT_WEAK, &a), S_OK);
    ASSERT_EQ(RegisterActiveObject(&second, other, ACTIVEOBJECT_STRONG, &b), S_OK);
    EXPECT_EQ(first.refs, 1u);
    // The order is that of registration, not of the text: sorted names would put 12345678 first.
    EXPECT_EQ(runningNames(), (std::vector<std::u16string>{u"!{A91DF3FC-B7D9-42AC-9957-9F5AA11F7695}",
                                                            u"!{12345678-0001-0002-0304-05060708090A}"}));
    RevokeActiveObject(a, nullptr);
    RevokeActiveObject(b, nullptr);
    EXPECT_EQ(second.refs, 1u);
}

TEST(RunningObjectTable, EnumerationIsASnapshotThatCanSkipResetAndClone)
{
    Counted app;
    DWORD cookie = 0;
    RegisterActiveObject(&app, kApp, ACTIVEOBJECT_STRONG, &cookie);
    IRunningObjectTable* rot = nullptr;
    GetRunningObjectTable(0, &rot);
    IEnumMoniker* list = nullptr;
    rot->EnumRunning(&list);
    RevokeActiveObject(cookie, nullptr);
    IEnumMoniker* copy = nullptr;
    // The clone is taken before the list moves, so it keeps its own place at the start and still
    // finds the entry at the end of the test.
    ASSERT_EQ(list->Clone(&copy), S_OK);
    // With one entry, skipping two runs off the end, so the following Next delivers nothing.
    EXPECT_EQ(list->Skip(2), S_FALSE);
    IMoniker* m[2] = {};
    ULONG got = 9;
    EXPECT_EQ(list->Next(2, m, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    list->Reset();
    // S_FALSE here means fewer than asked, not none: one moniker did arrive and has to be
    // released.
    EXPECT_EQ(list->Next(2, m, &got), S_FALSE);
    ASSERT_EQ(got, 1u) << "the entry revoked after the walk began is still in its snapshot";
    m[0]->Release();
    EXPECT_EQ(copy->Next(1, m, nullptr), S_OK);
    m[0]->Release();
    copy->Release();
    list->Release();
    rot->Release();
}

} // namespace
