// AecKinds_test.cpp: the add-on's kinds as each edition answers them, in a host with the
// add-on. Built into the tests of both editions: the add-on edition (VT_EDITION_AEC) tells
// detail components, design objects and annotations and wraps them; the plain edition answers
// false to every add-on question and its factory never makes those wrappers.
#include <typeinfo>

#include "cad/CDesignEntity.h"
#include "cad/CDropString.h"
#include "cad/CRecipeRip.h"
#include "cad/EntityWrapperFactory.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/aec/AecBuilders.h"

namespace {

using namespace vt::aec;

#ifdef VT_EDITION_AEC
constexpr bool kAddOn = true;
#else
constexpr bool kAddOn = false;
#endif

class AecKindsTest : public AecDrawingHost {};

TEST_F(AecKindsTest, EachEditionTellsTheAddOnsKindsAndWrapsThem)
{
    std::string detail, door, note, taggedDoor, label;
    {
        AcDbDatabase* db = curDb();
        DocLock lock(db);
        DetailComponentSpec spec;
        spec.id = ComponentId{"{DB-1}", "C-1", "R-1", 1, 1};
        spec.key1 = "K1";
        spec.key2 = "K2";
        detail = DrawingBuilder::Handle(MakeDetailComponent(db, spec));
        AcDbObjectId style = MakeStyle(db, "Door-A", "08 14 16", "Flush wood door");
        door = DrawingBuilder::Handle(MakeDesignObject(db, AecDbOpening::desc(), "Door", style, {{"Height", kReal, "84"}}));
        AcDbObjectId tagged = MakeDesignObject(db, AecDbDesignObject::desc(), "Window", style);
        taggedDoor = DrawingBuilder::Handle(tagged);
        note = DrawingBuilder::Handle(MakeAnnotation(db, "SEE DETAIL 4", AcGePoint3d(0, 0, 0)));
    }
    DrawingBuilder b(curDb());
    label = DrawingBuilder::Handle(b.Label("K-1", "note"));
    {
        AcDbObjectId id;
        ArxDbgUtils::handleTextToObjectId(curDb(), taggedDoor.c_str(), id, false);
        b.SetTags(id, {{1, "K-9"}, {2, "tagged"}});
    }
    struct Case {
        const char* name;
        const std::string* handle;
        bool detail, design, annotation;
        const std::type_info* aecWrapper;   // in the add-on edition
        const std::type_info* plainWrapper; // in the plain edition (null: none)
    } cases[] = {
        {"detail component", &detail, true, false, false, &typeid(CRecipeRipFromHandleStr), nullptr},
        {"door", &door, false, true, false, &typeid(CDesignEntityFromHandleStr), nullptr},
        {"annotation", &note, false, false, true, &typeid(CAnnotation), nullptr},
        {"design object with keynote tags", &taggedDoor, false, true, false, &typeid(CDesignEntityFromHandleStr),
         &typeid(CDropStringFromHandleStr)},
        {"keynote label", &label, false, false, false, &typeid(CDropStringFromHandleStr),
         &typeid(CDropStringFromHandleStr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* h = c.handle->c_str();
        EXPECT_EQ(IsDetailComponent(curDb(), h), kAddOn && c.detail);
        EXPECT_EQ(IsDesignObject(curDb(), h), kAddOn && c.design);
        EXPECT_EQ(IsAnnotation(curDb(), h), kAddOn && c.annotation);
        std::unique_ptr<CCadEntity> w(EntityWrapperFactory(h, curDb(), true));
        const std::type_info* expected = kAddOn ? c.aecWrapper : c.plainWrapper;
        if (!expected) {
            EXPECT_EQ(w, nullptr);
        } else {
            ASSERT_NE(w, nullptr);
            const CCadEntity& made = *w;
            EXPECT_EQ(typeid(made), *expected);
        }
    }
    // The design-object steps of the plain edition answer nothing even for a design object.
    CDesignEntityFromHandleStr design(curDb(), door.c_str());
    CString map("unchanged");
    EXPECT_EQ(design.GetMapId(map) != FALSE, kAddOn);
    design.LoadProperties();
    EXPECT_EQ(design.Properties().empty(), !kAddOn);
}

} // namespace
