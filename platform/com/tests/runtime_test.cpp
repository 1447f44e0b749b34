// runtime_test.cpp: creation of objects through the class table and in-process servers,
// their lifetimes and the unloading of their servers, registration with vellumtide-regsvr,
// and one platform state shared by a program and the servers it loads.
#include "platform/com/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/com/ServerRegistration.h"
#include "platform/com/regutil.h"
#include "platform/com/tests/server/TestServer.h"
#include "platform/win32/modules.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "testing/TempDir.h"

namespace {

// The test server as the registry names it.
const std::string kServer = vt::win32::PosixToWindowsPath(VT_TEST_SERVER);

// The name must be the Windows form of the path, the same text that registration stores under
// InprocServer32.
bool serverLoaded()
{
    return vt::com::IsServerLoaded(kServer);
}

std::string clsidKey(REFCLSID clsid)
{
    return "CLSID\\" + vt::win32::GuidToString(clsid, true);
}

std::string readText(const std::string& key, const char* name = nullptr)
{
    std::string out;
    return vt::com::RegReadText(HKEY_CLASSES_ROOT, key, name, out) ? out : "<none>";
}

// A registry of its own, COM initialised, and the test server registered; at the end every
// server must be unloadable (an object left alive keeps its server and fails the test).
class ComServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(vt::com::RunServerRegistration(VT_TEST_SERVER, false), S_OK);
    }
    void TearDown() override
    {
        // A server whose objects are gone stays loaded until this call asks it whether it can go.
        // It has to run before the check, or an idle server would be reported as a leak.
        CoFreeUnusedLibraries();
        EXPECT_FALSE(serverLoaded()) << "an object of the server is still alive";
        CoUninitialize();
    }

    // Declared before `registry`, whose initialiser uses its path. Members are destroyed in
    // reverse order, so the environment setting goes first and the directory after it.
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv registry{"VELLUMTIDE_REGISTRY", dir.path()};
};

TEST(ComInit, InitialisationsAreCountedPerThread)
{
    // S_OK marks the first initialisation and S_FALSE a repeated one, and both count. OLE answers
    // for its own first time but adds to the same count, so two of each make 4.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(OleInitialize(nullptr), S_OK) << "the thread's first OLE initialisation";
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(vt::com::ThreadInitCount(), 4);
    int other = -1;
    HRESULT otherFirst = E_FAIL;
    // The new thread starts with a count of zero, whatever this thread holds. Its results are
    // carried out in variables and read only after join(), so the two threads never touch them at
    // the same time.
    std::thread t([&] {
        otherFirst = CoInitialize(nullptr);
        other = vt::com::ThreadInitCount();
        CoUninitialize();
    });
    t.join();
    EXPECT_EQ(otherFirst, S_OK);
    EXPECT_EQ(other, 1);
    OleUninitialize();
    OleUninitialize();
    CoUninitialize();
    // Two OLE and one COM release take the count from 4 to 1.
    EXPECT_EQ(vt::com::ThreadInitCount(), 1);
    CoUninitialize();
    CoUninitialize(); // one too many does no harm
    EXPECT_EQ(vt::com::ThreadInitCount(), 0);
}

// A class object made in the test program, for the class table.
struct LocalFactory final : IClassFactory {
    // One reference stands for the test's own hold. Release never deletes, so the factory can sit
    // on the stack, and refs shows whether the class table and the callers gave back what they
    // took.
    ULONG refs = 1;
    int created = 0;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = this;
            ++refs;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // What a caller gets is this factory with one more reference, so a test can recognise by
    // address that the object came from here, and the caller's Release balances the count.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        ++created;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return QueryInterface(iid, out); // the factory stands in for its object
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

TEST_F(ComServer, AnObjectIsFreedAtItsLastReleaseAndItsServerUnloadsOnlyThen)
{
    struct Case {
        const char* name;
        CLSID clsid;
        IID iid;
    } cases[] = {
        {"ATL-style object", CLSID_VtThing, IID_IVtThing},
        {"MFC automation object", CLSID_VtAuto, IID_IVtAuto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IUnknown* object = nullptr;
        ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, c.iid, reinterpret_cast<void**>(&object)), S_OK);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(serverLoaded());
        // Creation hands over one reference, so AddRef gives 2. The two Release calls further down
        // answer 1 and then 0.
        EXPECT_EQ(object->AddRef(), 2u);

        // The test's own hold on the library keeps the canUnload pointer valid after the object is
        // gone. It must be given back before the last CoFreeUnusedLibraries, or the library would
        // stay in memory whatever COM does.
        HMODULE server = LoadLibrary(VT_TEST_SERVER);
        auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(server, "DllCanUnloadNow"));
        ASSERT_NE(canUnload, nullptr);
        EXPECT_EQ(canUnload(), S_FALSE) << "an object of the server is alive";
        // The library has just answered S_FALSE, so this call has to leave it in place: unloading
        // now would remove the code that the object's methods run in.
        CoFreeUnusedLibraries();
        EXPECT_TRUE(serverLoaded()) << "the server stays while its object lives";

        EXPECT_EQ(object->Release(), 1u);
        EXPECT_EQ(object->Release(), 0u) << "the last Release frees the object";
        EXPECT_EQ(canUnload(), S_OK);
        FreeLibrary(server);
        CoFreeUnusedLibraries();
        EXPECT_FALSE(serverLoaded());
    }
}

TEST_F(ComServer, TheAtlModuleCountsOneLockPerLiveObject)
{
    IVtThingPtr a, b;
    ASSERT_EQ(a.CreateInstance(CLSID_VtThing), S_OK);
    ASSERT_EQ(b.CreateInstance(CLSID_VtThing), S_OK);
    // Loading a library that is already in the process gives the same instance, so the count read
    // is that of the module which made both objects.
    HMODULE server = LoadLibrary(VT_TEST_SERVER);
    auto lockCount = reinterpret_cast<VtTestLockCountFn>(GetProcAddress(server, "VtTestLockCount"));
    EXPECT_EQ(lockCount(), 2);
    // Assigning null releases the smart pointer's only reference, which destroys the object and
    // drops its lock: 2, then 1, then 0.
    b = nullptr;
    EXPECT_EQ(lockCount(), 1);
    a = nullptr;
    EXPECT_EQ(lockCount(), 0);
    FreeLibrary(server);
}

TEST_F(ComServer, QueryInterfaceKeepsOneIdentityAndAnswersNoInterfaceWithANullPointer)
{
    struct Case {
        const char* name;
        CLSID clsid;
        IID iid;
    } cases[] = {
        {"ATL-style object", CLSID_VtThing, IID_IVtThing},
        {"MFC automation object", CLSID_VtAuto, IID_IVtAuto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IUnknownPtr created;
        ASSERT_EQ(created.CreateInstance(c.clsid), S_OK);
        IDispatch* viaIid = nullptr;
        ASSERT_EQ(created->QueryInterface(c.iid, reinterpret_cast<void**>(&viaIid)), S_OK);
        // This smart pointer is built from one of another interface type, so it queries for
        // IDispatch and is empty if the object does not support it.
        IDispatchPtr dispatch = created;
        ASSERT_TRUE(dispatch);
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        // COM compares objects by their IUnknown pointer, so asking for it through the class's own
        // interface and through IDispatch must give the same address.
        ASSERT_EQ(viaIid->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
        ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
        EXPECT_EQ(a, b) << "IUnknown is the object's identity";
        EXPECT_EQ(a, created.GetInterfacePtr());
        a->Release();
        b->Release();
        viaIid->Release();

        // The non-null start value shows that a refused query clears the caller's pointer instead
        // of leaving it alone.
        void* marshal = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(created->QueryInterface(IID_IMarshal, &marshal), E_NOINTERFACE);
        EXPECT_EQ(marshal, nullptr);
        EXPECT_EQ(created->QueryInterface(IID_IClassFactory, &marshal), E_NOINTERFACE);
        EXPECT_EQ(marshal, nullptr);
    }
}

TEST_F(ComServer, CreationByClassIdOrProgIdAndItsFailures)
{
    // A class whose library is missing, one whose library has no class object, one served
    // only by another program.
    const CLSID missing = {0x11111111, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
    const CLSID noExports = {0x22222222, 2, 2, {2, 2, 2, 2, 2, 2, 2, 2}};
    const CLSID localOnly = {0x33333333, 3, 3, {3, 3, 3, 3, 3, 3, 3, 3}};
    const CLSID unregistered = {0x44444444, 4, 4, {4, 4, 4, 4, 4, 4, 4, 4}};
    // The file is never created, so the class is found in the registry and the failure comes from
    // loading its library.
    vt::com::RegWriteText(HKEY_CLASSES_ROOT, clsidKey(missing) + "\\InprocServer32", nullptr, dir.windows("gone.so"));
    vt::com::RegWriteText(HKEY_CLASSES_ROOT, clsidKey(noExports) + "\\InprocServer32", nullptr,
                          vt::win32::PosixToWindowsPath(VT_TEST_SERVER_NOEXPORTS));
    // Only LocalServer32 is written, so no in-process library can serve this class.
    vt::com::RegWriteText(HKEY_CLASSES_ROOT, clsidKey(localOnly) + "\\LocalServer32", nullptr, "Z:\\usr\\bin\\true");

    struct Case {
        const char* name;
        CLSID clsid;
        bool outer;
        HRESULT hr;
    } cases[] = {
        {"registered class", CLSID_VtThing, false, S_OK},
        {"unregistered class", unregistered, false, REGDB_E_CLASSNOTREG},
        {"missing library", missing, false, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"library without DllGetClassObject", noExports, false, CO_E_ERRORINDLL},
        {"class of another program", localOnly, false, CO_E_SERVER_EXEC_FAILURE},
        {"outer unknown to an ATL-style class", CLSID_VtThing, true, CLASS_E_NOAGGREGATION},
        {"outer unknown to an MFC class", CLSID_VtAuto, true, CLASS_E_NOAGGREGATION},
    };
    // Serves only as a non-null outer object. The creation asks for IID_IUnknown, as aggregation
    // requires, so the refusal comes from the class and not from a wrong interface id.
    LocalFactory outer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null start value, so that the check after a failure proves the pointer was
        // cleared.
        IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
        HRESULT hr = CoCreateInstance(c.clsid, c.outer ? &outer : nullptr, CLSCTX_ALL, IID_IUnknown,
                                      reinterpret_cast<void**>(&object));
        EXPECT_EQ(hr, c.hr);
        if (SUCCEEDED(hr))
            object->Release();
        else
            EXPECT_EQ(object, nullptr);
    }
    // The library without exports has no DllCanUnloadNow either: it stays loaded, as it would
    // on the platform this stands in for.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(vt::com::IsServerLoaded(vt::win32::PosixToWindowsPath(VT_TEST_SERVER_NOEXPORTS)));
}

TEST_F(ComServer, ProgIdsLeadToTheClassThroughCurVer)
{
    struct Case {
        const char16_t* progId;
        HRESULT hr;
    } cases[] = {
        {u"VtTest.Thing", S_OK},   // no class id of its own: only CurVer names the version
        {u"VtTest.Thing.1", S_OK},
        {u"vttest.thing", S_OK},   // registry names ignore case
        {u"VtTest.Nothing", CO_E_CLASSSTRING},
        {u"CLSID\\" VT_THING_CLSID_TEXT, CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vt::com::Utf16ToUtf8(c.progId, vt::com::OleStrLen(c.progId)));
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.hr);
        // True for the successes and false for the failures, so a failed lookup may not hand out
        // the class id either.
        EXPECT_EQ(clsid == CLSID_VtThing, c.hr == S_OK);
    }
    LPOLESTR progId = nullptr;
    // The way back gives the versioned name, the one stored under the class's ProgID key, even
    // though the version-independent name leads to the same class.
    ASSERT_EQ(ProgIDFromCLSID(CLSID_VtThing, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"VtTest.Thing.1");
    CoTaskMemFree(progId);

    IVtThingPtr thing;
    ASSERT_EQ(thing.CreateInstance(u"VtTest.Thing"), S_OK);
    _bstr_t joined;
    // The temporary _bstr_t lives until the end of the full expression, so its BSTR is valid
    // during the call. The result is written straight into `joined`, which then owns and frees it.
    ASSERT_EQ(thing->Join(_bstr_t("by ProgID").GetBSTR(), 2, joined.GetAddress()), S_OK);
    EXPECT_STREQ(static_cast<const char*>(joined), "by ProgID/2");
    IVtThingPtr byClsidText;
    // CreateInstance takes the text of a class id as well as a ProgID. The empty u"" literal in
    // front turns the narrow macro text into a UTF-16 literal when the two are joined.
    EXPECT_EQ(byClsidText.CreateInstance(u"" VT_THING_CLSID_TEXT), S_OK);
    IVtThingPtr notThere;
    EXPECT_EQ(notThere.CreateInstance("VtTest.Nothing"), CO_E_CLASSSTRING);
    EXPECT_FALSE(notThere);
    IVtThingPtr wrongInterface;
    // The class exists but does not offer IVtThing. An object made on the way must be freed again,
    // or TearDown would find the server still loaded.
    EXPECT_EQ(wrongInterface.CreateInstance(CLSID_VtAuto), E_NOINTERFACE);
    // A constructor has no return value for the HRESULT, so the failure that CreateInstance would
    // return arrives as a _com_error.
    try {
        IVtThingPtr thrown(CLSID{0x77777777, 7, 7, {7, 7, 7, 7, 7, 7, 7, 7}});
        FAIL() << "construction from an unregistered class throws";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), REGDB_E_CLASSNOTREG);
    }
}

TEST_F(ComServer, TheClassTableComesBeforeTheRegistryAndSingleUseServesOnce)
{
    // The class is in the registry too, from SetUp, so two sources could answer for it. Getting
    // the factory's address back shows which one did.
    LocalFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_VtThing, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_VtThing, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&factory)) << "the process's own class wins";
    object->Release();
    // The registered library was not even loaded, so the table was asked first and its answer
    // ended the search.
    EXPECT_FALSE(serverLoaded());
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1u) << "revoking gives back the table's reference";
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);

    // This class is in no registry key, so once its single use is spent there is nothing to fall
    // back on and the second creation fails as unregistered.
    const CLSID own = {0x55555555, 5, 5, {5, 5, 5, 5, 5, 5, 5, 5}};
    ASSERT_EQ(CoRegisterClassObject(own, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
    ASSERT_EQ(CoCreateInstance(own, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    object->Release();
    EXPECT_EQ(CoCreateInstance(own, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << "a single-use registration serves one creation";
    CoRevokeClassObject(cookie);
}

TEST_F(ComServer, AServerSeesTheProgramsRegistryAndClassTable)
{
    LocalFactory factory;
    const CLSID own = {0x66666666, 6, 6, {6, 6, 6, 6, 6, 6, 6, 6}};
    DWORD cookie = 0;
    // The factory lives in the program, and the library looks it up by class id through its own
    // call. That works only if both use one class table instead of a copy each.
    ASSERT_EQ(CoRegisterClassObject(own, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\VtTest", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is 17 bytes: 16 characters and the terminating zero, which REG_SZ data includes.
    RegSetValueEx(key, "Marker", 0, REG_SZ, reinterpret_cast<const BYTE*>("from the program"), 17);
    RegCloseKey(key);

    HMODULE server = LoadLibrary(VT_TEST_SERVER);
    auto probe = reinterpret_cast<VtTestProbeFn>(GetProcAddress(server, "VtTestProbe"));
    ASSERT_NE(probe, nullptr);
    char marker[64] = {};
    // S_OK needs both halves to succeed: the class found in the table and the marker read from the
    // registry. The text then shows that it was the program's value.
    EXPECT_EQ(probe(own, marker, sizeof marker), S_OK);
    EXPECT_STREQ(marker, "from the program");
    FreeLibrary(server);
    CoRevokeClassObject(cookie);
}

TEST_F(ComServer, ALibrarysApplicationObjectRunsAtAttachAndDetachWithItsOwnResources)
{
    // Registration in SetUp loaded and freed the library once.
    std::string attached, detached;
    // The two values are written by the library's InitInstance and ExitInstance. Both strings
    // start empty, so a step that did not run shows as a mismatch.
    vt::com::RegReadText(HKEY_CURRENT_USER, "Software\\VtTest", "Attached", attached);
    vt::com::RegReadText(HKEY_CURRENT_USER, "Software\\VtTest", "Detached", detached);
    EXPECT_EQ(attached, "yes");
    EXPECT_EQ(detached, "yes");

    // Both string tables use id 100 with different texts, so the text that comes back tells which
    // module's resources were read.
    HINSTANCE mine = vt::win32::LoadResourceModuleFromText("STRINGTABLE\nBEGIN\n  100 \"program\"\nEND\n", "program.rc");
    // Set before the library is loaded, because the library sets a resource handle of its own
    // while attaching. That must change its own state and leave this one alone.
    AfxSetResourceHandle(mine);
    HMODULE server = LoadLibrary(VT_TEST_SERVER);
    auto text = reinterpret_cast<VtTestStringFn>(GetProcAddress(server, "VtTestString"));
    char buf[32] = {};
    // The result is the length without the terminating zero: 6 for "vttest".
    EXPECT_EQ(text(100, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "vttest") << "the library reads its own resources";
    EXPECT_EQ(AfxGetResourceHandle(), mine) << "and the program's are current again afterwards";
    LoadString(nullptr, 100, buf, sizeof buf);
    EXPECT_STREQ(buf, "program");
    FreeLibrary(server);
    // The current handle is cleared before the module is freed, so it never refers to resources
    // that are gone.
    AfxSetResourceHandle(nullptr);
    FreeResourceModule(mine);
}

// Runs vellumtide-regsvr with `args`; answers its exit code and fills `output`.
int runRegsvr(const std::string& args, std::string& output)
{
    // The quotes protect spaces in the tool's path. `args` goes to the shell as it is, so callers
    // quote the paths in it themselves. Error text is merged into the output, where the tests look
    // for it.
    std::string command = std::string("'") + VT_REGSVR + "' " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buf[512];
    output.clear();
    while (fgets(buf, sizeof buf, p))
        output += buf;
    int status = pclose(p);
    // The tool changed the registry from another process, so what this one has cached must be
    // dropped before a test reads the result. pclose has already waited for the tool to finish.
    vt::win32::RegistryDropCache();
    // A tool ended by a signal has no exit code and gives -1, the same answer as one that could
    // not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Regsvr, RegistersAndUnregistersAServerLibraryAndKeepsTheSharedKeys)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv registry("VELLUMTIDE_REGISTRY", dir.path());
    // A second class under the same parent key. Unregistering the server has to leave both this
    // key and the CLSID key above it.
    const std::string other = "CLSID\\{00000000-1111-2222-3333-444444444444}";
    vt::com::RegWriteText(HKEY_CLASSES_ROOT, other, nullptr, "another program's class");

    std::string out;
    ASSERT_EQ(runRegsvr(std::string("'") + VT_TEST_SERVER + "'", out), 0) << out;
    const std::string thing = clsidKey(CLSID_VtThing), autoKey = clsidKey(CLSID_VtAuto);
    struct Key {
        std::string key;
        const char* name;
        std::string value;
    } keys[] = {
        {"VtTest.Thing.1\\CLSID", nullptr, VT_THING_CLSID_TEXT},
        {"VtTest.Thing\\CurVer", nullptr, "VtTest.Thing.1"},
        {thing, nullptr, "vttest"},
        {thing + "\\InprocServer32", nullptr, vt::win32::PosixToWindowsPath(VT_TEST_SERVER)},
        {thing + "\\InprocServer32", "ThreadingModel", ""},
        {thing + "\\VersionIndependentProgID", nullptr, "VtTest.Thing"},
        {"TypeLib\\" VT_TEST_LIBID_TEXT "\\1.1", nullptr, "vttest 1.1 Type Library"},
        {"TypeLib\\" VT_TEST_LIBID_TEXT "\\1.1\\0\\win32", nullptr, vt::win32::PosixToWindowsPath(VT_TEST_SERVER)},
        {"VtTest.Auto\\CLSID", nullptr, VT_AUTO_CLSID_TEXT},
        {autoKey + "\\ProgID", nullptr, "VtTest.Auto"},
        {autoKey + "\\InprocServer32", nullptr, vt::win32::PosixToWindowsPath(VT_TEST_SERVER)},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(readText(k.key, k.name), k.value);
    }

    ASSERT_EQ(runRegsvr(std::string("/u '") + VT_TEST_SERVER + "'", out), 0) << out;
    // Only the top key of each branch is checked: a key cannot exist without its parent, so the
    // subkeys are gone with it.
    for (const char* gone : {"VtTest.Thing.1", "VtTest.Thing", "VtTest.Auto", "TypeLib\\" VT_TEST_LIBID_TEXT}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, gone));
    }
    EXPECT_FALSE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, thing));
    EXPECT_FALSE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, autoKey));
    EXPECT_TRUE(vt::com::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID")) << "the shared CLSID key is kept";
    EXPECT_EQ(readText(other), "another program's class");
}

TEST(Regsvr, AFailurePrintsTheHresultAndExitsWithOne)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv registry("VELLUMTIDE_REGISTRY", dir.path());
    // The low 16 bits of these results are Win32 error codes: 0x7F is 127, procedure not found,
    // for a library that loads but lacks the export, and 0x7E is 126, module not found. A missing
    // argument prints the usage and also exits with 1.
    struct Case {
        std::string args;
        const char* printed;
    } cases[] = {
        {std::string("'") + VT_TEST_SERVER_NOEXPORTS + "'", "0x8007007F"},
        {"'" + dir.file("missing.so") + "'", "0x8007007E"},
        {"", "usage: vellumtide-regsvr [/u] LIBRARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(runRegsvr(c.args, out), 1);
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    }
}

} // namespace
