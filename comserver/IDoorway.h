// IDoorway.h: the identities of the Tessacom server (type library, class, interface, ProgIDs)
// and IDoorway, its dual interface: 29 members in DISPID order after those of IDispatch.
//
// Every member answers an HRESULT and none answers an error for a failed action: a failure
// is S_FALSE or a short out-value 0. Out texts are new BSTRs the caller frees; they are left
// untouched when a member answers S_FALSE. GetCount answers the module's lock count itself.
#pragma once

#include "platform/com/comdef.h"

// {336AB160-9104-11D1-82FF-00A0C91BC942}
inline constexpr GUID LIBID_TESSACOMLib = {0x336AB160, 0x9104, 0x11D1, {0x82, 0xFF, 0x00, 0xA0, 0xC9, 0x1B, 0xC9, 0x42}};
// {336AB16E-9104-11D1-82FF-00A0C91BC942}
inline constexpr CLSID CLSID_Doorway = {0x336AB16E, 0x9104, 0x11D1, {0x82, 0xFF, 0x00, 0xA0, 0xC9, 0x1B, 0xC9, 0x42}};
// {336AB16D-9104-11D1-82FF-00A0C91BC942}
inline constexpr IID IID_IDoorway = {0x336AB16D, 0x9104, 0x11D1, {0x82, 0xFF, 0x00, 0xA0, 0xC9, 0x1B, 0xC9, 0x42}};

#define TESSACOM_LIBID_TEXT "{336AB160-9104-11D1-82FF-00A0C91BC942}"
#define TESSACOM_CLSID_TEXT "{336AB16E-9104-11D1-82FF-00A0C91BC942}"
#define TESSACOM_PROGID "tessacom.Doorway"
#define TESSACOM_PROGID_VERSIONED "tessacom.Doorway.1"
#define TESSACOM_LIB_MAJOR 1
#define TESSACOM_LIB_MINOR 1
#define TESSACOM_LIB_HELP "tessacom 1.1 Type Library"

// The message a project's windows send the talk-back window when they close.
#define TESSACOM_WM_WNDCLOSED 0x0E01

struct IDoorway : IDispatch {
    STDMETHOD(tessacom)() PURE;                                                        // 1
    STDMETHOD(ExitInstance)() PURE;                                                    // 2
    STDMETHOD(GetCount)() PURE;                                                        // 3
    STDMETHOD(OpenLastProject)(short* returnval) PURE;                                 // 4
    STDMETHOD(OpenSelectedProject)(short* retval) PURE;                                // 5
    STDMETHOD(WorkSheetTree)(short* retval) PURE;                                      // 6
    STDMETHOD(Catalogue)(short* retval) PURE;                                          // 7
    STDMETHOD(Schedule)(short* retval) PURE;                                           // 8
    STDMETHOD(Specifications)(short* retval) PURE;                                     // 9
    STDMETHOD(ProjectList)(short* retval) PURE;                                        // 10
    STDMETHOD(UserPrefs)(short* retval) PURE;                                          // 11
    STDMETHOD(Setup)(short* retval) PURE;                                              // 12
    STDMETHOD(ContextWorkSheet)(short* retval, BSTR entityId) PURE;                    // 13
    STDMETHOD(ProjectUnload)(short* retval) PURE;                                      // 14
    STDMETHOD(OpenProject)(BSTR projId, short* retval) PURE;                           // 15
    STDMETHOD(SheetPageDisplay)(BSTR pageId, short* retval) PURE;                      // 16
    STDMETHOD(IsActivated)() PURE;                                                     // 17
    STDMETHOD(AboutQrv)() PURE;                                                        // 18
    STDMETHOD(Mapper)(BSTR mapId, BSTR displayable) PURE;                              // 19
    STDMETHOD(IsItemMapped)(LPSTR mapId, short* retval) PURE;                          // 20
    STDMETHOD(OpenSelectedProject2)(BSTR cadProjectName, BSTR* projectName, BSTR* projectID) PURE; // 21
    STDMETHOD(MapSet)(BSTR MapUniqueID, BSTR DelimListofParameters) PURE;              // 22
    STDMETHOD(SetProjectName)(BSTR cadProjectName) PURE;                               // 23
    STDMETHOD(AddInstanceItem)(BSTR MapUniqueID, BSTR InstanceID, BSTR DelimListofParameters,
                               BSTR DelimListofValues) PURE;                           // 24
    STDMETHOD(SetTalkBackWindowHandle)(long WindowHandle) PURE;                        // 25
    STDMETHOD(PageNameGet)(BSTR FullSheetId, BSTR* Name) PURE;                         // 26
    STDMETHOD(FetchChangedElementData)(BSTR* InstanceID, BSTR* DelimListofParameters,
                                       BSTR* DelimListofValues) PURE;                  // 27
    STDMETHOD(IsProjectOpened)() PURE;                                                 // 28
    STDMETHOD(SaveProject)(BSTR projectName) PURE;                                     // 29
};
_COM_SMARTPTR_TYPEDEF(IDoorway, IID_IDoorway);
