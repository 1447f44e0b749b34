// AsdkDbReactor.cpp: the database reactor's notifications.
#include "plugin/AsdkDbReactor.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/Host.h"
#include "plugin/CEntitysActionQueue.h"
#include "plugin/Tessaplan.h"

#ifdef VT_EDITION_AEC
#include "platform/aec/AecDbObjects.h"
#endif

namespace {

bool g_inAppended = false; // objectAppended's re-entry guard

} // namespace

void AsdkDbReactor::objectAppended(const AcDbDatabase* db, const AcDbObject* obj)
{
    if (g_inAppended)
        return;
    g_inAppended = true;
    Tessaplan* app = TessaplanGet();
    const AcDbMText* mtext = AcDbMText::cast(obj);
    CString key, title;
    if (app && mtext && vt::host::DropInProgress() && SplitDropText(mtext->contentsConst(), key, title)) {
        // A keynote dropped from the tree: the label is built by the tree-drop command from
        // what was dropped (a text without a key keeps the values given last).
        if (!key.IsEmpty())
            app->FillDragData(title, key, app->m_dragKind);
        auto* text = const_cast<AcDbMText*>(mtext);
        app->SuspendChangeTracking(); // the erased drop text is not queued
        if (text->upgradeOpen() == Acad::eOk) {
            text->erase();
            text->downgradeOpen();
        }
        app->ResumeChangeTracking();
        g_inAppended = false;
        ArxDbgUtils::sendCommandToCurrentDocument("qrvTreeDrop", false);
    } else {
        g_inAppended = false;
        if (app)
            app->QueueObjectChange(obj, kEntityAppended);
    }
    AcDbDatabaseReactor::objectAppended(db, obj);
}

void AsdkDbReactor::objectModified(const AcDbDatabase* db, const AcDbObject* obj)
{
#ifdef VT_EDITION_AEC
    const bool excluded = AecDbExcludedObject::desc() && AecDbExcludedObject::cast(obj);
#else
    const bool excluded = false;
#endif
    if (!excluded)
        if (Tessaplan* app = TessaplanGet())
            app->QueueObjectChange(obj, kEntityModified);
    AcDbDatabaseReactor::objectModified(db, obj);
}

void AsdkDbReactor::objectErased(const AcDbDatabase* db, const AcDbObject* obj, bool erased)
{
    if (Tessaplan* app = TessaplanGet())
        app->QueueObjectChange(obj, erased ? kEntityErased : kEntityUnerased);
    AcDbDatabaseReactor::objectErased(db, obj, erased);
}
