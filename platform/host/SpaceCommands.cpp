// SpaceCommands.cpp: going between model space and the drawing's layout (its sheet): TILEMODE,
// MODEL and LAYOUT Set, and the layout's name (CTAB). A drawing saved with its layout current
// opens in that layout's paper space; these bring model space back, and the layout again.
#include <string>
#include <strings.h>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbLayout.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"

namespace vt::host {

namespace {

struct LayoutEntry {
    std::string name;
    AcDbObjectId block;
};

// The layouts of the drawing's layout dictionary, "Model" included, in the dictionary's order.
std::vector<LayoutEntry> Layouts(AcDbDatabase* db)
{
    std::vector<LayoutEntry> out;
    AcDbDictionary* named = nullptr;
    if (!db || db->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk)
        return out;
    AcDbDictionary* layouts = nullptr;
    AcDbObject* obj = nullptr;
    if (named->getAt("ACAD_LAYOUT", obj, AcDb::kForRead) == Acad::eOk) {
        layouts = AcDbDictionary::cast(obj);
        if (!layouts)
            obj->close();
    }
    named->close();
    if (!layouts)
        return out;
    if (AcDbDictionaryIterator* it = layouts->newIterator()) {
        for (; !it->done(); it->next()) {
            AcDbLayout* layout = nullptr;
            if (acdbOpenObject(layout, it->objectId(), AcDb::kForRead) != Acad::eOk)
                continue;
            out.push_back({layout->vtLayoutName().empty() ? std::string(it->name()) : layout->vtLayoutName(),
                           layout->getBlockTableRecordId()});
            layout->close();
        }
        delete it;
    }
    layouts->close();
    return out;
}

bool IsModel(const std::string& name)
{
    return strcasecmp(name.c_str(), "Model") == 0;
}

// The name of the layout whose paper space is the drawing's active one.
std::string ActiveLayoutName(AcDbDatabase* db)
{
    for (const LayoutEntry& l : Layouts(db))
        if (!IsModel(l.name) && l.block == db->paperSpaceId())
            return l.name;
    return "Layout1";
}


// Switches the current document to model space (TILEMODE 1) or its layout's paper space
// (TILEMODE 0). The space a drawing is left in is saved with it, so a switch changes it.
BuiltinResult SetSpace(Host::Impl& h, bool model)
{
    AcApDocument* doc = h.cur();
    if (!doc) {
        h.print("No drawing is open.\n");
        return BuiltinResult::kFailed;
    }
    AcDbDatabase* db = doc->database();
    const bool inModel = db->tilemode() || db->cvport() != 1;
    if (inModel != model || db->tilemode() != model) {
        doc->vtLock();
        db->setTilemode(model);
        doc->vtUnlock();
        doc->vtSetModified(true);
    }
    if (model)
        h.print("Model space is current.\n");
    else
        h.print("Layout \"" + ActiveLayoutName(db) + "\" is current (paper space). MODEL goes back to model space.\n");
    return BuiltinResult::kOk;
}

} // namespace

std::string CurrentLayoutName(AcDbDatabase* db)
{
    if (!db || db->tilemode() || db->cvport() != 1)
        return "Model";
    return ActiveLayoutName(db);
}

BuiltinResult SpaceTilemode(Host::Impl& h)
{
    AcApDocument* doc = h.cur();
    if (!doc) {
        h.print("No drawing is open.\n");
        return BuiltinResult::kFailed;
    }
    for (;;) {
        std::string answer;
        const std::string text =
            std::string("Enter new value for TILEMODE <") + (doc->database()->tilemode() ? "1" : "0") + ">: ";
        const int rc = h.prompt(text, answer);
        if (rc != RTNORM && rc != RTNONE) // RTNONE: an empty answer, the value stays
            return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
        if (answer.empty())
            return BuiltinResult::kOk;
        if (answer == "0" || answer == "1")
            return SetSpace(h, answer == "1");
        h.print("Requires 0 (the layout) or 1 (model space).\n");
    }
}

BuiltinResult SpaceModel(Host::Impl& h)
{
    return SetSpace(h, true);
}

BuiltinResult SpaceLayout(Host::Impl& h)
{
    AcApDocument* doc = h.cur();
    if (!doc) {
        h.print("No drawing is open.\n");
        return BuiltinResult::kFailed;
    }
    AcDbDatabase* db = doc->database();
    std::string option;
    int rc = h.prompt("Enter layout option [Set/?] <Set>: ", option);
    if (rc != RTNORM && rc != RTNONE)
        return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    if (!option.empty() && option[0] == '_')
        option.erase(0, 1);
    const std::vector<LayoutEntry> layouts = Layouts(db);
    if (option == "?") {
        std::string list = "Layouts:";
        for (const LayoutEntry& l : layouts)
            list += " " + l.name;
        h.print(list + "\n");
        return BuiltinResult::kOk;
    }
    if (!option.empty() && strcasecmp(option.c_str(), "S") != 0 && strcasecmp(option.c_str(), "Set") != 0) {
        h.print("Invalid option keyword: Set or ?.\n");
        return BuiltinResult::kFailed;
    }
    const std::string current = CurrentLayoutName(db);
    std::string name;
    rc = h.prompt("Enter layout to make current <" + current + ">: ", name, false,
                  vt::win32::CommandPromptKind::String);
    if (rc != RTNORM && rc != RTNONE)
        return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    if (name.empty())
        name = current;
    if (IsModel(name))
        return SetSpace(h, true);
    for (const LayoutEntry& l : layouts) {
        if (strcasecmp(l.name.c_str(), name.c_str()) != 0)
            continue;
        if (l.block == db->paperSpaceId())
            return SetSpace(h, false);
        // Only the layout whose paper space is the drawing's active one can be current here.
        h.print("Layout \"" + l.name + "\" cannot be made current in this host: only Model and \"" +
                ActiveLayoutName(db) + "\" can.\n");
        return BuiltinResult::kFailed;
    }
    h.print("Layout \"" + name + "\" not found.\n");
    return BuiltinResult::kFailed;
}

} // namespace vt::host
