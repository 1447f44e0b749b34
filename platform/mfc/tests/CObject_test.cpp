// CObject_test.cpp: run-time class checks across a small hierarchy, and dynamic creation.
#include "platform/mfc/CObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a small class tree and asks its objects at run time what they are. The declaring macros
// give a class its own run-time record, and the implementing ones link that record to its base,
// which is the chain IsKindOf climbs. A class without the macros answers with the record it
// inherits. The same records create objects by class and guard downcasts.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    // The initial value lets the creation test see that the constructor really ran.
    int radius = 7;
};
class CDisc : public CCircle { // declares nothing: it reports its nearest declared ancestor
};
class CLabel : public CObject {
    DECLARE_DYNAMIC(CLabel)
};
// Declares nothing and has no declared ancestor but CObject, so it counts as a CObject and nothing
// more.
class CPlain : public CObject {
};

// The second argument names the parent in the chain and has to match the real base class, or
// IsKindOf would follow the wrong path.
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_DYNAMIC(CLabel, CObject)

} // namespace

TEST(CObject, IsKindOfFollowsTheBaseChain)
{
    CShape shape;
    CCircle circle;
    CDisc disc;
    CLabel label;
    CPlain plain;
    struct Case {
        const char* id;
        const CObject* obj;
        const CRuntimeClass* cls;
        bool want;
    };
    const Case cases[] = {
        {"shape is shape", &shape, RUNTIME_CLASS(CShape), true},
        {"shape is object", &shape, RUNTIME_CLASS(CObject), true},
        {"shape is not circle", &shape, RUNTIME_CLASS(CCircle), false},
        {"circle is shape", &circle, RUNTIME_CLASS(CShape), true},
        {"circle is circle", &circle, RUNTIME_CLASS(CCircle), true},
        {"circle is not label", &circle, RUNTIME_CLASS(CLabel), false},
        {"undeclared subclass is circle", &disc, RUNTIME_CLASS(CCircle), true},
        {"label is not shape", &label, RUNTIME_CLASS(CShape), false},
        {"plain object is object", &plain, RUNTIME_CLASS(CObject), true},
        {"plain object is not shape", &plain, RUNTIME_CLASS(CShape), false},
        {"null class", &circle, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // IsKindOf returns a BOOL; comparing with FALSE turns it into a bool.
        EXPECT_EQ(c.obj->IsKindOf(c.cls) != FALSE, c.want);
    }
}

TEST(CObject, RuntimeClassNamesAndCreation)
{
    CDisc disc;
    // Asked through the base type, so the answer comes from the virtual function and not from the
    // static type.
    const CObject& asObject = disc;
    EXPECT_STREQ(asObject.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_pBaseClass, RUNTIME_CLASS(CShape));
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_nObjectSize, static_cast<int>(sizeof(CCircle)));

    // CreateObject hands over a new object that the caller must delete.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    CCircle* circle = DYNAMIC_DOWNCAST(CCircle, made.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 7);

    // Not DYNCREATE: no object, no crash.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    CLabel label;
    // A label is no circle, so the cast gives null instead of a wrong pointer.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, &label), nullptr);
}
