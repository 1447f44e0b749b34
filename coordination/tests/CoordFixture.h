// CoordFixture.h: test fixture of the coordination layer: a project database on a new file,
// the stand-ins of the neighbouring subsystems reset, catalogue trees built in memory, and
// helpers that make projects, worksheets and drawings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/QrvStandIns.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "testing/CadFixtures.h"
#include "testing/SourceTree.h"

namespace vt::testing {

// A catalogue node (an end node when it carries a property list).
inline CQrvMemNode* MemNode(const char* id, const char* name, bool end = false, const char* type = "")
{
    auto* n = new CQrvMemNode;
    n->id = id;
    n->name = name;
    n->hasPropList = end;
    n->type = type;
    return n;
}

// Appends a child node under the node's children section.
inline CQrvMemNode* MemKid(CQrvMemNode* parent, CQrvMemNode* child)
{
    CQrvMemCont* kids = parent->FindCont(QRVMEM_CHILDREN);
    if (!kids) {
        kids = new CQrvMemCont(QRVMEM_CHILDREN);
        parent->AddChild(kids);
    }
    kids->AddChild(child);
    return child;
}

// SYS > D1 (W1 "DOOR", W2 "WIN"), D2 (W3).
inline CQrvMemNode* SysTree()
{
    CQrvMemNode* root = MemNode("SYS", "System");
    CQrvMemNode* d1 = MemKid(root, MemNode("D1", "Openings"));
    MemKid(d1, MemNode("W1", "Doors", true, "DOOR"));
    MemKid(d1, MemNode("W2", "Windows", true, "WIN"));
    CQrvMemNode* d2 = MemKid(root, MemNode("D2", "Finishes"));
    MemKid(d2, MemNode("W3", "Paint", true, "PAINT"));
    return root;
}

class CoordFixture : public ProjDBaseFixture {
protected:
    void SetUp() override
    {
        ProjDBaseFixture::SetUp();
        QrvStandIn::Script().Reset();
        // The plug-in's resource module, which the data manager's own dialogs come from.
        std::string error;
        plugin = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(plugin, nullptr) << error;
        SetResourceModule(plugin);
        OpenNew();
    }
    void TearDown() override
    {
        drawings.clear(); // interfaces first: they leave their projects
        ProjMgrFree();
        EntMapFileFree();
        EXPECT_EQ(0, QrvStandIn::Script().liveWindows) << "windows left over";
        QrvStandIn::Script().Reset();
        SetResourceModule(nullptr);
        if (plugin)
            FreeResourceModule(plugin);
        ProjDBaseFixture::TearDown();
    }

    HINSTANCE plugin = nullptr;

    std::vector<std::string>& Log() { return QrvStandIn::Script().log; }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : QrvStandIn::Script().log) {
            if (l == line)
                return true;
        }
        return false;
    }

    // A kept project of that name and number (not registered on the portal).
    CQrvProject* MakeProject(const char* name = "Tower", const char* num = "T-1", const char* actvSys = "ARCH")
    {
        CQrvProjInfo info;
        info.ProjName = name;
        info.ProjNum = num;
        info.ActvSys = actvSys;
        CQrvProject* p = ProjMgrGet()->NewProject(&info, FALSE, TRUE);
        Log().clear(); // the template download
        return p;
    }

    // A worksheet made from a catalogue node of that id.
    CQrvSheet* MakeSheet(CQrvProject* p, const char* sheetID, const char* name)
    {
        CQrvMemNode* node = MemNode(sheetID, name, true);
        CQrvSheet* sheet = p->SheetFromNode(node);
        node->DeleteDocument();
        return sheet;
    }

    // The project's menu tree stored from SysTree() and loaded.
    CQrvMenuNode* MakeTree(CQrvProject* p)
    {
        CQrvMemNode* tree = SysTree();
        ProjDBaseGet()->MenuTreeStore(p->GetProjDBID(), p->GetProjDBID(), tree, 0);
        tree->DeleteDocument();
        return p->LoadMenuTree();
    }

    // A drawing with an interface attached to the project under a new drawing id.
    struct Drawing {
        RecordingDrawing* factory;
        std::unique_ptr<CQrvInterfaceX> iface;
    };
    CQrvInterfaceX* Attach(CQrvProject* p, const char* name, int on = 1)
    {
        auto* f = new RecordingDrawing(name);
        factories.emplace_back(f);
        auto iface = std::make_unique<CQrvInterfaceX>(f);
        iface->m_project = p;
        p->AddInterface(iface.get());
        ProjMgrGet()->DwgInit(iface.get());
        iface->m_on = on;
        f->states.clear();
        drawings.push_back(std::move(iface));
        return drawings.back().get();
    }
    RecordingDrawing* FactoryOf(CQrvInterfaceX* iface) { return static_cast<RecordingDrawing*>(iface->m_factory); }

    // Declared before the interfaces, so they go after them.
    std::vector<std::unique_ptr<RecordingDrawing>> factories;
    std::vector<std::unique_ptr<CQrvInterfaceX>> drawings;
};

} // namespace vt::testing
