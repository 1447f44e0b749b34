// SpaceCommands_test.cpp: a drawing saved with its layout current opens in the layout's paper
// space; TILEMODE, MODEL and LAYOUT Set go to model space and back, CTAB names where the user
// is, and the space left current is saved with the drawing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/host/tests/HostFixture.h"

namespace {

class SpaceCommands : public HostFixture {
protected:
    // A drawing of two lines in model space and one in paper space, saved with its layout
    // current (TILEMODE 0).
    std::string SheetDrawing()
    {
        const std::string path = tmp.file("sheet.dwg");
        AcDbDatabase db(true, false);
        for (const auto& [space, lines] : {std::pair{db.modelSpaceId(), 2}, std::pair{db.paperSpaceId(), 1}}) {
            AcDbBlockTableRecord* block = nullptr;
            EXPECT_EQ(acdbOpenObject(block, space, AcDb::kForWrite), Acad::eOk);
            if (!block)
                continue;
            for (int i = 0; i < lines; ++i) {
                AcDbObjectId id;
                auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 5, 0));
                EXPECT_EQ(block->appendAcDbEntity(id, line), Acad::eOk);
                line->close();
            }
            block->close();
        }
        db.setTilemode(false);
        EXPECT_EQ(db.saveAs(path.c_str()), Acad::eOk);
        return path;
    }
    std::string Var(const char* name)
    {
        resbuf rb{};
        if (acedGetVar(name, &rb) != RTNORM)
            return "(error)";
        if (rb.restype == RTSTR) {
            std::string text = rb.resval.rstring;
            std::free(rb.resval.rstring);
            return text;
        }
        return std::to_string(rb.resval.rint);
    }
    size_t Entities() { return vt::host::CurrentSpaceEntities(acDocManager->curDocument()).size(); }
};

TEST_F(SpaceCommands, TheCommandsGoBetweenModelSpaceAndTheLayout)
{
    const std::string path = SheetDrawing();
    ASSERT_EQ(run("OPEN " + path + "\n").find("Cannot"), std::string::npos);
    EXPECT_EQ(Var("TILEMODE"), "0");
    EXPECT_EQ(Var("CTAB"), "Layout1");
    EXPECT_EQ(Entities(), 1u) << "the sheet's line";
    EXPECT_EQ(Var("DBMOD"), "0");

    struct Case {
        const char* input;
        const char* said;
        bool model; // afterwards
    } cases[] = {
        {"MODEL\n", "Model space is current.", true},
        {"LAYOUT\nS\nLayout1\n", "Layout \"Layout1\" is current (paper space).", false},
        {"TILEMODE\n1\n", "Model space is current.", true},
        {"TILEMODE\n0\n", "Layout \"Layout1\" is current", false},
        {"LAYOUT\n\nmodel\n", "Model space is current.", true},
        {"LAYOUT\n_Set\n\n", "Model space is current.", true}, // the default: where the user is
        {"TILEMODE\n2\n0\n", "Requires 0 (the layout) or 1 (model space).", false},
        {"LAYOUT\nS\nSheet-9\n", "Layout \"Sheet-9\" not found.", false},
        {"LAYOUT\n?\n", "Layouts: Layout1 Model", false},
        {"TILEMODE\n\n", "Enter new value for TILEMODE <0>: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string said = run(c.input);
        EXPECT_EQ(said.find("Unknown command"), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(Var("TILEMODE"), c.model ? "1" : "0");
        EXPECT_EQ(Var("CTAB"), c.model ? "Model" : "Layout1");
        EXPECT_EQ(Entities(), c.model ? 2u : 1u);
    }
    EXPECT_EQ(Var("DBMOD"), "1") << "the space current is saved with the drawing";

    // Left in model space, saved and opened again: model space.
    run("MODEL\nQSAVE\nCLOSE\n");
    ASSERT_EQ(run("OPEN " + path + "\n").find("Cannot"), std::string::npos);
    EXPECT_EQ(Var("TILEMODE"), "1");
    EXPECT_EQ(Entities(), 2u);
}

} // namespace
