// CQrvMem_test.cpp: the catalogue model: registering and resolving ids, containers and
// their look-ups, manufacturers, product values, list export, display lists and freeing a
// whole document from any node.
#include "portal/CQrvMem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "datastore/CQrvList.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"

namespace {

// Builds small catalogue trees by hand and checks what the model makes of them. Add makes a node
// unless it is given one, sets its id and hangs it under a parent; sections are containers made
// with a kind such as QRVMEM_UOM. Ids and reference strings are filled in first, then Link turns
// them into pointers that the checks read. Trees with a root on the heap end with DeleteDocument,
// after which none of their nodes may be touched.
template <class T>
T* Add(CQrvMemCont* parent, const char* id, T* node = nullptr)
{
    if (!node)
        node = new T;
    node->id = id;
    parent->AddChild(node);
    return node;
}

// One document mixes good references with ones that name a missing id or a node of the wrong kind.
// After a single Link the good ones must point at their nodes and the bad ones must be null.
TEST(CQrvMem, RegisterAndResolve)
{
    auto* root = new CQrvMemRoot;
    auto* history = new CQrvMemCont(QRVMEM_HISTORY);
    root->AddChild(history);
    auto* h1 = Add<CQrvMemHistory>(history, "H1");
    auto* lists = new CQrvMemCont(QRVMEM_LISTS);
    root->AddChild(lists);
    Add<CQrvMemList>(lists, "L1");
    auto* later = Add<CQrvMemList>(lists, "L1"); // the same id again: the later one wins
    auto* units = new CQrvMemCont(QRVMEM_UOM);
    root->AddChild(units);
    auto* inch = Add<CQrvMemUom>(units, "IN");
    auto* mm = Add<CQrvMemUom>(units, "MM");
    inch->preferredConversion = "MM";
    auto* conv = Add<CQrvMemUomConv>(inch, "");
    conv->toUnitREF = "MM";
    auto* badConv = Add<CQrvMemUomConv>(inch, "");
    badConv->toUnitREF = "L1"; // a list, not a unit

    auto* system = Add<CQrvMemSystem>(root, "SYS");
    auto* node = Add<CQrvMemNode>(system, "SN1");
    node->ref = "H1";
    auto* props = new CQrvMemCont(QRVMEM_PROPLIST);
    node->AddChild(props);
    auto* defn = Add<CQrvMemPropDefn>(props, "PD1");
    defn->listREF = "L1";
    defn->uomREF = "IN";
    defn->ref = "L1"; // history naming a list: stays null
    auto* refs = new CQrvMemCont(QRVMEM_PROPREF);
    defn->AddChild(refs);
    auto* pref = Add<CQrvMemPropRef>(refs, "");
    pref->pdREF = "PD1";
    pref->snREF = "PD1"; // a definition, not a node
    auto* wrong = Add<CQrvMemPropDefn>(props, "PD2");
    // H1 exists but is a history, so a look-up by id that ignored the node's kind would wrongly
    // fill list.
    wrong->listREF = "H1";
    wrong->uomREF = "nothing";

    auto* mapping = new CQrvMemCont(QRVMEM_DATAMAPPING);
    root->AddChild(mapping);
    auto* nmap = Add<CQrvMemNmap>(mapping, "");
    nmap->targetXpath = "SN1";
    nmap->ref = "H1"; // a data map resolves no history

    auto* projects = new CQrvMemCont(QRVMEM_PROJECT);
    root->AddChild(projects);
    auto* tpl = Add<CQrvMemProj>(projects, "");
    // This makes the project a template, which is entered in the index under its projID, T1; its
    // own id is empty.
    tpl->notTemplate = FALSE;
    tpl->projID = "T1";
    // Neither PX, the id, nor P1, the projID, may reach the index, because this project is not
    // marked as a template. The instance and value below it stay out too.
    auto* real = Add<CQrvMemProj>(projects, "PX");
    real->projID = "P1";
    real->projTypeREF = "T1";
    auto* other = Add<CQrvMemProj>(projects, "");
    other->projID = "P2";
    other->projTypeREF = "P1"; // not a template: never in the index
    auto* inst = Add<CQrvMemInst>(real, "I1");
    Add<CQrvMemPVal>(inst, "V1");

    root->Link();

    // A null want means that the id must not be found. The empty id is in the table because
    // several nodes above carry one, and none of them may be entered under it.
    struct Case {
        const char* id;
        CQrvMem* want;
    } index[] = {
        {"H1", h1}, {"L1", later}, {"IN", inch}, {"MM", mm}, {"SYS", system}, {"SN1", node}, {"PD1", defn},
        {"T1", tpl}, {"P1", nullptr}, {"PX", nullptr}, {"P2", nullptr}, {"I1", nullptr}, {"V1", nullptr},
        {"", nullptr},
    };
    for (const Case& c : index) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(root->IndexGet(c.id), c.want);
    }
    EXPECT_EQ(node->history, h1);
    EXPECT_EQ(defn->history, nullptr);
    EXPECT_EQ(defn->list, later);
    EXPECT_EQ(defn->uom, inch);
    EXPECT_EQ(wrong->list, nullptr);
    EXPECT_EQ(wrong->uom, nullptr);
    EXPECT_EQ(inch->preferred, mm);
    EXPECT_EQ(conv->toUnit, mm);
    EXPECT_EQ(badConv->toUnit, nullptr);
    EXPECT_EQ(pref->propDefn, defn);
    EXPECT_EQ(pref->node, nullptr);
    EXPECT_EQ(nmap->target, node);
    EXPECT_EQ(nmap->history, nullptr);
    EXPECT_EQ(real->templateProj, tpl);
    EXPECT_EQ(other->templateProj, nullptr);
    // The look-up goes from a definition's id to its resolved list. PD1 gives the later L1; PD2
    // has no resolved list, L1 is not a definition and the last id is unknown, so these three give
    // null.
    EXPECT_EQ(root->GetPropDefnList("PD1"), later);
    EXPECT_EQ(root->GetPropDefnList("PD2"), nullptr);
    EXPECT_EQ(root->GetPropDefnList("L1"), nullptr);
    EXPECT_EQ(root->GetPropDefnList("none"), nullptr);
    EXPECT_EQ(pref->GetRoot(), root);
    // The metadata container comes with the project, not from this test, and must be joined to the
    // tree for GetRoot to climb from it.
    EXPECT_EQ(tpl->metadata->GetRoot(), root);

    inst->DeleteDocument(); // from deep inside: frees everything
}

TEST(CQrvMem, ContainersAndLookups)
{
    CQrvMemRoot root;
    auto* mfgs = new CQrvMemCont(QRVMEM_MFG);
    root.AddChild(new CQrvMemCont(QRVMEM_GRAPHIC));
    root.AddChild(mfgs);
    root.AddChild(new CQrvMemCont(QRVMEM_MFG)); // only the first section is searched
    auto* acme = Add<CQrvMemMfg>(mfgs, "M1");
    acme->name = "Acme";
    // Two manufacturers share a name, and FindMfg must return the first one added.
    auto* acme2 = Add<CQrvMemMfg>(mfgs, "M2");
    acme2->name = "Acme";
    // Index 2 is the second manufacturer section. Late sits there so that a search going past the
    // first section would find it.
    auto* late = Add<CQrvMemMfg>(static_cast<CQrvMemCont*>(root.GetChild(2)), "M3");
    late->name = "Late";
    EXPECT_EQ(root.FindCont(QRVMEM_MFG), mfgs);
    EXPECT_EQ(root.FindCont(QRVMEM_UOM), nullptr);
    EXPECT_EQ(root.FindMfg("Acme"), acme);
    EXPECT_EQ(root.FindMfg("acme"), nullptr);
    EXPECT_EQ(root.FindMfg("Late"), nullptr);
    EXPECT_EQ(root.FindMfg(nullptr), nullptr);
    // With three children the valid indexes are 0 to 2; one past the end and a negative index both
    // give null.
    EXPECT_EQ(root.GetChild(3), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    EXPECT_EQ(root.GetChildCount(), 3);
    CQrvMemContact* contact = acme->GetContact();
    ASSERT_NE(contact, nullptr);
    // Asking twice must give the same contact, not a new one for each call.
    EXPECT_EQ(acme->GetContact(), contact);
    EXPECT_EQ(contact->GetRoot(), &root);

    CQrvMemRoot empty;
    EXPECT_EQ(empty.FindMfg("Acme"), nullptr);
    CQrvMemNode loose;
    EXPECT_EQ(loose.GetRoot(), nullptr);
    loose.id = "X";
    loose.RegisterId(); // no root: nothing to enter, no crash
    EXPECT_TRUE(loose.ResolveRefs());
}

// A product group with a product; the group has a shared section when shared is set.
struct Products {
    // Builds root, product data, group G1, a product section and product P1. The shared section
    // hangs beside the product section under the same group, so a product reaches it through its
    // group.
    explicit Products(bool shared)
    {
        auto* data = new CQrvMemCont(QRVMEM_PMDATA);
        root.AddChild(data);
        group = Add<CQrvMemPmGroup>(data, "G1");
        auto* products = new CQrvMemCont(QRVMEM_PRODUCT);
        group->AddChild(products);
        product = Add<CQrvMemPmNode>(products, "P1");
        Value(product, "width", "36");
        Value(product, "finish", "Oak");
        product->AddChild(new CQrvMemImage); // not a value
        if (shared) {
            auto* sharedValues = new CQrvMemCont(QRVMEM_SHARED);
            group->AddChild(sharedValues);
            Value(sharedValues, "finish", "Maple");
            Value(sharedValues, "maker", "Acme");
        }
    }
    // Static, so that tests can hang a value on any container without building the whole fixture.
    static CQrvMemPropVal* Value(CQrvMemCont* parent, const char* desc, const char* value)
    {
        auto* v = Add<CQrvMemPropVal>(parent, "");
        v->desc = desc;
        v->dispValue = value;
        return v;
    }
    CQrvMemRoot root;
    CQrvMemPmGroup* group = nullptr;
    CQrvMemPmNode* product = nullptr;
};

// Writes the map as "key=value " for each entry, with a trailing space. The expected strings need
// entries in key order: finish comes before width although width was added first. The cast from
// void* is right only while the map holds CQrvMemPropVal pointers.
std::string Values(const CMapStringToPtr& map)
{
    std::string out;
    POSITION pos = map.GetStartPosition();
    // GetNextAssoc moves pos on and sets it to null after the last entry, which ends the loop.
    while (pos) {
        CString key;
        void* v = nullptr;
        map.GetNextAssoc(pos, key, v);
        out += key.str() + "=" + static_cast<CQrvMemPropVal*>(v)->dispValue.str() + " ";
    }
    return out;
}

TEST(CQrvMem, GetPropVals)
{
    {
        Products p(false);
        CMapStringToPtr map;
        EXPECT_EQ(p.product->GetPropVals(map), 2);
        EXPECT_EQ(Values(map), "finish=Oak width=36 ");
    }
    {
        Products p(true);
        CMapStringToPtr map;
        // The result counts values visited, not map entries: two of the product's own plus two
        // shared make 4, while finish occurs in both and leaves three keys.
        EXPECT_EQ(p.product->GetPropVals(map), 4);
        EXPECT_EQ(Values(map), "finish=Maple maker=Acme width=36 ") << "a shared value replaces the product's";
    }
    CQrvMemPmNode loose;
    Products::Value(&loose, "a", "1");
    CMapStringToPtr map;
    EXPECT_EQ(loose.GetPropVals(map), 1) << "a product outside a group gives its own values";
}

TEST(CQrvMem, ExportToAndDisplayList)
{
    CQrvMemList list;
    list.desc = "D";
    list.title = "T";
    CQrvList target;
    // This entry is there to show that an export empties the target first, even when the list has
    // no items.
    target.ItemAdd("old", "old");
    EXPECT_EQ(list.ExportTo(target), 0);
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_STREQ(target.Desc, "D");
    EXPECT_STREQ(target.Title, "T");

    auto* item = new CQrvMemListItem;
    item->l = "Oak";
    item->v = "OAK";
    item->img = "oak.jpg";
    list.AddChild(item);
    list.AddChild(new CQrvMemImage); // visited, not exported
    // The result counts children visited, so the item and the image give 2 while the target
    // receives one entry.
    EXPECT_EQ(list.ExportTo(target), 2);
    ASSERT_EQ(target.GetCount(), 1);
    EXPECT_STREQ(target.GetAt(0)->Label, "Oak");
    EXPECT_STREQ(target.GetAt(0)->Image, "oak.jpg");

    CQrvMemPropDefn defn;
    EXPECT_FALSE(defn.HasDisplayList());
    defn.AddDisplay("QSYS");
    EXPECT_TRUE(defn.HasDisplayList());
    EXPECT_TRUE(defn.IsInDisplayList("QSYS"));
    // The match is case-sensitive, so the lower-case form of an added name is not found.
    EXPECT_FALSE(defn.IsInDisplayList("qsys"));
    EXPECT_FALSE(defn.IsInDisplayList(nullptr));
}

// Nodes that count themselves, so that a test sees that every one was freed.
int g_live = 0;
// Wraps a node type and passes the constructor arguments on, so it fits both plain nodes and
// containers that take a kind. The override on the destructor compiles only if T's destructor is
// virtual, which is also what makes deleting through a base pointer reach the count.
template <class T>
struct Counted : T {
    template <class... A>
    explicit Counted(A&&... a) : T(std::forward<A>(a)...)
    {
        ++g_live;
    }
    ~Counted() override { --g_live; }
};

TEST(CQrvMem, DeleteDocumentFromALeafFreesEverything)
{
    struct Case {
        const char* id;
        int pick; // which node to delete from
    } cases[] = {{"leaf value", 0}, {"user in metadata", 1}, {"contact", 2}, {"root", 3}};
    // Deleting destroys the whole tree, so each case builds its own and starts the count again
    // from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_live = 0;
        auto* root = new Counted<CQrvMemRoot>;
        auto* mfgs = new Counted<CQrvMemCont>(QRVMEM_MFG);
        root->AddChild(mfgs);
        auto* mfg = Add<Counted<CQrvMemMfg>>(mfgs, "M");
        auto* data = new Counted<CQrvMemCont>(QRVMEM_PMDATA);
        mfg->AddChild(data);
        auto* group = Add<Counted<CQrvMemPmGroup>>(data, "G");
        auto* products = new Counted<CQrvMemCont>(QRVMEM_PRODUCT);
        group->AddChild(products);
        auto* product = Add<Counted<CQrvMemPmNode>>(products, "P");
        // This value is a plain node made by the fixture's helper, so it is not part of the count.
        auto* value = Products::Value(product, "w", "1");
        auto* projects = new Counted<CQrvMemCont>(QRVMEM_PROJECT);
        root->AddChild(projects);
        auto* proj = Add<Counted<CQrvMemProj>>(projects, "");
        auto* user = Add<Counted<CQrvMemUser>>(proj->metadata, "");
        // The order must match pick in the table above: 0 is the value, 1 the user, 2 the contact
        // and 3 the root.
        CQrvMem* nodes[] = {value, user, mfg->GetContact(), root};
        root->Link();
        // Ten wrapped nodes: the root, three sections under the root or manufacturer, the
        // manufacturer, the group, its product section, the product, the project and the user. The
        // check proves the count works before the deletion is judged by it.
        ASSERT_EQ(g_live, 10);
        nodes[c.pick]->DeleteDocument();
        EXPECT_EQ(g_live, 0) << "nodes left alive";
    }
}

} // namespace
