// CQRVContextMenu.h: the plug-in's context menu for entities: the first pop-up of menu 28 of
// the module's own resources, "Entity" (QRV Worksheet, View Schedule, Add Manually) with the
// label frames under "KeyNote Symbol". Opening it keeps the entities it was opened on as the
// picked ids, which the next entity selection of the data manager takes without a prompt.
// Every item is greyed while the current drawing's data manager is off.
#pragma once

#include "platform/host/AcEdUIContext.h"
#include "platform/mfc/CMenu.h"

enum {
    IDR_QRV_CONTEXT_MENU = 28,
    ID_QRV_CTX_WORKSHEET = 32788,
    ID_QRV_CTX_SCHEDULE = 32789,
    ID_QRV_CTX_ADDMANUALLY = 32793,
    ID_QRV_CTX_FRAME_NONE = 32795,
    ID_QRV_CTX_FRAME_CIRCLE = 32796,
    ID_QRV_CTX_FRAME_ELLIPSE = 32797,
    ID_QRV_CTX_FRAME_HEXAGON = 32798,
    ID_QRV_CTX_FRAME_RECTANGLE = 32799,
    ID_QRV_CTX_FRAME_OCTAGON = 32800
};

class CQRVContextMenu : public AcEdUIContext {
public:
    // Loads the menu from the module's resources.
    CQRVContextMenu();
    ~CQRVContextMenu() override;
    void* getMenuContext(const AcRxClass* pClass, const AcDbObjectIdArray& ids) override;
    void onCommand(uint32_t cmdIndex) override;
    void OnUpdateMenu() override;

    CMenu* m_menu = nullptr; // owned
    HMENU m_popup = nullptr; // its first pop-up, owned by m_menu
};
