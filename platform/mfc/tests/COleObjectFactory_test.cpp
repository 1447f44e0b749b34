// COleObjectFactory_test.cpp: class factories of automation classes in a program: registry
// entries written and removed, registration in the class table (single and multiple
// instance) and creation through it.
#include "platform/mfc/COleObjectFactory.h"

#include <gtest/gtest.h>

#include "platform/com/regutil.h"
#include "platform/mfc/afxdisp.h"
#include "testing/TempDir.h"

namespace {

// Defines two automation classes with the MFC macros and takes their factories through registry
// entries, registration, creation by class id and revocation. The macros give each class a static
// guid and factory, and UpdateRegistryAll, RegisterAll and RevokeAll work on all the factories
// together. CAutoProxy serves one object per registration, CSingle as many as are asked for. Both
// tests point the registry at a temporary directory before touching it.
class CAutoProxy : public CCmdTarget {
    DECLARE_DYNCREATE(CAutoProxy)
    DECLARE_OLECREATE(CAutoProxy)
public:
    CAutoProxy()
    {
        EnableAutomation();
        // Paired with the unlock in the destructor, so AfxOleCanExitApp answers FALSE for as long
        // as one of these objects lives.
        AfxOleLockApp();
    }
    ~CAutoProxy() override { AfxOleUnlockApp(); }
    // Gives the count before adding one, so the first call answers 0. The short return type has to
    // match VT_I2 in the dispatch map.
    short myAddRef() { return m_count++; }
    DECLARE_DISPATCH_MAP()

private:
    short m_count = 0;
};

IMPLEMENT_DYNCREATE(CAutoProxy, CCmdTarget)
IMPLEMENT_OLECREATE2(CAutoProxy, "VtTest.Application", 0xA91DF3FC, 0xB7D9, 0x42AC, 0x99, 0x57, 0x9F, 0x5A, 0xA1, 0x1F,
                     0x76, 0x95)

BEGIN_DISPATCH_MAP(CAutoProxy, CCmdTarget)
    DISP_FUNCTION(CAutoProxy, "myAddRef", myAddRef, VT_I2, VTS_NONE)
END_DISPATCH_MAP()

class CSingle : public CCmdTarget {
    DECLARE_DYNCREATE(CSingle)
    DECLARE_OLECREATE(CSingle)
public:
    CSingle() { EnableAutomation(); }
};

IMPLEMENT_DYNCREATE(CSingle, CCmdTarget)
IMPLEMENT_OLECREATE(CSingle, "VtTest.Single", 0x0B1ED9D5, 0xDFDA, 0x4FE1, 0xB8, 0xCA, 0x21, 0xF0, 0xD8, 0xA1, 0x46, 0xE6)

std::string keyOf(REFCLSID clsid)
{
    return "CLSID\\" + vt::win32::GuidToString(clsid, true);
}

TEST(COleObjectFactory, UpdateRegistryAllWritesAndRemovesTheProgramsClasses)
{
    vt::testing::TempDir dir;
    // Must come before the first registry call. Declared after dir, it is also destroyed first,
    // while the directory still exists.
    vt::testing::ScopedEnv registry("VELLUMTIDE_REGISTRY", dir.path());
    // A class that is not the program's own; it must still be there after the program's entries
    // are removed.
    vt::com::RegWriteText(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}", nullptr, "other");
    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));

    std::string text;
    struct Case {
        std::string key;
        // The entries point both ways: the program name leads to the class id through its CLSID
        // key, and the class id back to the name through ProgID.
        std::string value;
    } cases[] = {
        {"VtTest.Application", "VtTest.Application"},
        {"VtTest.Application\\CLSID", "{A91DF3FC-B7D9-42AC-9957-9F5AA11F7695}"},
        {keyOf(CAutoProxy::guid) + "\\ProgID", "VtTest.Application"},
        {"VtTest.Single\\CLSID", "{0B1ED9D5-DFDA-4FE1-B8CA-21F0D8A146E6}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(vt::com::RegReadText(HKEY_CLASSES_ROOT, c.key, nullptr, text));
        EXPECT_EQ(text, c.value);
    }
    ASSERT_TRUE(vt::com::RegReadText(HKEY_CLASSES_ROOT, keyOf(CAutoProxy::guid) + "\\LocalServer32", nullptr, text))
        << "a program registers as a local server";
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Z:\\", 0), 0u) << text;
    EXPECT_FALSE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, keyOf(CAutoProxy::guid) + "\\InprocServer32"));
    CLSID found;
    // The lookup by name goes through the entries just written, so it shows that they work
    // together as well as being present.
    ASSERT_EQ(CLSIDFromProgID(u"VtTest.Application", &found), S_OK);
    EXPECT_EQ(found, CAutoProxy::guid);

    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
    for (const std::string& gone : {std::string("VtTest.Application"), std::string("VtTest.Single"),
                                    keyOf(CAutoProxy::guid), keyOf(CSingle::guid)}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, gone));
    }
    EXPECT_TRUE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}"));
}

TEST(COleObjectFactory, RegisteredFactoriesCreateObjectsAndAMultipleInstanceOneServesOnce)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv registry("VELLUMTIDE_REGISTRY", dir.path());
    ASSERT_TRUE(COleTemplateServer::RegisterAll());
    EXPECT_TRUE(CAutoProxy::factory.IsRegistered());

    IDispatchPtr single1, single2, proxy;
    // Both CSingle objects come from one registration.
    ASSERT_EQ(single1.CreateInstance(CSingle::guid), S_OK);
    ASSERT_EQ(single2.CreateInstance(CSingle::guid), S_OK);
    ASSERT_EQ(proxy.CreateInstance(CAutoProxy::guid), S_OK);
    IDispatchPtr again;
    // The proxy above used up the only creation its registration allowed, so the class is no
    // longer found in the table.
    EXPECT_EQ(again.CreateInstance(CAutoProxy::guid), REGDB_E_CLASSNOTREG)
        << "one instance of the program serves one object";
    EXPECT_FALSE(AfxOleCanExitApp());

    LPOLESTR names[] = {const_cast<LPOLESTR>(u"myAddRef")};
    DISPID id = 0;
    ASSERT_EQ(proxy->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    // myAddRef is the first entry of the dispatch map and so gets id 1.
    EXPECT_EQ(id, 1);
    DISPPARAMS none{};
    // All three calls go to the same object, whose count moves on with each.
    for (short expected : {0, 1, 2}) {
        _variant_t r;
        ASSERT_EQ(proxy->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr), S_OK);
        EXPECT_EQ(r.iVal, expected);
    }

    IClassFactory* cf = nullptr;
    ASSERT_EQ(CSingle::factory.QueryClassFactory(IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    IUnknown* outer = single1.GetInterfacePtr();
    // Starts out non-null so that the check below can show that a failed creation clears the
    // result.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(cf->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // Locked while the objects still live. Once they are released, the lock alone keeps the
    // module, so the next check cannot pass because of the proxy.
    cf->LockServer(TRUE);
    single1 = nullptr;
    single2 = nullptr;
    proxy = nullptr;
    EXPECT_FALSE(AfxOleCanExitApp()) << "a factory lock keeps the module";
    cf->LockServer(FALSE);
    cf->Release();
    EXPECT_TRUE(AfxOleCanExitApp());
    // The factories are static and outlive the test, so they are taken out of the class table
    // here.
    COleObjectFactory::RevokeAll();
    EXPECT_FALSE(CAutoProxy::factory.IsRegistered());
}

} // namespace
