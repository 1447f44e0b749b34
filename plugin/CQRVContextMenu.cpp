// CQRVContextMenu.cpp: the entity context menu: its items run the commands' handlers with the
// module's own resources as the host's resource handle.
#include "plugin/CQRVContextMenu.h"

#include "cad/CDropString.h"
#include "coordination/CQrvInterfaceX.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/aced.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/Tessaplan.h"
#include "plugin/TessaplanModuleResources.h"

namespace {

// Shows the entity pop-up and routes its items to the plug-in's commands. The host asks
// getMenuContext for the pop-up, which also stores the picked entities; OnUpdateMenu greys or
// enables the items, and onCommand runs the chosen one. Both of the latter work with the module's
// resources pushed on the host.
const UINT kItems[] = {ID_QRV_CTX_WORKSHEET,     ID_QRV_CTX_SCHEDULE,      ID_QRV_CTX_ADDMANUALLY,
                       ID_QRV_CTX_FRAME_NONE,    ID_QRV_CTX_FRAME_CIRCLE,  ID_QRV_CTX_FRAME_ELLIPSE,
                       ID_QRV_CTX_FRAME_HEXAGON, ID_QRV_CTX_FRAME_RECTANGLE, ID_QRV_CTX_FRAME_OCTAGON};

// The module's resources as the host's resource handle for the scope.
class ModuleResourceScope {
public:
    // The manager is kept from the push, so the destructor pops on the same one, and does nothing
    // if there was none.
    ModuleResourceScope() : m_mgr(acDocManagerPtr())
    {
        if (m_mgr)
            m_mgr->pushResourceHandle(TessaplanModuleResources());
    }
    ~ModuleResourceScope()
    {
        if (m_mgr)
            m_mgr->popResourceHandle();
    }
    // A copy would pop a second time for a single push.
    ModuleResourceScope(const ModuleResourceScope&) = delete;
    ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;

private:
    AcApDocManager* m_mgr;
};

} // namespace

CQRVContextMenu::CQRVContextMenu() : m_menu(new CMenu)
{
    // If the menu cannot be loaded, m_popup stays null, and getMenuContext hands that to the host.
    if (m_menu->LoadMenu(TessaplanModuleResources(), IDR_QRV_CONTEXT_MENU))
        m_popup = m_menu->GetSubMenu(0);
}

CQRVContextMenu::~CQRVContextMenu()
{
    delete m_menu;
}

void* CQRVContextMenu::getMenuContext(const AcRxClass*, const AcDbObjectIdArray& ids)
{
    if (Tessaplan* app = TessaplanGet())
        app->pickedIds = ids;
    return m_popup;
}

void CQRVContextMenu::onCommand(uint32_t cmdIndex)
{
    // Lasts until the function returns, so the handle is popped whichever item ran.
    ModuleResourceScope resources;
    switch (cmdIndex) {
    case ID_QRV_CTX_WORKSHEET: MorvDoorLabelCmd::QRVWORKSHEET(); break;
    case ID_QRV_CTX_SCHEDULE: MorvDoorLabelCmd::QRVSCHEDULE(); break;
    case ID_QRV_CTX_ADDMANUALLY: MorvDoorLabelCmd::qrvAddManually(); break;
    case ID_QRV_CTX_FRAME_NONE: ChangeNoteFrame("none"); break;
    case ID_QRV_CTX_FRAME_CIRCLE: ChangeNoteFrame("circle"); break;
    case ID_QRV_CTX_FRAME_ELLIPSE: ChangeNoteFrame("ellipse"); break;
    case ID_QRV_CTX_FRAME_HEXAGON: ChangeNoteFrame("hexagon"); break;
    case ID_QRV_CTX_FRAME_RECTANGLE: ChangeNoteFrame("rectangle"); break;
    case ID_QRV_CTX_FRAME_OCTAGON: ChangeNoteFrame("octagon"); break;
    default: break;
    }
    acedPostCommandPrompt();
}

void CQRVContextMenu::OnUpdateMenu()
{
    ModuleResourceScope resources;
    Tessaplan* app = TessaplanGet();
    CQrvInterfaceX* iface = app ? app->getInterface(nullptr) : nullptr;
    // A missing application object or data manager greys the items just as a switched-off one
    // does.
    const UINT state = iface && iface->m_on ? MF_ENABLED : MF_GRAYED;
    // A new menu item needs its id in kItems as well as a case in onCommand, or its state is not
    // updated here.
    for (UINT id : kItems)
        m_menu->EnableMenuItem(id, MF_BYCOMMAND | state);
}
