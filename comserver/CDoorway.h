// CDoorway.h: the Tessacom COM object (class Doorway) and the module around it: the object
// map, the ATL module, the registry script and the answers of the four exports.
//
// The object holds no data-manager state: every member checks that it is called on the thread
// that created the object (the data manager has no locks and makes windows), switches to the
// module's state and hands the call to the application object (CtessacomApp). A call from
// another thread answers S_FALSE (a short out-value 0) and leaves a line in the trace log.
#pragma once

#include "comserver/IDoorway.h"
#include "platform/com/atl/CComModule.h"

class CtessacomApp;

class CDoorway : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CDoorway, &CLSID_Doorway>,
                 public vt::com::IDispatchTableImpl<CDoorway, IDoorway> {
public:
    CDoorway();

    // Writes or removes the class's registry script.
    static HRESULT UpdateRegistry(BOOL registering);
    BEGIN_COM_MAP(CDoorway)
        COM_INTERFACE_ENTRY_IID(IID_IDoorway, IDoorway)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, IDoorway)
    END_COM_MAP()
    // The members by DISPID, for IDispatch.
    static const vt::com::DispatchTable& DispatchMembers();

    STDMETHODIMP tessacom() override;
    STDMETHODIMP ExitInstance() override;
    STDMETHODIMP GetCount() override;
    STDMETHODIMP OpenLastProject(short* returnval) override;
    STDMETHODIMP OpenSelectedProject(short* retval) override;
    STDMETHODIMP WorkSheetTree(short* retval) override;
    STDMETHODIMP Catalogue(short* retval) override;
    STDMETHODIMP Schedule(short* retval) override;
    STDMETHODIMP Specifications(short* retval) override;
    STDMETHODIMP ProjectList(short* retval) override;
    STDMETHODIMP UserPrefs(short* retval) override;
    STDMETHODIMP Setup(short* retval) override;
    STDMETHODIMP ContextWorkSheet(short* retval, BSTR entityId) override;
    STDMETHODIMP ProjectUnload(short* retval) override;
    STDMETHODIMP OpenProject(BSTR projId, short* retval) override;
    STDMETHODIMP SheetPageDisplay(BSTR pageId, short* retval) override;
    STDMETHODIMP IsActivated() override;
    STDMETHODIMP AboutQrv() override;
    STDMETHODIMP Mapper(BSTR mapId, BSTR displayable) override;
    STDMETHODIMP IsItemMapped(LPSTR mapId, short* retval) override;
    STDMETHODIMP OpenSelectedProject2(BSTR cadProjectName, BSTR* projectName, BSTR* projectID) override;
    STDMETHODIMP MapSet(BSTR MapUniqueID, BSTR DelimListofParameters) override;
    STDMETHODIMP SetProjectName(BSTR cadProjectName) override;
    STDMETHODIMP AddInstanceItem(BSTR MapUniqueID, BSTR InstanceID, BSTR DelimListofParameters,
                                 BSTR DelimListofValues) override;
    STDMETHODIMP SetTalkBackWindowHandle(long WindowHandle) override;
    STDMETHODIMP PageNameGet(BSTR FullSheetId, BSTR* Name) override;
    STDMETHODIMP FetchChangedElementData(BSTR* InstanceID, BSTR* DelimListofParameters,
                                         BSTR* DelimListofValues) override;
    STDMETHODIMP IsProjectOpened() override;
    STDMETHODIMP SaveProject(BSTR projectName) override;

    // IsItemMapped through IDispatch, whose arguments carry texts as BSTRs.
    HRESULT IsItemMappedText(const char* mapId, short* retval);

private:
    // True (with the trace line, and retval 0 unless null) when called from another thread
    // than the object's creator.
    bool Refused(const char* member, short* retval) const;
    // Runs `body` with the application object under the module's state; S_FALSE (retval 0)
    // from another thread than the creator's or without an application object.
    template <class F>
    HRESULT Run(const char* member, short* retval, F&& body);
    // One of the view commands: its result is always retval 1.
    HRESULT View(const char* member, short* retval, int command);

    DWORD m_creator;
};

// The registry script of the class (the %MODULE% text stands for the library's path).
extern const vt::com::RegistryScriptEntry kDoorwayScript[];
extern const size_t kDoorwayScriptSize;

// The module: binds the object map, the instance and the type library's id (at attach), and
// releases the class objects (at detach).
HRESULT TessacomModuleInit(HINSTANCE instance);
void TessacomModuleTerm();
LONG TessacomLockCount();
// The answers of the four exports; the callers switch to the module's state first.
HRESULT TessacomGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
// S_OK only without automation objects, OLE locks and ATL module locks, and then, once the
// session is ended (its portal worker stopped, its windows closed), only when no thread the
// library started still runs and no procedure of it is registered with the window system
// (class or window procedure, timer): a library unloaded under them would be jumped into.
HRESULT TessacomCanUnloadNow();
HRESULT TessacomRegisterServer();
// Removes the script's keys, then the type library's record; a failure of the first is
// returned without the second.
HRESULT TessacomUnregisterServer();
