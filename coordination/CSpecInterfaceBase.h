// CSpecInterfaceBase.h: the host's specification-editor interface, which the plug-in shell
// implements and hands to each project it gives out (null when the host has none).
#pragma once

#include "platform/mfc/CString.h"

class CSpecInterfaceBase {
public:
    CSpecInterfaceBase() = default;
    CSpecInterfaceBase(const CSpecInterfaceBase&) = delete;
    CSpecInterfaceBase& operator=(const CSpecInterfaceBase&) = delete;
    virtual ~CSpecInterfaceBase() = default;

    // Lets the user choose and edit the specification documents of a worksheet; the sixth
    // text is passed along for implementations that want it.
    virtual CString EditWorksheetSpecs(const char* menuText, const char* sheetID, const char* projDBID,
                                       const char* projName, const char* projType, const char* extra) = 0;
};
