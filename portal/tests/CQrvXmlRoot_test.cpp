// CQrvXmlRoot_test.cpp: reading portal replies into linked catalogue documents: failed
// replies, skipped and misplaced names, the readers' decoders, and the links afterwards.
#include "portal/CQrvXmlRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvXmlProj.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"

namespace {

// Reads one fixture by bare file name, resolved under the tests' data folder of the source tree.
// It comes back as a std::string, so a caller that needs the pointer from c_str() must keep the
// string alive for as long as the parser reads it.
std::string Data(const char* name)
{
    return vt::testing::ReadFileBytes(vt::testing::SourceFile(std::string("portal/tests/data/") + name));
}

// The document returned by QrvParseReply belongs to the caller and is freed with delete on its
// root. unique_ptr doesn't call its deleter for null, so a Doc can also wrap the result of a
// failed parse.
struct DocDeleter {
    void operator()(CQrvMemRoot* root) const { delete root; }
};
using Doc = std::unique_ptr<CQrvMemRoot, DocDeleter>;

// Only EXPECT checks are used here, because gtest's ASSERT macros need a function returning void.
// A failure therefore doesn't stop the calling test: the result can be null, and each caller must
// ASSERT_TRUE it before following any pointer.
Doc Parse(const char* file)
{
    CString error;
    const std::string text = Data(file);
    EXPECT_FALSE(text.empty()) << file;
    Doc doc(QrvParseReply(text.c_str(), error));
    EXPECT_TRUE(doc) << file << ": " << error.GetString();
    return doc;
}

// Gives null both for a null container and for a child of another type, so a FindCont result can
// be passed straight in. The pointer is borrowed from the document and dies with it. The index
// isn't checked here, which is why most callers assert the child count first.
template <class T>
T* At(CQrvMemCont* cont, int i)
{
    return cont ? dynamic_cast<T*>(cont->GetChild(i)) : nullptr;
}

TEST(QrvParseReply, FailedRepliesGiveNoDocumentAndTheirError)
{
    struct Case {
        const char* file;
        const char* error; // exact, or the prefix when prefix is set
        bool prefix;
    } cases[] = {
        {"query_failure.xml", "No such node SN-99", false},
        {"root_nmap.xml", "Unexpected root property \"nmap\"", false},
        {"root_unknown.xml", "Unexpected root property \"catalogue\"", false},
        {"malformed.xml", "Can't load text \"<pmcatalog>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CString error;
        // The temporary from Data lives until the end of this full expression, so the text stays
        // valid during the parse. The result is held as a raw pointer to compare it with null;
        // deleting it afterwards does nothing for null and frees a document that came back
        // unexpectedly.
        CQrvMemRoot* doc = QrvParseReply(Data(c.file).c_str(), error);
        EXPECT_EQ(doc, nullptr);
        delete doc;
        // rfind with position 0 can match only at the very start, so it returns 0 for a true
        // prefix and npos otherwise. A prefix is enough here because the load error goes on to
        // quote the reply's text.
        if (c.prefix)
            EXPECT_EQ(std::string(error.GetString()).rfind(c.error, 0), 0u) << error.GetString();
        else
            EXPECT_STREQ(error.GetString(), c.error);
    }
}

// A reply is read as it arrives: a fault found after whole sections were taken into the model
// still gives no document, and its error.
TEST(QrvParseReply, AReplyThatBreaksAfterItsSectionsGivesNoDocument)
{
    // Left open on purpose: pmcatalog isn't closed yet, so each tail decides how the reply ends.
    // The history entry H-1 is what the last check looks up to show that these sections really are
    // read.
    const std::string good = "<pmcatalog activeSystem=\"ARCH\"><pmbreakdown><system sysID=\"ARCH\" desc=\"A\">"
                             "<root snID=\"R\" name=\"Root\"/></system></pmbreakdown><changeHistory>"
                             "<history cvID=\"H-1\" serial=\"1\"/></changeHistory>";
    // Three ways to break late: a function element closed by the wrong tag, text after the root
    // element has ended, and input that stops with two elements still open.
    const std::string tails[] = {"<globalList><function functionID=\"F\"></pmcatalog>", "</pmcatalog>trailing",
                                 "<unitofmeasure>"};
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        const std::string xml = good + tail;
        CString error;
        CQrvMemRoot* doc = QrvParseReply(xml.c_str(), error);
        EXPECT_EQ(doc, nullptr);
        delete doc;
        // The error quotes the entire reply, not just the part around the fault, so it grows with
        // the input.
        EXPECT_EQ(error.str(), "Can't load text \"" + xml + "\"");
    }
    CString error;
    // Control case: the same opening text with a proper end tag parses, so the failures above come
    // from the tails alone.
    Doc whole(QrvParseReply((good + "</pmcatalog>").c_str(), error));
    ASSERT_TRUE(whole) << error.GetString();
    EXPECT_NE(whole->IndexGet("H-1"), nullptr);
}

TEST(QrvParseReply, CatalogueSkipsUnknownAndMisplacedNamesAndReadsTheRest)
{
    Doc doc = Parse("catalogue_mix.xml");
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->activeSystem, "ARCH");
    EXPECT_STREQ(doc->formatVersion, "3");
    // The unknown section and the system outside any breakdown left nothing behind.
    EXPECT_EQ(doc->IndexGet("LOST"), nullptr);
    EXPECT_EQ(doc->IndexGet("MISPLACED"), nullptr);

    CQrvMemCont* breakdown = doc->FindCont(QRVMEM_PMBREAKDOWN);
    ASSERT_NE(breakdown, nullptr);
    ASSERT_EQ(breakdown->GetChildCount(), 1);
    auto* system = At<CQrvMemSystem>(breakdown, 0);
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->desc, "Architecture");
    ASSERT_NE(system->history, nullptr);
    EXPECT_EQ(system->history->serial, 7);

    // IndexGet hands back a base pointer whatever kind of object owns the id. The dynamic_cast
    // gives null for a missing id as well as for an id held by another type, so a single assertion
    // covers both.
    auto* n1 = dynamic_cast<CQrvMemNode*>(doc->IndexGet("N1"));
    ASSERT_NE(n1, nullptr);
    EXPECT_FALSE(n1->active);
    EXPECT_TRUE(n1->hasPropList);
    // Children: two propList sections only; the node and definition outside their sections
    // and the "children" attribute were skipped.
    ASSERT_EQ(n1->GetChildCount(), 2);
    EXPECT_EQ(doc->IndexGet("NESTED-WITHOUT-CHILDREN"), nullptr);
    EXPECT_EQ(doc->IndexGet("STRAY"), nullptr);

    struct Order {
        const char* id;
        int order;
    } orders[] = {{"P1", 0}, {"P2", 10}, {"P3", 20}, {"P4", 0}};
    // The assertion inside the loop leaves the whole test on failure. That is what lets the later
    // code use P1 and P2 without checking them for null again.
    for (const Order& o : orders) {
        SCOPED_TRACE(o.id);
        auto* d = dynamic_cast<CQrvMemPropDefn*>(doc->IndexGet(o.id));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->order, o.order);
    }

    auto* p1 = dynamic_cast<CQrvMemPropDefn*>(doc->IndexGet("P1"));
    EXPECT_EQ(p1->maxLen, 12);
    EXPECT_STREQ(p1->help, "Door leaf width");
    ASSERT_EQ(p1->displayList.GetSize(), 2);
    EXPECT_STREQ(p1->displayList[0], "A");
    EXPECT_STREQ(p1->displayList[1], "B");
    EXPECT_FALSE(p1->displayInclude);
    ASSERT_NE(p1->list, nullptr);
    EXPECT_STREQ(p1->list->title, "Widths");
    EXPECT_EQ(p1->list->GetChildCount(), 2);
    ASSERT_NE(p1->uom, nullptr);
    ASSERT_NE(p1->uom->preferred, nullptr);
    EXPECT_STREQ(p1->uom->preferred->label, "mm");
    // Only the pref inside its propref section was read, and it resolved both ways.
    CQrvMemCont* refs = p1->FindCont(QRVMEM_PROPREF);
    ASSERT_NE(refs, nullptr);
    ASSERT_EQ(refs->GetChildCount(), 1);
    auto* pref = At<CQrvMemPropRef>(refs, 0);
    EXPECT_STREQ(pref->desc, "ok");
    // Addresses are compared, not ids: the reference must lead to the very object held in the
    // index, and a copy with equal fields would fail.
    EXPECT_EQ(pref->propDefn, doc->IndexGet("P2"));
    EXPECT_EQ(static_cast<CQrvMem*>(pref->node), doc->IndexGet("N2"));
    // An integer attribute arriving as an element is skipped.
    EXPECT_EQ(dynamic_cast<CQrvMemPropDefn*>(doc->IndexGet("P2"))->maxLen, 0);

    // "SnID" is not "snID"; pType is read as the node itself.
    EXPECT_EQ(doc->IndexGet("UPPER"), nullptr);
    auto* n2 = dynamic_cast<CQrvMemNode*>(doc->IndexGet("N2"));
    ASSERT_NE(n2, nullptr);
    EXPECT_STREQ(n2->title, "from pType");
}

TEST(QrvParseReply, ProjectsTemplatesInstancesAndValues)
{
    Doc doc = Parse("projects.xml");
    ASSERT_TRUE(doc);
    CQrvMemCont* projects = doc->FindCont(QRVMEM_PROJECT);
    ASSERT_NE(projects, nullptr);
    ASSERT_EQ(projects->GetChildCount(), 3);
    auto* t1 = At<CQrvMemProj>(projects, 0);
    auto* t2 = At<CQrvMemProj>(projects, 1);
    auto* p1 = At<CQrvMemProj>(projects, 2);
    // The flag is inverted: false marks a template. T1 is therefore the template here, and the
    // third project must link to that same object.
    EXPECT_FALSE(t1->notTemplate);
    EXPECT_TRUE(t2->notTemplate);
    EXPECT_EQ(p1->templateProj, t1);
    EXPECT_STREQ(p1->projectNumber, "100");
    EXPECT_STREQ(p1->change_user, "bob");
    EXPECT_STREQ(p1->metadata->client, "ACME");
    EXPECT_STREQ(p1->metadata->city, "Oslo");
    auto* user = At<CQrvMemUser>(p1->metadata, 0);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->name, "Ann");
    EXPECT_STREQ(user->privilege, "admin");

    ASSERT_EQ(p1->GetChildCount(), 4);
    // Instances carry the same three deletion values, 0, 1 and 2, that the QrvDeletedParse test
    // below expects.
    struct Case {
        const char* id;
        int deleted;
    } cases[] = {{"I1", 1}, {"I2", 2}, {"I3", 0}, {"I4", 0}};
    // Checking the id at each index also pins the order of the children, which must be I1 to I4.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].id);
        auto* inst = At<CQrvMemInst>(p1, i);
        ASSERT_NE(inst, nullptr);
        EXPECT_STREQ(inst->instID, cases[i].id);
        EXPECT_EQ(inst->deleted, cases[i].deleted);
    }
    auto* i1 = At<CQrvMemInst>(p1, 0);
    EXPECT_EQ(i1->sequence, 3);
    EXPECT_STREQ(i1->extClass, "DOORS");
    ASSERT_EQ(i1->GetChildCount(), 2);
    auto* v0 = At<CQrvMemPVal>(i1, 0);
    auto* v1 = At<CQrvMemPVal>(i1, 1);
    EXPECT_TRUE(v0->issue);
    EXPECT_STREQ(v0->value, "plain");
    EXPECT_FALSE(v1->issue); // no issue attribute: no issue
    EXPECT_STREQ(v1->value, "a<b>c"); // text and CDATA pieces joined
}

TEST(QrvParseReply, TemplateTypeIgnoresCaseButNotExtraCharacters)
{
    // The whole word has to match, with only case ignored: a trailing x or a leading space makes
    // the project an ordinary one, so the value is neither cut to a prefix nor trimmed.
    struct Case {
        const char* type;
        BOOL notTemplate;
    } cases[] = {{"TEMPLATE", FALSE}, {"Template", FALSE}, {"tEmPlAtE", FALSE},
                 {"TEMPLATEx", TRUE}, {" TEMPLATE", TRUE},  {"PROJECT", TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string xml = std::string("<aecdatamodel><project><proj projID=\"X\" type=\"") + c.type +
                          "\"/></project></aecdatamodel>";
        CString error;
        Doc doc(QrvParseReply(xml.c_str(), error));
        ASSERT_TRUE(doc);
        EXPECT_EQ(At<CQrvMemProj>(doc->FindCont(QRVMEM_PROJECT), 0)->notTemplate, c.notTemplate);
    }
}

TEST(QrvParseReply, DiscoveryTakesSystemsPrivilegesAndTheUserNameAttributeOnly)
{
    Doc doc = Parse("discovery.xml");
    ASSERT_TRUE(doc);
    // The root is itself a container, so At works on it directly; the discovery object is its
    // first child.
    auto* discovery = At<CQrvMemDiscovery>(doc.get(), 0);
    ASSERT_NE(discovery, nullptr);
    // The attribute came first, then an element of the same name: an empty text.
    EXPECT_STREQ(discovery->username, "");
    CQrvMemCont* privileges = discovery->FindCont(QRVMEM_PRIVILEGES);
    ASSERT_NE(privileges, nullptr);
    ASSERT_EQ(privileges->GetChildCount(), 1); // billing skipped, the stray priv too
    EXPECT_STREQ(At<CQrvMemPriv>(privileges, 0)->name, "admin");
    CQrvMemCont* systems = discovery->FindCont(QRVMEM_SYS);
    ASSERT_NE(systems, nullptr);
    ASSERT_EQ(systems->GetChildCount(), 2);
    auto* arch = At<CQrvMemSys>(systems, 0);
    EXPECT_STREQ(arch->sysID, "ARCH");
    EXPECT_STREQ(arch->appURI, "/app/ARCH");
    EXPECT_STREQ(arch->portalURI, "http://h/portal/ARCH/");
}

TEST(QrvParseReply, ManufacturerProductsSharedValuesAndMappings)
{
    Doc doc = Parse("manufacturer.xml");
    ASSERT_TRUE(doc);
    CQrvMemMfg* mfg = doc->FindMfg("Doorworks");
    ASSERT_NE(mfg, nullptr);
    EXPECT_EQ(mfg->firmSize, 40);
    ASSERT_NE(mfg->contact, nullptr);
    EXPECT_STREQ(mfg->contact->city, "Bergen");
    // The key outside mfgKey was skipped.
    ASSERT_EQ(mfg->GetChildCount(), 3);
    EXPECT_EQ(mfg->FindCont(QRVMEM_MFGKEY)->GetChildCount(), 1);
    EXPECT_EQ(doc->IndexGet("STRAY"), nullptr);

    auto* product = dynamic_cast<CQrvMemPmNode*>(doc->IndexGet("PM1"));
    ASSERT_NE(product, nullptr);
    // The map stores untyped pointers, so Lookup fills a void pointer that is cast back below.
    // That static_cast checks nothing at run time and relies on GetPropVals storing CQrvMemPropVal
    // objects.
    CMapStringToPtr values;
    EXPECT_EQ(product->GetPropVals(values), 2);
    void* width = nullptr;
    ASSERT_TRUE(values.Lookup("Width", width));
    auto* w = static_cast<CQrvMemPropVal*>(width);
    EXPECT_STREQ(w->dispValue, "900");
    ASSERT_NE(w->list, nullptr);
    EXPECT_STREQ(w->list->title, "Colours");

    CQrvMemCont* mappings = doc->FindCont(QRVMEM_DATAMAPPING);
    ASSERT_NE(mappings, nullptr);
    auto* nmap = At<CQrvMemNmap>(mappings, 0);
    ASSERT_NE(nmap, nullptr);
    EXPECT_STREQ(nmap->entityXpath, "/ent");
    EXPECT_STREQ(nmap->targetXpath, "N1");
}

TEST(QrvDeletedParse, FirstCharacterDecides)
{
    // Upper and lower case count alike: t and y give 1, g gives 2, and other text gives 0. The
    // digit "1" is among those zeros, as is the empty string, so a numeric flag doesn't mark
    // anything deleted.
    struct Case {
        const char* text;
        int deleted;
    } cases[] = {{"true", 1}, {"True", 1}, {"yes", 1}, {"Y", 1}, {"garbage", 2}, {"G", 2},
                 {"no", 0},   {"false", 0}, {"", 0},   {"1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QrvDeletedParse(c.text), c.deleted);
    }
}

} // namespace

// A whole system tree of 32 MB, as a new project pulls from the portal, is read and linked:
// more nodes than a fixed cap once let through, each in its place. A reply that would cost far
// more than its size is refused quickly.
TEST(QrvParseReply, ThirtyTwoMegabyteSystemTreeIsReadWhole)
{
    std::string xml = "<pmcatalog activeSystem=\"ARCH\"><pmbreakdown><system sysID=\"ARCH\" desc=\"Architecture\">"
                      "<root snID=\"R\" name=\"Root\"><children>";
    int nodes = 0;
    // The size is tested before each node is added, so the text ends slightly above 32 MB
    // (33,554,432 bytes). All nodes are siblings under one children element, numbered from 1.
    while (xml.size() < (32u << 20)) {
        const std::string n = std::to_string(++nodes);
        xml += "<node snID=\"N" + n + "\" name=\"Node " + n + "\" title=\"Worksheet " + n + "\"><propList>";
        for (int p = 0; p < 8; ++p) {
            const std::string id = n + "-" + std::to_string(p);
            // Every definition refers to list L1, which appears only after the whole tree, so the
            // link can't be made from what has been read by this point. Ids run from P1-0 to P1-7
            // for the first node.
            xml += "<propDefn propDefnID=\"P" + id + "\" name=\"Property " + id +
                   "\" maxLen=\"40\" listREF=\"L1\"><help>Help for " + id + "</help></propDefn>";
        }
        xml += "</propList></node>";
    }
    xml += "</children></root></system></pmbreakdown><globalList><function functionID=\"F\"><list listID=\"L1\" "
           "title=\"List\"><item l=\"A\" v=\"1\"/></list></function></globalList></pmcatalog>";
    // Guards the scale of the test: if the text for one node grew past roughly 2,200 bytes, the
    // same 32 MB would hold too few nodes and this would fail.
    ASSERT_GT(nodes, 15000);

    CString error;
    Doc doc(QrvParseReply(xml.c_str(), error));
    // A load error can quote the whole reply, so the message is cut to keep a failure from
    // printing 32 MB.
    ASSERT_TRUE(doc) << error.Left(300).GetString();
    CQrvMemCont* breakdown = doc->FindCont(QRVMEM_PMBREAKDOWN);
    ASSERT_NE(breakdown, nullptr);
    auto* system = At<CQrvMemSystem>(breakdown, 0);
    ASSERT_NE(system, nullptr);
    auto* root = At<CQrvMemNode>(system, 0);
    ASSERT_NE(root, nullptr);
    CQrvMemCont* children = root->FindCont(QRVMEM_CHILDREN);
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->GetChildCount(), nodes);
    const std::string last = std::to_string(nodes);
    auto* node = dynamic_cast<CQrvMemNode*>(doc->IndexGet(("N" + last).c_str()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->title.str(), "Worksheet " + last);
    // The eighth definition of the last node is the final one in the tree, so finding it complete
    // and linked shows that reading didn't stop early.
    auto* defn = dynamic_cast<CQrvMemPropDefn*>(doc->IndexGet(("P" + last + "-7").c_str()));
    ASSERT_NE(defn, nullptr);
    EXPECT_EQ(defn->help.str(), "Help for " + last + "-7");
    EXPECT_EQ(defn->maxLen, 40);
    ASSERT_NE(defn->list, nullptr);
    EXPECT_STREQ(defn->list->title, "List");

    // The same size spent on empty elements is refused, with the reply's text as the error.
    std::string tiny = "<pmcatalog>";
    // Each element takes 4 bytes, so about 8.4 million of them fit, against 18 elements for each
    // full node in the tree above.
    while (tiny.size() < (32u << 20))
        tiny += "<a/>";
    tiny += "</pmcatalog>";
    Doc refused(QrvParseReply(tiny.c_str(), error));
    EXPECT_FALSE(refused);
    // The error variable is reused from the successful parse, so the refusal must have filled it.
    // The 30 characters are 17 of message up to the quote, 11 for the root tag and the first 2 of
    // the first element.
    EXPECT_EQ(error.Left(30), "Can't load text \"<pmcatalog><a");
}
