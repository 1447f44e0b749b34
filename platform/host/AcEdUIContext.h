// AcEdUIContext.h: an application's context menu for objects of a class, added with
// acedAddObjectContextMenu. On a right-click on objects the host asks getMenuContext for the
// menu (null: no menu), calls OnUpdateMenu, shows the menu, and calls onCommand with the id of
// the item chosen (nothing when none was chosen).
#pragma once

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/AcRxObject.h"
#include "platform/win32/types.h"

class AcEdUIContext : public AcRxObject {
public:
    ~AcEdUIContext() override = default;
    virtual void* getMenuContext(const AcRxClass* pClass, const AcDbObjectIdArray& ids) = 0;
    virtual void onCommand(uint32_t cmdIndex) = 0;
    virtual void OnUpdateMenu() {}
};
