// CDoorway_test.cpp: the Doorway object as a client sees it, created by its ProgID from the
// server linked into the test (its class object in the class table), through the dual
// interface and through IDispatch: DISPIDs, the lock count, the answers before and after an
// opening, lists handed in, out texts left alone on S_FALSE, and calls refused from another
// thread or before an opening.
#include "comserver/CDoorway.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comserver/tests/TessacomFixture.h"
#include "foundation/CRTraceLog.h"
#include "platform/com/comutil.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"
#include "ui/CQrvDlgPrefs.h"
#include "ui/CQrvDlgUser.h"

namespace {

using namespace vt::testing;

// The variant borrows the text without copying it, so the BSTR must outlive the call, and
// VariantClear must not run on the variant, or it would free the caller's text.
VARIANT Arg(BSTR text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}
// VT_I4 carries 32 bits, so a wider long is cut: 0x123456789 would arrive as 0x23456789. Handles
// passed through IDispatch must therefore fit in 32 bits, as 0x4321 does.
VARIANT Arg(long number)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(number);
    return v;
}
// The member writes straight through this pointer, so the short has to stay alive until Invoke
// returns. No result is copied back afterwards.
VARIANT Ref(short* out)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_I2;
    v.piVal = out;
    return v;
}
// Wraps the address of the caller's BSTR, not its text, so a member that answers can replace the
// pointer itself. That replacement is what OutTexts looks for.
VARIANT Ref(BSTR* out)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = out;
    return v;
}

// Reads in binary so that the string's length is the file's length in bytes, which the trace test
// uses as an offset. A file that does not exist yet gives an empty text, so the first reading
// needs no special case.
std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Utf8(BSTR text)
{
    return vt::com::BstrToUtf8(text);
}

// The members a test calls, either through the interface or by DISPID through IDispatch.
struct Client {
    // Borrowed: Client neither adds nor releases a reference, so copies of it are free, but none
    // may be used after the fixture has released the object.
    IDoorway* d;
    bool dispatch;

    const char* name() const { return dispatch ? "through IDispatch" : "through IDoorway"; }
    // Arguments first to last; texts stay the caller's.
    HRESULT Invoke(DISPID id, std::vector<VARIANT> args) const
    {
        // DISPPARAMS takes its arguments last to first. For OpenSelectedProject2 the list {cad,
        // name, id} becomes rgvarg[0] = id, rgvarg[1] = name, rgvarg[2] = cad; without the turn
        // each value would reach the wrong parameter.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params;
        params.rgvarg = reversed.empty() ? nullptr : reversed.data();
        params.cArgs = static_cast<UINT>(reversed.size());
        VARIANT result;
        // Set to VT_EMPTY first, so that the VariantClear below is valid even when the call fails
        // or gives no result.
        VariantInit(&result);
        // The tests expect the member's own HRESULT here, such as S_FALSE or a lock count of 2, so
        // both ways of calling can be compared with the same expected value. Errors of the
        // dispatch itself, such as DISP_E_BADPARAMCOUNT, come back the same way.
        HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
        return hr;
    }
    HRESULT GetCount() const { return dispatch ? Invoke(3, {}) : d->GetCount(); }
    HRESULT IsActivated() const { return dispatch ? Invoke(17, {}) : d->IsActivated(); }
    HRESULT IsProjectOpened() const { return dispatch ? Invoke(28, {}) : d->IsProjectOpened(); }
    HRESULT ExitInstance() const { return dispatch ? Invoke(2, {}) : d->ExitInstance(); }
    HRESULT OpenSelectedProject2(const _bstr_t& cad, BSTR* name, BSTR* id) const
    {
        return dispatch ? Invoke(21, {Arg(cad.GetBSTR()), Ref(name), Ref(id)})
                        : d->OpenSelectedProject2(cad.GetBSTR(), name, id);
    }
    HRESULT AddInstanceItem(const _bstr_t& map, const _bstr_t& inst, const _bstr_t& params,
                            const _bstr_t& values) const
    {
        return dispatch ? Invoke(24, {Arg(map.GetBSTR()), Arg(inst.GetBSTR()), Arg(params.GetBSTR()),
                                      Arg(values.GetBSTR())})
                        : d->AddInstanceItem(map.GetBSTR(), inst.GetBSTR(), params.GetBSTR(), values.GetBSTR());
    }
    HRESULT Fetch(BSTR* inst, BSTR* params, BSTR* values) const
    {
        return dispatch ? Invoke(27, {Ref(inst), Ref(params), Ref(values)})
                        : d->FetchChangedElementData(inst, params, values);
    }
    HRESULT PageNameGet(const _bstr_t& id, BSTR* name) const
    {
        return dispatch ? Invoke(26, {Arg(id.GetBSTR()), Ref(name)}) : d->PageNameGet(id.GetBSTR(), name);
    }
    HRESULT MapSet(const _bstr_t& map, const _bstr_t& params) const
    {
        return dispatch ? Invoke(22, {Arg(map.GetBSTR()), Arg(params.GetBSTR())})
                        : d->MapSet(map.GetBSTR(), params.GetBSTR());
    }
    HRESULT ContextWorkSheet(short* retval, const _bstr_t& entity) const
    {
        // Here the short result is the first parameter and the text the second, the reverse of
        // OpenProject and SheetPageDisplay; the argument list has to keep that order.
        return dispatch ? Invoke(13, {Ref(retval), Arg(entity.GetBSTR())}) : d->ContextWorkSheet(retval, entity.GetBSTR());
    }
    HRESULT SaveProject(const _bstr_t& path) const
    {
        return dispatch ? Invoke(29, {Arg(path.GetBSTR())}) : d->SaveProject(path.GetBSTR());
    }
    HRESULT IsItemMapped(const char* mapId, short* retval) const
    {
        // The interface takes a plain char text, while a variant can only carry it as a BSTR. The
        // temporary _bstr_t lives to the end of the whole return expression, so its text is still
        // valid while Invoke runs.
        return dispatch ? Invoke(20, {Arg(_bstr_t(mapId).GetBSTR()), Ref(retval)})
                        : d->IsItemMapped(const_cast<LPSTR>(mapId), retval);
    }
    HRESULT SetTalkBackWindowHandle(long handle) const
    {
        return dispatch ? Invoke(25, {Arg(handle)}) : d->SetTalkBackWindowHandle(handle);
    }
};

// Out texts given to a member: set to sentinels, freed at the end.
struct OutTexts {
    // Real BSTRs rather than null pointers, so that a member which clears an out text on failure
    // is caught as well as one which sets it.
    BSTR a = SysAllocString(u"untouched-a");
    BSTR b = SysAllocString(u"untouched-b");
    BSTR c = SysAllocString(u"untouched-c");
    // Second copies of the pointers, not of the texts. They let untouched() compare addresses, so
    // even a new BSTR with the same characters counts as a change, and they keep the sentinels
    // reachable once a member has overwritten a, b or c.
    BSTR sa = a, sb = b, sc = c;
    bool untouched() const { return a == sa && b == sb && c == sc; }
    ~OutTexts()
    {
        // Each slot holds either its sentinel, freed once, or a member's new text, in which case
        // both are freed. After a successful fetch into all three slots that makes six frees;
        // after a refusal, three.
        BSTR now[] = {a, b, c}, sentinels[] = {sa, sb, sc};
        for (int i = 0; i < 3; ++i) {
            SysFreeString(now[i]);
            if (now[i] != sentinels[i])
                SysFreeString(sentinels[i]); // the member gave a text of its own
        }
    }
};

// The server linked into the test: its application object started, its class object in the
// class table and its ProgIDs in the registry, as a client finds them.
class DoorwayClient : public TessacomFixture {
protected:
    // The order matters: the base fixture comes first, then COM, then the registry entries that
    // map the ProgID to the class, then the class object in the class table. Create needs all of
    // them.
    void SetUp() override
    {
        TessacomFixture::SetUp();
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, TessacomRegisterServer());
        IUnknown* factory = nullptr;
        // This call hands over one reference to the class object. The class table holds its own
        // after registration, so the local one is released straight away and the table's goes with
        // CoRevokeClassObject.
        ASSERT_EQ(S_OK, TessacomGetClassObject(CLSID_Doorway, IID_IUnknown, reinterpret_cast<void**>(&factory)));
        ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_Doorway, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
        factory->Release();
        doorway = Create();
        ASSERT_NE(nullptr, doorway);
    }
    void TearDown() override
    {
        // The pointer is still null when an assertion stopped SetUp early, since TearDown runs in
        // that case too.
        if (doorway)
            doorway->Release();
        CoRevokeClassObject(cookie);
        // Checked after the test's object and the class object are given up, and before the base
        // fixture takes the application down. A count above 0 means that a test or a member kept a
        // reference.
        EXPECT_EQ(0, TessacomLockCount()) << "an object is still alive";
        CoUninitialize();
        TessacomFixture::TearDown();
    }

    // Goes the way of a real client: the ProgID is looked up in the registry, then the class is
    // found in the class table. The caller owns the one reference returned; null means that either
    // step failed.
    IDoorway* Create()
    {
        CLSID clsid;
        if (CLSIDFromProgID(u"tessacom.Doorway", &clsid) != S_OK)
            return nullptr;
        IDoorway* out = nullptr;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDoorway, reinterpret_cast<void**>(&out)) != S_OK)
            return nullptr;
        return out;
    }
    // Both clients share one object and one application, so the second pass of a loop starts from
    // the state the first one left. Tests either set that state anew in each pass or rely on it.
    std::vector<Client> Clients() const { return {Client{doorway, false}, Client{doorway, true}}; }
    // The user picks the one stored project through the interface's opening.
    void OpenChosen()
    {
        // The choice has to be scripted before the opening, because the opening runs the dialog
        // and returns only after it is answered.
        PickProject(StoredProject());
        // Null out pointers are accepted: the opening still answers S_OK and just has nowhere to
        // put the name and the id. A failed assertion here leaves only this helper, not the test
        // that called it.
        ASSERT_EQ(S_OK, (Client{doorway, false}.OpenSelectedProject2("NoDrawing", nullptr, nullptr)));
    }
    DWORD cookie = 0;
    IDoorway* doorway = nullptr;
};

TEST_F(DoorwayClient, EveryMemberHasItsDispidAndTakesItsArguments)
{
    const char* names[] = {"tessacom", "ExitInstance", "GetCount", "OpenLastProject", "OpenSelectedProject",
                           "WorkSheetTree", "Catalogue", "Schedule", "Specifications", "ProjectList", "UserPrefs",
                           "Setup", "ContextWorkSheet", "ProjectUnload", "OpenProject", "SheetPageDisplay",
                           "IsActivated", "AboutQrv", "Mapper", "IsItemMapped", "OpenSelectedProject2", "MapSet",
                           "SetProjectName", "AddInstanceItem", "SetTalkBackWindowHandle", "PageNameGet",
                           "FetchChangedElementData", "IsProjectOpened", "SaveProject"};
    // DISPIDs start at 1 and the array at 0, hence names[id - 1]. The names must stay in DISPID
    // order, so a new member goes at the end and raises the bound of 29.
    for (DISPID id = 1; id <= 29; ++id) {
        SCOPED_TRACE(names[id - 1]);
        std::u16string wide;
        // Widening character by character is enough because member names are plain ASCII.
        for (const char* p = names[id - 1]; *p; ++p)
            wide += static_cast<char16_t>(*p);
        LPOLESTR name = const_cast<LPOLESTR>(wide.c_str());
        DISPID found = DISPID_UNKNOWN;
        ASSERT_EQ(S_OK, doorway->GetIDsOfNames(IID_NULL, &name, 1, 0, &found));
        EXPECT_EQ(id, found);
    }
    UINT count = 7;
    EXPECT_EQ(S_OK, doorway->GetTypeInfoCount(&count));

    // The members that need no opening, by DISPID and through the interface: their answers
    // and short results agree.
    Client viaDispatch{doorway, true};
    _bstr_t empty(""), none("NONE");
    // One row gives the answer expected from both ways of calling. GetCount's 1 is the lock count
    // itself. A failed opening still answers S_OK and reports the failure as a short 0, as rows 4
    // and 15 show, while the window commands give 1 even with no project open.
    struct Case {
        DISPID id;
        const char* name;
        HRESULT hr;
        short retval; // -1: the member has none
        std::function<HRESULT(short*)> direct;
    } cases[] = {
        {1, "tessacom", S_OK, -1, [&](short*) { return doorway->tessacom(); }},
        {3, "GetCount", 1, -1, [&](short*) { return doorway->GetCount(); }},
        {4, "OpenLastProject", S_OK, 0, [&](short* r) { return doorway->OpenLastProject(r); }},
        {6, "WorkSheetTree", S_OK, 1, [&](short* r) { return doorway->WorkSheetTree(r); }},
        {7, "Catalogue", S_OK, 1, [&](short* r) { return doorway->Catalogue(r); }},
        {8, "Schedule", S_OK, 1, [&](short* r) { return doorway->Schedule(r); }},
        {9, "Specifications", S_OK, 1, [&](short* r) { return doorway->Specifications(r); }},
        {10, "ProjectList", S_OK, 1, [&](short* r) { return doorway->ProjectList(r); }},
        {14, "ProjectUnload", S_OK, 1, [&](short* r) { return doorway->ProjectUnload(r); }},
        {15, "OpenProject", S_OK, 0, [&](short* r) { return doorway->OpenProject(none.GetBSTR(), r); }},
        {17, "IsActivated", S_OK, -1, [&](short*) { return doorway->IsActivated(); }},
        {18, "AboutQrv", S_OK, -1, [&](short*) { return doorway->AboutQrv(); }},
        {20, "IsItemMapped", S_OK, 0, [&](short* r) { return doorway->IsItemMapped(const_cast<LPSTR>("NONE"), r); }},
        {23, "SetProjectName", S_OK, -1, [&](short*) { return doorway->SetProjectName(none.GetBSTR()); }},
        {28, "IsProjectOpened", S_FALSE, -1, [&](short*) { return doorway->IsProjectOpened(); }},
    };
    std::vector<std::string> versions;
    // The rows depend on their order. IsActivated expects S_OK because the failed OpenProject
    // before it still left the server initialised, and IsItemMapped relies on the same session: on
    // a fresh server it would start one and need progress scripted for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 9 is neither of the two possible results, so a member that never writes its short fails
        // the comparison instead of passing by luck.
        short direct = 9, dispatched = 9;
        if (c.id == 4 || c.id == 15) {
            // Each opening starts a session: its user check runs discovery.
            ExpectProgress();
            ExpectProgress();
        }
        if (c.id == 18) {
            // AboutQrv runs the about box, once directly and once through dispatch.
            for (int i = 0; i < 2; ++i)
                ui.dialog(21, "About Vellumtide", [&](const vt::win32::ModalDialogRequest& r) {
                    char text[32] = {};
                    ::GetDlgItemText(r.window, 117, text, sizeof text);
                    // Collected here and compared after the loop: two equal entries show that the
                    // box ran once for each way of calling.
                    versions.push_back(text);
                    ::EndDialog(r.window, IDOK);
                });
        }
        HRESULT hrDirect = c.direct(&direct);
        std::vector<VARIANT> args;
        if (c.id == 15 || c.id == 20)
            args.push_back(Arg(none.GetBSTR()));
        if (c.id == 23)
            args.push_back(Arg(none.GetBSTR()));
        // The short result goes last, after any text argument, which matches the parameter order
        // of each member in this table. ContextWorkSheet, whose result comes first, is not in it.
        if (c.retval >= 0)
            args.push_back(Ref(&dispatched));
        HRESULT hrDispatched = viaDispatch.Invoke(c.id, args);
        EXPECT_EQ(c.hr, hrDirect);
        EXPECT_EQ(c.hr, hrDispatched);
        if (c.retval >= 0) {
            EXPECT_EQ(c.retval, direct);
            EXPECT_EQ(c.retval, dispatched);
        }
    }
    EXPECT_EQ(versions, (std::vector<std::string>{"1.56.19", "1.56.19"})) << "the about box showed the version";
    EXPECT_EQ("NONE", app->m_projectName.str()) << "SetProjectName names the drawing";
    // AddInstanceItem has four parameters, so an empty list is turned away by its count before the
    // member runs.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, viaDispatch.Invoke(24, {}));
    // 30 is one past the last member.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, viaDispatch.Invoke(30, {}));
}

TEST_F(DoorwayClient, UserAndPreferencesDialogsNeedNoProject)
{
    // Scripted once for the whole loop: the first command sets the initialised flag, and the later
    // ones find it set and skip the user check.
    ExpectProgress(); // the first command's user check runs discovery
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        short user = 0, setup = 0;
        ui.dialogAs<CQrvDlgUser>(528, "User Information", [](CQrvDlgUser& d) { d.SendMessage(WM_COMMAND, IDOK, 0); });
        EXPECT_EQ(S_OK, c.dispatch ? c.Invoke(11, {Ref(&user)}) : doorway->UserPrefs(&user));
        // Cancelled on purpose, while the user dialog above is confirmed. Both commands answer 1,
        // so the short says that the dialog was run and not how the user closed it.
        ui.dialogAs<CQrvDlgPrefs>(509, "Preferences", [](CQrvDlgPrefs& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
        EXPECT_EQ(S_OK, c.dispatch ? c.Invoke(12, {Ref(&setup)}) : doorway->Setup(&setup));
        EXPECT_EQ(1, user);
        EXPECT_EQ(1, setup);
        EXPECT_EQ(S_FALSE, c.IsProjectOpened());
    }
}

TEST_F(DoorwayClient, SheetPageDisplayOfAMissingPageSaysWhy)
{
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        short retval = 9;
        // The part before the first hyphen is the project, which is why the message below names
        // \"999\".
        _bstr_t page("999-1-1");
        // Inside the loop, unlike in the dialogs test: each call starts a new session and so runs
        // the discovery again.
        ExpectProgress();
        ui.messageBox("Project \"999\" has been deleted", IDOK);
        EXPECT_EQ(S_OK, c.dispatch ? c.Invoke(16, {Arg(page.GetBSTR()), Ref(&retval)})
                                   : doorway->SheetPageDisplay(page.GetBSTR(), &retval));
        EXPECT_EQ(0, retval);
    }
}

TEST_F(DoorwayClient, GetCountAnswersTheModulesLockCount)
{
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        // The class object held by the class table adds nothing here, so the count is 1 with one
        // Doorway object, 2 with the second, and 1 again after its release.
        EXPECT_EQ(1, c.GetCount()) << "the one object's own lock";
        IDoorway* second = Create();
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(2, c.GetCount());
        second->Release();
        EXPECT_EQ(1, c.GetCount());
    }
}

TEST_F(DoorwayClient, IsActivatedFollowsTheOpenings)
{
    std::string id = StoredProject();
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        // Brings each pass to the not initialised state, whatever ran before, so that the first
        // answer below is S_FALSE for both clients.
        app->ResetSession();
        EXPECT_EQ(S_FALSE, c.IsActivated());
        OutTexts out;
        PickProject(id);
        ASSERT_EQ(S_OK, c.OpenSelectedProject2("NoDrawing", &out.a, &out.b));
        EXPECT_EQ("Tower", Utf8(out.a));
        EXPECT_EQ(id, Utf8(out.b));
        EXPECT_EQ(S_OK, c.IsActivated());
        EXPECT_EQ(S_OK, c.IsProjectOpened());

        // A failed user check leaves the server not initialised again.
        ProjDBaseGet()->UserIDSet("nobody");
        // The opening starts its session anew, so the user set above is checked even though the
        // server was already initialised.
        ExpectProgress();
        ui.messageBox("Do you want to modify your user information?", IDNO);
        short retval = 9;
        // The call itself answers S_OK; the refusal shows only in the short 0.
        EXPECT_EQ(S_OK, doorway->OpenSelectedProject(&retval));
        EXPECT_EQ(0, retval);
        EXPECT_EQ(S_FALSE, c.IsActivated());
        // The project opened at the top of the pass is gone too: a new opening gives up the old
        // session before its user check, and a failed check does not bring it back.
        EXPECT_EQ(S_FALSE, c.IsProjectOpened());
        // The user id outlives this session, so without this line the next pass would be refused
        // at its first opening.
        ProjDBaseGet()->UserIDSet("ann");
    }
}

TEST_F(DoorwayClient, OpenSelectedProject2RunsTheUserCheckAgainstThePortal)
{
    std::string id = StoredProject();
    struct Case {
        const char* name;
        const char* user; // the portal discovers no system for "nobody"
        HRESULT hr;
    } cases[] = {
        {"refused", "nobody", S_FALSE},
        {"accepted", "ann", S_OK},
    };
    for (const Client& c : Clients()) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(c.name()) + " " + k.name);
            ProjDBaseGet()->UserIDSet(k.user);
            // The request log keeps growing over the four runs, and each user is asked for once
            // per client. Counting before the call lets the check below be for exactly one more
            // request, whatever came earlier.
            const size_t asked = Requests("userDiscovery.do?username=" + std::string(k.user)).size();
            if (k.hr == S_OK) {
                PickProject(id);
            } else {
                ExpectProgress();
                // A refused user is offered a change of the user information; answering No makes
                // the check final, so the project choice is never reached and none is scripted.
                ui.messageBox("Do you want to modify your user information?", IDNO);
            }
            OutTexts out;
            EXPECT_EQ(k.hr, c.OpenSelectedProject2("NoDrawing", &out.a, &out.b));
            EXPECT_EQ(asked + 1, Requests("userDiscovery.do?username=" + std::string(k.user)).size());
            EXPECT_EQ(k.hr == S_OK ? S_OK : S_FALSE, c.IsActivated());
            if (k.hr == S_OK) {
                EXPECT_EQ(id, Utf8(out.b));
            } else {
                EXPECT_TRUE(out.untouched());
            }
        }
    }
}

TEST_F(DoorwayClient, ACancelledChoiceLeavesTheOutTextsAlone)
{
    StoredProject();
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        OutTexts out;
        CancelChoice();
        EXPECT_EQ(S_FALSE, c.OpenSelectedProject2("NoDrawing", &out.a, &out.b));
        EXPECT_TRUE(out.untouched());
        EXPECT_EQ(S_FALSE, c.IsProjectOpened());
        // The drawing's name is stored before the user chooses, so it stays set although no
        // project was opened.
        EXPECT_EQ("NoDrawing", app->m_cadProjectName.str());
    }
}

TEST_F(DoorwayClient, AddInstanceItemReportsListsThatDoNotMatch)
{
    // Without a current drawing AddInstanceItem would answer S_FALSE at once and show none of the
    // messages below.
    OpenChosen();
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        // The lists are split at backquotes and the counts compared: \"Width`Height\" gives 2
        // items and \"36\" gives 1, so they do not match. An empty list is reported with a message
        // of its own, not as a count of 0.
        struct Case {
            const char* params;
            const char* values;
            const char* message;
        } cases[] = {
            {"Width`Height", "36", "You passed in 2 Parameters and 1 Values\nThe size of the Parameter list"},
            {"Width", "36`80", "You passed in 1 Parameters and 2 Values"},
            {"", "36", "You didn't pass me a list of parameters"},
            {"Width", "", "You didn't pass me a list of values"},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.message);
            ui.messageBox(k.message, IDOK);
            EXPECT_EQ(S_FALSE, c.AddInstanceItem("M1", "2F", k.params, k.values));
        }
        OutTexts out;
        // A refused addition must leave no half-filled entity behind, or this fetch would hand it
        // to the client.
        EXPECT_EQ(S_FALSE, c.Fetch(&out.a, &out.b, &out.c)) << "nothing was handed in";
        EXPECT_TRUE(out.untouched());
    }
}

TEST_F(DoorwayClient, FetchGivesTheEntitysCurrentValuesOnce)
{
    OpenChosen();
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        // What a successful addition leaves, with a value the data manager wrote since.
        CEntity& e = app->m_factory->entity;
        e.handle = "2F";
        e.AddPair("Width", "36", TRUE);
        e.AddPair("Height", "80", FALSE);
        // Changed after both pairs were added, so the fetch must give 42 and not the 36 that was
        // handed in. Height keeps its 80, which makes the value list \"42`80\".
        e.SetPropValue("Width", "42");
        OutTexts out;
        ASSERT_EQ(S_OK, c.Fetch(&out.a, &out.b, &out.c));
        EXPECT_EQ("2F", Utf8(out.a));
        EXPECT_EQ("Width`Height", Utf8(out.b));
        EXPECT_EQ("42`80", Utf8(out.c));
        // The first fetch used the data up, so a client can call until it gets S_FALSE. The next
        // pass depends on this as well: it adds the same two pairs to the same entity and expects
        // exactly two names again.
        OutTexts again;
        EXPECT_EQ(S_FALSE, c.Fetch(&again.a, &again.b, &again.c));
        EXPECT_TRUE(again.untouched());
    }
}

TEST_F(DoorwayClient, PageNameOfAnUnknownProjectIsNotFound)
{
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        OutTexts out;
        EXPECT_EQ(S_FALSE, c.PageNameGet("999-1-1", &out.a));
        // An empty id takes the same way out as an unknown project. Both calls share one set of
        // sentinels, so the check below covers the two of them.
        EXPECT_EQ(S_FALSE, c.PageNameGet("", &out.a));
        EXPECT_TRUE(out.untouched());
    }
}

TEST_F(DoorwayClient, MapSetWithAnEmptyListOpensNoDialog)
{
    // A drawing has to be bound here; otherwise S_FALSE would come from its absence and say
    // nothing about the empty list.
    OpenChosen();
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        EXPECT_EQ(S_FALSE, c.MapSet("M1", "")); // the scripted UI fails on any dialog
    }
}

// Before any opening, the members that work on the current drawing have none to use.
TEST_F(DoorwayClient, DrawingMembersBeforeAnOpeningAnswerSFalse)
{
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        short retval = 9;
        // This member reports a failure twice, by S_FALSE and by the short 0, where the openings
        // answer S_OK with a 0.
        EXPECT_EQ(S_FALSE, c.ContextWorkSheet(&retval, "E1"));
        EXPECT_EQ(0, retval);
        EXPECT_EQ(S_FALSE, c.MapSet("M1", "Width`Height"));
        EXPECT_EQ(S_FALSE, c.AddInstanceItem("M1", "2F", "Width`Height", "36`80"));
        OutTexts out;
        EXPECT_EQ(S_FALSE, c.Fetch(&out.a, &out.b, &out.c));
        EXPECT_TRUE(out.untouched());
        // The path is a valid one that SaveProject accepts once a project is open, so the refusal
        // comes from the missing drawing alone.
        EXPECT_EQ(S_FALSE, c.SaveProject("C:\\Projects\\Tower.dwg"));
    }
}

TEST_F(DoorwayClient, SaveProjectRefusesPathsThatAreNoPaths)
{
    OpenChosen();
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        EXPECT_EQ(S_FALSE, c.SaveProject(""));
        // A carriage return or line feed is a control character, which no path may contain.
        EXPECT_EQ(S_FALSE, c.SaveProject("C:\\a\r\nb.dwg"));
        // Proves that a drawing and a project are in place, so the two refusals above were caused
        // by the paths.
        EXPECT_EQ(S_OK, c.SaveProject("C:\\Projects\\Tower.dwg"));
    }
}

TEST_F(DoorwayClient, ExitInstancePostsNothingToTheCallersThread)
{
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        EXPECT_EQ(S_OK, c.ExitInstance());
        MSG msg;
        // The filter takes one message number only, so other messages in the queue do not disturb
        // the check. PM_REMOVE takes out a message that is found, so a failure in the first pass
        // does not repeat in the second.
        EXPECT_FALSE(PeekMessage(&msg, nullptr, 0xE141, 0xE141, PM_REMOVE)) << "the client's loop must go on";
    }
}

TEST_F(DoorwayClient, IsItemMappedTakesAPlainTextOrABstr)
{
    // Needed once for both clients, since the second finds the server already initialised.
    ExpectProgress(); // the first question initialises the server
    for (const Client& c : Clients()) {
        SCOPED_TRACE(c.name());
        short retval = 9;
        EXPECT_EQ(S_OK, c.IsItemMapped("NOPE", &retval));
        EXPECT_EQ(0, retval);
        EXPECT_EQ(S_OK, c.IsActivated()) << "asking initialises the server";
    }
}

// At file scope because a window procedure is a plain function and cannot capture a test's local
// variable.
int g_closed = 0;
LRESULT CALLBACK CountClosings(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TESSACOM_WM_WNDCLOSED)
        ++g_closed;
    // Everything else, the messages of window creation included, needs the default handling, or
    // CreateWindowEx could fail.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DoorwayClient, TheTalkBackWindowHearsOfClosingWindows)
{
    OpenChosen();
    // The first handle needs more than 32 bits and goes through the interface, which takes a long;
    // the one for IDispatch fits the 32 bits of VT_I4. Neither is a real window: this part checks
    // only that the value is stored.
    struct Case {
        bool dispatch;
        long handle;
    } cases[] = {{false, 0x123456789L}, {true, 0x4321L}};
    for (const Case& k : cases) {
        Client c{doorway, k.dispatch};
        SCOPED_TRACE(c.name());
        EXPECT_EQ(S_OK, c.SetTalkBackWindowHandle(k.handle));
        EXPECT_EQ(reinterpret_cast<HWND>(k.handle), app->m_talkBack);
        // An opened project holds its own copy of the handle, so setting it after an opening has
        // to reach the project as well as the application.
        EXPECT_EQ(reinterpret_cast<HWND>(k.handle), app->m_project->m_talkBack);
    }

    WNDCLASS wc;
    wc.lpfnWndProc = CountClosings;
    wc.lpszClassName = "DoorwayTalkBack";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "DoorwayTalkBack", "client", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    // Set to 0 after the window is made and before the project window opens, so the count of 1
    // below can come only from the closing.
    g_closed = 0;
    // Through the interface only, because a real window handle may not fit the 32 bits that the
    // variant carries.
    EXPECT_EQ(S_OK, doorway->SetTalkBackWindowHandle(reinterpret_cast<long>(window)));
    short retval = 0;
    EXPECT_EQ(S_OK, doorway->WorkSheetTree(&retval));
    EXPECT_EQ(1, retval);
    // The worksheet window that WorkSheetTree has just opened; the pointer belongs to the project.
    CQrvDlgAdv* worksheets = app->m_project->Panel(3);
    ASSERT_NE(nullptr, worksheets);
    vt::testing::UserClose(worksheets);
    EXPECT_EQ(1, g_closed) << "the user closed a window of the project";
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists.
    DestroyWindow(window);
    UnregisterClass("DoorwayTalkBack", nullptr);
}

// Every member, through the interface and by DISPID, refuses a caller on another thread than
// the object's creator: S_FALSE, its short result 0, its out texts untouched, nothing run, and
// one trace line naming it.
TEST_F(DoorwayClient, CallsFromAnotherThreadAreRefusedAndTraced)
{
    std::string trace = dir.file("trace.txt");
    CRTraceLog::Get()->SetPath(trace.c_str());
    // Shared by all the cases: the lambdas capture it by reference and the variants hold its
    // address, so it must be declared before the table and outlive the loop. The same holds for
    // out, text, other and mapId.
    short retval = 9;
    OutTexts out;
    _bstr_t text("E1"), other("P1");
    char mapId[] = "M1";
    const CString nameBefore = app->m_projectName;
    struct Case {
        DISPID id;
        const char* name;
        bool hasRetval;
        std::function<HRESULT()> direct;
        std::vector<VARIANT> args;  // through IDispatch, first to last
    } cases[] = {
        {1, "tessacom", false, [&] { return doorway->tessacom(); }, {}},
        {2, "ExitInstance", false, [&] { return doorway->ExitInstance(); }, {}},
        {3, "GetCount", false, [&] { return doorway->GetCount(); }, {}},
        {4, "OpenLastProject", true, [&] { return doorway->OpenLastProject(&retval); }, {Ref(&retval)}},
        {5, "OpenSelectedProject", true, [&] { return doorway->OpenSelectedProject(&retval); }, {Ref(&retval)}},
        {6, "WorkSheetTree", true, [&] { return doorway->WorkSheetTree(&retval); }, {Ref(&retval)}},
        {7, "Catalogue", true, [&] { return doorway->Catalogue(&retval); }, {Ref(&retval)}},
        {8, "Schedule", true, [&] { return doorway->Schedule(&retval); }, {Ref(&retval)}},
        {9, "Specifications", true, [&] { return doorway->Specifications(&retval); }, {Ref(&retval)}},
        {10, "ProjectList", true, [&] { return doorway->ProjectList(&retval); }, {Ref(&retval)}},
        {11, "UserPrefs", true, [&] { return doorway->UserPrefs(&retval); }, {Ref(&retval)}},
        {12, "Setup", true, [&] { return doorway->Setup(&retval); }, {Ref(&retval)}},
        {13, "ContextWorkSheet", true, [&] { return doorway->ContextWorkSheet(&retval, text.GetBSTR()); },
         {Ref(&retval), Arg(text.GetBSTR())}},
        {14, "ProjectUnload", true, [&] { return doorway->ProjectUnload(&retval); }, {Ref(&retval)}},
        {15, "OpenProject", true, [&] { return doorway->OpenProject(text.GetBSTR(), &retval); },
         {Arg(text.GetBSTR()), Ref(&retval)}},
        {16, "SheetPageDisplay", true, [&] { return doorway->SheetPageDisplay(text.GetBSTR(), &retval); },
         {Arg(text.GetBSTR()), Ref(&retval)}},
        {17, "IsActivated", false, [&] { return doorway->IsActivated(); }, {}},
        {18, "AboutQrv", false, [&] { return doorway->AboutQrv(); }, {}},
        {19, "Mapper", false, [&] { return doorway->Mapper(text.GetBSTR(), other.GetBSTR()); },
         {Arg(text.GetBSTR()), Arg(other.GetBSTR())}},
        {20, "IsItemMapped", true, [&] { return doorway->IsItemMapped(mapId, &retval); },
         {Arg(text.GetBSTR()), Ref(&retval)}},
        {21, "OpenSelectedProject2", false, [&] { return doorway->OpenSelectedProject2(text.GetBSTR(), &out.a, &out.b); },
         {Arg(text.GetBSTR()), Ref(&out.a), Ref(&out.b)}},
        {22, "MapSet", false, [&] { return doorway->MapSet(text.GetBSTR(), other.GetBSTR()); },
         {Arg(text.GetBSTR()), Arg(other.GetBSTR())}},
        {23, "SetProjectName", false, [&] { return doorway->SetProjectName(text.GetBSTR()); }, {Arg(text.GetBSTR())}},
        {24, "AddInstanceItem", false,
         [&] { return doorway->AddInstanceItem(text.GetBSTR(), other.GetBSTR(), text.GetBSTR(), other.GetBSTR()); },
         {Arg(text.GetBSTR()), Arg(other.GetBSTR()), Arg(text.GetBSTR()), Arg(other.GetBSTR())}},
        {25, "SetTalkBackWindowHandle", false, [&] { return doorway->SetTalkBackWindowHandle(7); }, {Arg(7L)}},
        {26, "PageNameGet", false, [&] { return doorway->PageNameGet(text.GetBSTR(), &out.a); },
         {Arg(text.GetBSTR()), Ref(&out.a)}},
        {27, "FetchChangedElementData", false, [&] { return doorway->FetchChangedElementData(&out.a, &out.b, &out.c); },
         {Ref(&out.a), Ref(&out.b), Ref(&out.c)}},
        {28, "IsProjectOpened", false, [&] { return doorway->IsProjectOpened(); }, {}},
        {29, "SaveProject", false, [&] { return doorway->SaveProject(text.GetBSTR()); }, {Arg(text.GetBSTR())}},
    };
    // A new interface member needs a row in the table and a new number here; the check also
    // catches a row deleted by accident.
    ASSERT_EQ(29u, sizeof cases / sizeof cases[0]) << "one case per member";
    Client viaDispatch{doorway, true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool dispatched : {false, true}) {
            SCOPED_TRACE(dispatched ? "through IDispatch" : "through IDoorway");
            // Taken before the call so that only the lines this call adds are searched. This
            // relies on the trace being appended to; otherwise an earlier refusal of the same
            // member could satisfy the check.
            const std::string before = TextOf(trace);
            // Set to 9 again each time, because the refusal before it has already written 0 and
            // would hide a member that leaves its short alone.
            retval = 9;
            HRESULT hr = S_OK;
            // join makes the thread's write to hr visible here, so no lock is needed. The gtest
            // checks stay on the main thread.
            std::thread caller([&] { hr = dispatched ? viaDispatch.Invoke(c.id, c.args) : c.direct(); });
            caller.join();
            EXPECT_EQ(S_FALSE, hr);
            if (c.hasRetval) {
                EXPECT_EQ(0, retval);
            }
            EXPECT_TRUE(out.untouched());
            const std::string added = TextOf(trace).substr(before.size());
            // The trace line is the firm proof of a refusal. Some members could answer S_FALSE
            // anyway on a server with no session, and GetCount's true count of 1 has the same
            // value as S_FALSE.
            EXPECT_NE(std::string::npos, added.find(std::string("CDoorway::") + c.name +
                                                    " - refused a call from another thread than the object's"))
                << added;
        }
    }
    // The trace log is one object for the whole process, so the path is cleared to keep later
    // tests from writing to this test's file.
    CRTraceLog::Get()->SetPath("");
    EXPECT_FALSE(app->IsInitialized()) << "nothing ran";
    EXPECT_EQ(nameBefore, app->m_projectName) << "SetProjectName did not run";
    EXPECT_EQ(S_OK, doorway->tessacom()) << "the creator's thread is served";
    // Still 1 after 58 refused calls, two for each of the 29 members: none of them left a lock
    // behind.
    EXPECT_EQ(1, doorway->GetCount()) << "the creator's thread is served";
}

} // namespace
