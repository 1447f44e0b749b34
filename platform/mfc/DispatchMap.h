// DispatchMap.h: the automation maps of command targets. A dispatch map lists a class's
// automation members; each one's DISPID is its position in the map (1 for the first), and the
// entries of a base class's map follow with their own positions plus (level << 16). An
// interface map lists the interface ids that the object answers with its IDispatch.
//
//     class CFactory : public CCmdTarget {
//         DECLARE_DYNCREATE(CFactory)
//         DECLARE_OLECREATE(CFactory)
//         DECLARE_DISPATCH_MAP()
//         DECLARE_INTERFACE_MAP()
//         LPDISPATCH GetDialog();
//     };
//     BEGIN_DISPATCH_MAP(CFactory, CCmdTarget)
//         DISP_FUNCTION(CFactory, "GetDialog", GetDialog, VT_DISPATCH, VTS_NONE)
//         DISP_PROPERTY_EX(CFactory, "Folder", GetFolder, SetFolder, VT_BSTR)
//     END_DISPATCH_MAP()
//     BEGIN_INTERFACE_MAP(CFactory, CCmdTarget)
//         INTERFACE_PART(CFactory, IID_IFactory, Dispatch)
//     END_INTERFACE_MAP()
//
// Member signatures and argument conversions are those of platform/com/DispatchTable.h; a
// member may also throw COleDispatchException or COleException (as pointers), which Invoke
// turns into DISP_E_EXCEPTION. Only the Dispatch part exists for INTERFACE_PART.
#pragma once

#include <vector>

#include "platform/com/DispatchTable.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/COleException.h"

struct AFX_DISPMAP {
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const vt::com::DispatchMember* lpEntries; // ends with an entry whose name is null
};

struct AFX_INTERFACEMAP_ENTRY {
    const IID* piid;
};

struct AFX_INTERFACEMAP {
    const AFX_INTERFACEMAP* (*pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry; // ends with a null id
};

namespace vt::mfc {

// The thunk of a map member: the object arrives as a CCmdTarget*.
template <auto member, VARTYPE declared>
HRESULT AfxDispThunk(void* object, VARIANT* args, VARIANT* result, EXCEPINFO* excep)
{
    try {
        return vt::com::DispThunk<CCmdTarget, member, declared>(object, args, result, excep);
    } catch (COleDispatchException* e) {
        HRESULT hr = vt::com::FillException(excep, e->m_scError ? e->m_scError : DISP_E_EXCEPTION,
                                            static_cast<const char*>(e->m_strSource),
                                            static_cast<const char*>(e->m_strDescription));
        if (excep)
            excep->wCode = e->m_wCode;
        e->Delete();
        return hr;
    } catch (COleException* e) {
        HRESULT hr = vt::com::FillException(excep, e->m_sc, "", "");
        e->Delete();
        return hr;
    }
}

// The members of a class's dispatch map (its own, then its bases') with their DISPIDs.
struct MapTable {
    std::vector<vt::com::DispatchMember> members;
    vt::com::DispatchTable table() const { return vt::com::DispatchTable(members.data(), members.size()); }
};
MapTable DispatchTableOf(const AFX_DISPMAP* map);

} // namespace vt::mfc

#define DECLARE_DISPATCH_MAP()                          \
protected:                                              \
    static const AFX_DISPMAP* GetThisDispatchMap();     \
    const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                        \
    const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
    const AFX_DISPMAP* theClass::GetThisDispatchMap()                                  \
    {                                                                                  \
        typedef baseClass TheBaseClass;                                                \
        static const vt::com::DispatchMember _dispatchEntries[] = {

#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams)                                \
    vt::com::DispatchMember{szExternalName, 0, vt::com::DispMethod, static_cast<VARTYPE>(vtRetVal),             \
                            vt::com::CheckedParams<sizeof(vtsParams), &theClass::pfnMember>(vtsParams),          \
                            &vt::mfc::AfxDispThunk<&theClass::pfnMember, static_cast<VARTYPE>(vtRetVal)>, nullptr},

#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType)                                  \
    vt::com::DispatchMember{szExternalName, 0, vt::com::DispPropGet | vt::com::DispPropPut,                     \
                            static_cast<VARTYPE>(vtPropType), VTS_NONE,                                          \
                            &vt::mfc::AfxDispThunk<&theClass::pfnGet, static_cast<VARTYPE>(vtPropType)>,         \
                            &vt::mfc::AfxDispThunk<&theClass::pfnSet, VT_EMPTY>},

#define END_DISPATCH_MAP()                                                                       \
        vt::com::DispatchMember{nullptr, 0, 0, VT_EMPTY, VTS_NONE, nullptr, nullptr}};           \
        static const AFX_DISPMAP dispatchMap = {&TheBaseClass::GetThisDispatchMap, &_dispatchEntries[0]}; \
        return &dispatchMap;                                                                     \
    }

#define DECLARE_INTERFACE_MAP()                           \
protected:                                                \
    static const AFX_INTERFACEMAP* GetThisInterfaceMap(); \
    const AFX_INTERFACEMAP* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, baseClass)                                            \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); } \
    const AFX_INTERFACEMAP* theClass::GetThisInterfaceMap()                                 \
    {                                                                                       \
        typedef baseClass TheBaseClass;                                                     \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

#define INTERFACE_PART(theClass, iid, localClass) {&(iid)},

#define END_INTERFACE_MAP()                                                                        \
        {nullptr}};                                                                                \
        static const AFX_INTERFACEMAP interfaceMap = {&TheBaseClass::GetThisInterfaceMap, &_interfaceEntries[0]}; \
        return &interfaceMap;                                                                      \
    }
