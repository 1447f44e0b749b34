// RecordingDoorway.h: a Doorway object of the test's own, registered under the data manager's
// class id and ProgID in the test's registry (a class object in the process's class table), that
// records every IDoorway member called (by DISPID, with its texts) and answers what the test
// set. With it the tray program's tests see which member each command reaches, and can make the
// data manager answer S_FALSE or an error.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "comserver/IDoorway.h"
#include "platform/com/bstr.h"
#include "platform/com/regutil.h"
#include "platform/com/rot.h"
#include "platform/com/runtime.h"

namespace vt::tray_testing {

struct DoorwayCall {
    int dispid = 0;
    std::vector<std::string> texts; // the text arguments, in order
    long number = 0;                // the window handle of SetTalkBackWindowHandle
};

class RecordingDoorway : public IDoorway {
public:
    // Answers by DISPID (S_OK when not set), and IsItemMapped's out-value by key.
    std::map<int, HRESULT> answers;
    std::map<std::string, short> mapped;
    // When TRUE, Mapper ends with the keynote mapped (the user mapped it in the data manager's
    // dialog); otherwise the mapping is left as it was (the user cancelled).
    bool mapperMaps = false;
    // When FALSE, the object answers no interface but IUnknown (a running object that refuses).
    bool answersDispatch = true;
    std::vector<DoorwayCall> calls;
    ULONG refs = 0;

    std::vector<int> Dispids() const
    {
        std::vector<int> out;
        for (const DoorwayCall& c : calls)
            out.push_back(c.dispid);
        return out;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || (answersDispatch && (iid == IID_IDispatch || iid == IID_IDoorway))) {
            *out = static_cast<IDoorway*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    STDMETHODIMP tessacom() override { return Record(1); }
    STDMETHODIMP ExitInstance() override { return Record(2); }
    STDMETHODIMP GetCount() override { return Record(3); }
    STDMETHODIMP OpenLastProject(short* r) override { return Shown(4, r); }
    STDMETHODIMP OpenSelectedProject(short* r) override { return Shown(5, r); }
    STDMETHODIMP WorkSheetTree(short* r) override { return Shown(6, r); }
    STDMETHODIMP Catalogue(short* r) override { return Shown(7, r); }
    STDMETHODIMP Schedule(short* r) override { return Shown(8, r); }
    STDMETHODIMP Specifications(short* r) override { return Shown(9, r); }
    STDMETHODIMP ProjectList(short* r) override { return Shown(10, r); }
    STDMETHODIMP UserPrefs(short* r) override { return Shown(11, r); }
    STDMETHODIMP Setup(short* r) override { return Shown(12, r); }
    STDMETHODIMP ContextWorkSheet(short* r, BSTR entity) override { return Shown(13, r, {entity}); }
    STDMETHODIMP ProjectUnload(short* r) override { return Shown(14, r); }
    STDMETHODIMP OpenProject(BSTR id, short* r) override { return Shown(15, r, {id}); }
    STDMETHODIMP SheetPageDisplay(BSTR id, short* r) override { return Shown(16, r, {id}); }
    STDMETHODIMP IsActivated() override { return Record(17); }
    STDMETHODIMP AboutQrv() override { return Record(18); }
    STDMETHODIMP Mapper(BSTR mapId, BSTR shown) override
    {
        const HRESULT hr = Record(19, {mapId, shown});
        if (mapperMaps)
            mapped[vt::com::BstrToUtf8(mapId)] = 1;
        return hr;
    }
    STDMETHODIMP IsItemMapped(LPSTR mapId, short* r) override
    {
        const std::string key = mapId ? mapId : "";
        calls.push_back({20, {key}, 0});
        auto it = mapped.find(key);
        *r = it == mapped.end() ? 0 : it->second;
        return Answer(20);
    }
    STDMETHODIMP OpenSelectedProject2(BSTR name, BSTR* projectName, BSTR* projectId) override
    {
        const HRESULT hr = Record(21, {name});
        if (hr == S_OK) {
            *projectName = SysAllocString(u"Tower");
            *projectId = SysAllocString(u"7");
        }
        return hr;
    }
    STDMETHODIMP MapSet(BSTR a, BSTR b) override { return Record(22, {a, b}); }
    STDMETHODIMP SetProjectName(BSTR a) override { return Record(23, {a}); }
    STDMETHODIMP AddInstanceItem(BSTR a, BSTR b, BSTR c, BSTR d) override { return Record(24, {a, b, c, d}); }
    STDMETHODIMP SetTalkBackWindowHandle(long handle) override
    {
        calls.push_back({25, {}, handle});
        return Answer(25);
    }
    STDMETHODIMP PageNameGet(BSTR a, BSTR*) override { return Record(26, {a}); }
    STDMETHODIMP FetchChangedElementData(BSTR*, BSTR*, BSTR*) override { return Record(27); }
    STDMETHODIMP IsProjectOpened() override { return Record(28); }
    STDMETHODIMP SaveProject(BSTR a) override { return Record(29, {a}); }

private:
    HRESULT Answer(int dispid) const
    {
        auto it = answers.find(dispid);
        return it == answers.end() ? S_OK : it->second;
    }
    HRESULT Record(int dispid, std::vector<BSTR> texts = {})
    {
        DoorwayCall call;
        call.dispid = dispid;
        for (BSTR t : texts)
            call.texts.push_back(vt::com::BstrToUtf8(t));
        calls.push_back(call);
        return Answer(dispid);
    }
    HRESULT Shown(int dispid, short* r, std::vector<BSTR> texts = {})
    {
        const HRESULT hr = Record(dispid, std::move(texts));
        *r = hr == S_OK ? 1 : 0;
        return hr;
    }
};

// The class object that hands out the one recording object.
class RecordingDoorwayFactory : public IClassFactory {
public:
    explicit RecordingDoorwayFactory(RecordingDoorway& object) : object_(object) {}
    int creations = 0;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ++creations;
        return object_.QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    RecordingDoorway& object_;
};

// Registers the recording object as "tessacom.Doorway" for the scope (the registry of the
// test must be set up before).
class RecordingDoorwayRegistration {
public:
    explicit RecordingDoorwayRegistration(RecordingDoorway& object) : factory(object)
    {
        EXPECT_EQ(ERROR_SUCCESS, vt::com::RegWriteText(HKEY_CLASSES_ROOT, TESSACOM_PROGID "\\CLSID", nullptr,
                                                       TESSACOM_CLSID_TEXT));
        EXPECT_EQ(S_OK, CoRegisterClassObject(CLSID_Doorway, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                              &cookie));
    }
    ~RecordingDoorwayRegistration() { CoRevokeClassObject(cookie); }
    RecordingDoorwayRegistration(const RecordingDoorwayRegistration&) = delete;
    RecordingDoorwayRegistration& operator=(const RecordingDoorwayRegistration&) = delete;

    RecordingDoorwayFactory factory;
    DWORD cookie = 0;
};

} // namespace vt::tray_testing
