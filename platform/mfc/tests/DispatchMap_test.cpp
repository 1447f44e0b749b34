// DispatchMap_test.cpp: automation of command targets: DISPIDs by position in the dispatch
// map, calls through the object's IDispatch, interface maps, exceptions of members, and the
// object's reference count and module count.
#include "platform/mfc/DispatchMap.h"

#include <gtest/gtest.h>

#include "platform/mfc/afxdisp.h"

namespace {

// Exercises a command target through its IDispatch, the way an outside automation client would.
// CSample supplies properties and methods by a dispatch map and answers one more interface id by
// an interface map; the tests reach them through the helper that packs one argument into an Invoke
// call. Each test creates its object on the heap and ends with ExternalRelease, which drops the
// creator's reference. The destructor counts into a global, so the lifetime test can tell when the
// object really goes.
const IID IID_ISample = {0x646ABC9E, 0xA42B, 0x4CC1, {0x97, 0xE7, 0x4A, 0xDA, 0x8C, 0x43, 0x31, 0x2E}};

// Shared by all tests in the file, since every CSample that dies adds one; a test that reads it
// has to reset it first.
int g_destroyed = 0;

class CSample : public CCmdTarget {
public:
    CSample() { EnableAutomation(); }
    ~CSample() override { ++g_destroyed; }

    BSTR GetTestProp() { return CString().AllocSysString(); }
    void SetTestProp(LPCTSTR) {}
    BSTR GetLocation() { return m_location.AllocSysString(); }
    void SetLocation(LPCTSTR value) { m_location = value; }
    // Returns the count after the insertion, so the first item gives 1 and the third gives 3.
    short AddItem(LPCTSTR item)
    {
        m_items.push_back(item);
        return static_cast<short>(m_items.size());
    }
    // An index outside the list yields an empty string, not an error: with three items, -1 and 3
    // both give "" while 2 gives the last item.
    BSTR GetItem(short index)
    {
        if (index < 0 || index >= static_cast<short>(m_items.size()))
            return CString().AllocSysString();
        return CString(m_items[static_cast<size_t>(index)].c_str()).AllocSysString();
    }
    // The code 12 and the text come back to the caller in wCode and bstrDescription of the
    // EXCEPINFO.
    void Refuse() { AfxThrowOleDispatchException(12, "Not allowed here."); }
    // Unlike Refuse this carries only an HRESULT, which the caller finds in scode.
    void Crash() { AfxThrowOleException(E_OUTOFMEMORY); }

    CString m_location;
    std::vector<std::string> m_items;

    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
};

// The order of entries fixes the DISPIDs, counted from 1: TestProp is 1, AddItem 3, Crash 6.
// Inserting or moving an entry renumbers those after it and breaks the numbers used in the tests.
BEGIN_DISPATCH_MAP(CSample, CCmdTarget)
    DISP_PROPERTY_EX(CSample, "TestProp", GetTestProp, SetTestProp, VT_BSTR)
    DISP_PROPERTY_EX(CSample, "Location", GetLocation, SetLocation, VT_BSTR)
    DISP_FUNCTION(CSample, "AddItem", AddItem, VT_I2, VTS_BSTR)
    DISP_FUNCTION(CSample, "GetItem", GetItem, VT_BSTR, VTS_I2)
    DISP_FUNCTION(CSample, "Refuse", Refuse, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CSample, "Crash", Crash, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CSample, CCmdTarget)
    INTERFACE_PART(CSample, IID_ISample, Dispatch)
END_INTERFACE_MAP()

// Calls member `id` of `d` with one argument (or none) as a method, get or named put.
HRESULT call(IDispatch* d, DISPID id, WORD flags, std::initializer_list<_variant_t> args, _variant_t& result,
             EXCEPINFO* excep = nullptr)
{
    VARIANT a;
    VariantInit(&a);
    bool arg = args.size() != 0;
    // The copy belongs to this function, so it is cleared after Invoke whatever the result.
    if (arg)
        VariantCopy(&a, args.begin());
    // A property put must pass its new value as an argument named DISPID_PROPERTYPUT; methods and
    // gets have no named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p{arg ? &a : nullptr, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, arg ? 1u : 0u,
                 flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    // Callers reuse one result variable, so a value left from the previous call must not pass for
    // this one's.
    result.Clear();
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &p, &result, excep, nullptr);
    VariantClear(&a);
    return hr;
}

TEST(DispatchMap, DispidsArePositionsAndNamesAreFoundInAnyCase)
{
    CSample* s = new CSample;
    // FALSE asks for the pointer without adding a reference, so d is not released and is valid
    // only as long as s.
    IDispatch* d = s->GetIDispatch(FALSE);
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"TestProp", 1}, {u"location", 2}, {u"ADDITEM", 3}, {u"GetItem", 4}, {u"Refuse", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(vt::com::Utf16ToUtf8(c.name, vt::com::OleStrLen(c.name)));
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    s->ExternalRelease();
}

TEST(DispatchMap, MembersRunThroughTheObjectsIDispatch)
{
    CSample* s = new CSample;
    IDispatch* d = s->GetIDispatch(FALSE);
    _variant_t r;
    // The result is overwritten on each pass; the checks below see the third call's count.
    for (const char* item : {"a.sse", "b.sse", "c.sse"})
        ASSERT_EQ(call(d, 3, DISPATCH_METHOD, {_variant_t(item)}, r), S_OK);
    EXPECT_EQ(r.vt, VT_I2);
    EXPECT_EQ(r.iVal, 3);
    struct Case {
        short index;
        const char* item;
    } cases[] = {{0, "a.sse"}, {2, "c.sse"}, {-1, ""}, {3, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(call(d, 4, DISPATCH_METHOD, {_variant_t(c.index)}, r), S_OK);
        EXPECT_STREQ(static_cast<const char*>(_bstr_t(r)), c.item);
    }
    ASSERT_EQ(call(d, 2, DISPATCH_PROPERTYPUT, {_variant_t("C:\\Specs")}, r), S_OK);
    EXPECT_EQ(s->m_location, "C:\\Specs");
    ASSERT_EQ(call(d, 2, DISPATCH_PROPERTYGET, {}, r), S_OK);
    EXPECT_STREQ(static_cast<const char*>(_bstr_t(r)), "C:\\Specs");
    // The setter discards its value, so the put succeeds and the get still returns an empty
    // string.
    ASSERT_EQ(call(d, 1, DISPATCH_PROPERTYPUT, {_variant_t("ignored")}, r), S_OK);
    ASSERT_EQ(call(d, 1, DISPATCH_PROPERTYGET, {}, r), S_OK);
    EXPECT_STREQ(static_cast<const char*>(_bstr_t(r)), "");
    // The map ends at 6, so 7 is the first id without a member.
    EXPECT_EQ(call(d, 7, DISPATCH_METHOD, {}, r), DISP_E_MEMBERNOTFOUND);
    s->ExternalRelease();
}

TEST(DispatchMap, ExceptionsOfMembersBecomeDispatchExceptions)
{
    CSample* s = new CSample;
    IDispatch* d = s->GetIDispatch(FALSE);
    _variant_t r;
    EXCEPINFO e;
    ASSERT_EQ(call(d, 5, DISPATCH_METHOD, {}, r, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.wCode, 12);
    EXPECT_EQ(vt::com::BstrToUtf8(e.bstrDescription), "Not allowed here.");
    // The strings filled in by Invoke belong to the caller, and e is reused for the next call, so
    // they are freed first.
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    ASSERT_EQ(call(d, 6, DISPATCH_METHOD, {}, r, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, E_OUTOFMEMORY);
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    s->ExternalRelease();
}

TEST(DispatchMap, TheObjectAnswersItsInterfacesAndIsDeletedAtItsLastRelease)
{
    g_destroyed = 0;
    // Compared as a difference, so objects counted before this test do not matter.
    long before = AfxGetModuleState()->m_nObjectCount;
    CSample* s = new CSample;
    EXPECT_EQ(AfxGetModuleState()->m_nObjectCount, before + 1) << "an automation object counts for its module";
    EXPECT_FALSE(AfxOleCanExitApp());
    // TRUE adds a reference, which the d->Release() below gives back.
    IDispatch* d = s->GetIDispatch(TRUE);
    EXPECT_EQ(CCmdTarget::FromIDispatch(d), s);
    IUnknown* unk = nullptr;
    IDispatch* viaIid = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    ASSERT_EQ(d->QueryInterface(IID_ISample, reinterpret_cast<void**>(&viaIid)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(viaIid), unk);
    // Starts non-null to show that a failed QueryInterface clears the output pointer.
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(d->QueryInterface(IID_IMarshal, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // These three releases match GetIDispatch(TRUE) and the two successful queries; only the
    // creator's reference remains.
    unk->Release();
    viaIid->Release();
    d->Release();
    EXPECT_EQ(g_destroyed, 0) << "the creator's reference is still held";
    EXPECT_EQ(s->ExternalRelease(), 0u);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(AfxGetModuleState()->m_nObjectCount, before);

    CCmdTarget plain;
    EXPECT_EQ(plain.GetIDispatch(FALSE), nullptr) << "no automation without EnableAutomation";
}

} // namespace
