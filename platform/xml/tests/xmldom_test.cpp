// xmldom_test.cpp: the DOM document the XML walker reads, and its handling of hostile input.
#include "platform/xml/xmldom.h"

#include <gtest/gtest.h>

#include <atomic>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/xml/tests/XmlTestSupport.h"
#include "testing/TempDir.h"

namespace {

using vt::xml::test::CpuSeconds;
using vt::xml::test::PeakGrowth;

// Owns one reference of a DOM object.
template <class T>
struct Ref {
    // Null means nothing is owned; the destructor then has nothing to release.
    T* p = nullptr;
    Ref() = default;
    // Takes over the reference the caller already holds, without an AddRef, so the caller must not
    // release that pointer as well.
    explicit Ref(T* t) : p(t) {}
    ~Ref() { if (p) p->Release(); }
    // A copy would leave two holders releasing the one reference, so copying is ruled out; Child
    // has to hand its result over by other means.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    // For getters that return a node through a pointer argument. Pass it only from an empty Ref:
    // the getter writes straight over p, and a pointer already held there would lose its release.
    T** out() { return &p; }
};

// A document with the verdict of its latest load. The same object may be loaded again: ok is
// rewritten by each load, and the tests use this to see what a second load does to the first one's
// content.
struct Loaded {
    Ref<IXMLDOMDocument> doc{CreateXMLDOMDocument()};
    bool ok = false;
};

// Two results are kept apart here: the call itself must return true even for malformed text, while
// the verdict on the text arrives in ok and is what the caller gets back. EXPECT is used because
// gtest's ASSERT macros return nothing and do not compile in a function with a result.
bool LoadText(Loaded& l, const std::string& text)
{
    EXPECT_TRUE(l.doc.p);
    EXPECT_TRUE(l.doc->loadXML(text.data(), static_cast<int>(text.size()), &l.ok));
    return l.ok;
}

// The children of a node as "type:name=value" lines (value only for nodes that have one).
std::vector<std::string> Describe(IXMLDOMNode* node)
{
    std::vector<std::string> out;
    Ref<IXMLDOMNodeList> list;
    // A node without a child list and one with an empty list both describe as an empty vector, so
    // callers can compare either with an empty expectation.
    if (!node->get_childNodes(list.out()))
        return out;
    long n = 0;
    list->get_length(&n);
    for (long i = 0; i < n; ++i) {
        // A fresh holder in each round releases the child before the next is fetched and gives
        // get_item an empty pointer to fill.
        Ref<IXMLDOMNode> child;
        EXPECT_TRUE(list->get_item(i, child.out()));
        // Starts as an invalid kind, so a get_nodeType that sets nothing shows up in the line
        // instead of repeating the previous child's type.
        DOMNodeType type = NODE_INVALID;
        CString name, value;
        child->get_nodeType(&type);
        child->get_nodeName(name);
        std::string line = std::to_string(type) + ":" + name.GetString();
        // The result of the call, not the emptiness of the string, decides: a node whose value is
        // empty still gets its "=", while an element, which has no value, ends after its name, as
        // in "1:e".
        if (child->get_nodeValue(value))
            line += "=" + value.str();
        out.push_back(line);
    }
    return out;
}

// Gives the child at a zero-based index with one reference owned by the result. Without a child
// list, or when get_item supplies nothing, the result holds null, which is why callers assert on p
// before going on.
Ref<IXMLDOMNode> Child(IXMLDOMNode* node, long index)
{
    Ref<IXMLDOMNodeList> list;
    Ref<IXMLDOMNode> child;
    if (node->get_childNodes(list.out()))
        list->get_item(index, child.out());
    // Emptying the local holder first moves its reference into the result; otherwise child's
    // destructor would release the node being returned. The result is built directly in the
    // caller's object, so the deleted copy constructor is not needed.
    return Ref<IXMLDOMNode>(std::exchange(child.p, nullptr));
}

// Lists attributes as "name=value" in the order of the map, so comparisons also check document
// order. A node that has no attribute map gives an empty list.
std::vector<std::string> Attributes(IXMLDOMNode* node)
{
    std::vector<std::string> out;
    Ref<IXMLDOMNamedNodeMap> map;
    if (!node->get_attributes(map.out()))
        return out;
    long n = 0;
    map->get_length(&n);
    for (long i = 0; i < n; ++i) {
        Ref<IXMLDOMNode> attr;
        EXPECT_TRUE(map->get_item(i, attr.out()));
        CString name, value;
        attr->get_nodeName(name);
        attr->get_nodeValue(value);
        out.push_back(name.str() + "=" + value.str());
    }
    return out;
}

std::string Text(IXMLDOMNode* node)
{
    CString t;
    EXPECT_TRUE(node->get_text(t));
    return t.str();
}

} // namespace

TEST(XmlDom, NodeKindsNamesAndValues)
{
    Loaded l;
    ASSERT_TRUE(LoadText(l, "<?xml version=\"1.0\"?>\n"
                            "<r xmlns:p=\"urn:x\" a=\"1\" p:b=\"two\">\n"
                            "  text<e/><![CDATA[<raw>&amp;]]><!--note--><?pi data?><p:f/>\n"
                            "</r>"));
    // The XML declaration is not a child: the root element is the only one, at index 0.
    EXPECT_EQ(Describe(l.doc.p), std::vector<std::string>{"1:r"});
    Ref<IXMLDOMNode> root = Child(l.doc.p, 0);
    ASSERT_TRUE(root.p);
    // The leading line break and spaces stay because they belong to a text with visible
    // characters, while the lone line break before the end tag is blank and has no entry. The
    // CDATA section keeps "&amp;" undecoded.
    const std::vector<std::string> want = {
        "3:#text=\n  text", "1:e", "4:#cdata-section=<raw>&amp;", "8:#comment=note", "7:pi=data", "1:p:f",
    };
    EXPECT_EQ(Describe(root.p), want);
    // The xmlns:p declaration is not reported as an attribute, whereas p:b keeps its prefix in its
    // name.
    EXPECT_EQ(Attributes(root.p), (std::vector<std::string>{"a=1", "p:b=two"}));

    DOMNodeType type = NODE_INVALID;
    // Filled beforehand to show that a get_nodeValue returning false leaves the caller's string as
    // it was.
    CString name, value("kept");
    ASSERT_TRUE(l.doc->get_nodeType(&type));
    EXPECT_EQ(type, NODE_DOCUMENT);
    ASSERT_TRUE(l.doc->get_nodeName(name));
    EXPECT_EQ(name, "#document");
    EXPECT_FALSE(root->get_nodeValue(value)) << "an element has no string value";
    EXPECT_EQ(value, "kept");
    Ref<IXMLDOMNamedNodeMap> none;
    EXPECT_FALSE(l.doc->get_attributes(none.out()));
}

// Child and attribute lists of any length give every node in document order, read in any
// order and again; attribute values come out whole whatever text or references they hold.
TEST(XmlDom, ListsOfEveryLengthAndAttributeValues)
{
    struct Case {
        int count;
    };
    // 0 covers empty lists, 15, 16 and 17 lie on both sides of a power of two, and 40 goes well
    // past it.
    const Case cases[] = {{0}, {1}, {15}, {16}, {17}, {40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::string xml = "<r";
        std::vector<std::string> wantAttrs, wantChildren;
        // Every name and value carries its index, so a node that is missing, repeated or out of
        // order changes the comparison. For a count of 1 the document is <r a0="v0"><c0/></r>.
        for (int i = 0; i < c.count; ++i) {
            xml += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
            wantAttrs.push_back("a" + std::to_string(i) + "=v" + std::to_string(i));
        }
        xml += ">";
        for (int i = 0; i < c.count; ++i) {
            xml += "<c" + std::to_string(i) + "/>";
            wantChildren.push_back("1:c" + std::to_string(i));
        }
        xml += "</r>";
        Loaded l;
        ASSERT_TRUE(LoadText(l, xml));
        Ref<IXMLDOMNode> root = Child(l.doc.p, 0);
        ASSERT_TRUE(root.p);
        EXPECT_EQ(Attributes(root.p), wantAttrs);
        EXPECT_EQ(Describe(root.p), wantChildren);

        // Backwards, from one list, with the list's nodes held while more are taken.
        Ref<IXMLDOMNodeList> list;
        ASSERT_TRUE(root->get_childNodes(list.out()));
        // Sized at once because Ref can be neither copied nor moved, so the vector could not grow.
        // Being declared after list, it releases its nodes before the list goes.
        std::vector<Ref<IXMLDOMNode>> held(static_cast<size_t>(c.count));
        for (int i = c.count - 1; i >= 0; --i) {
            ASSERT_TRUE(list->get_item(i, held[static_cast<size_t>(i)].out()));
            CString name;
            ASSERT_TRUE(held[static_cast<size_t>(i)]->get_nodeName(name));
            EXPECT_EQ(name.str(), "c" + std::to_string(i));
        }
        Ref<IXMLDOMNode> none;
        // The index one past the end and a negative one must both be refused; for a count of 0
        // this makes index 0 itself out of range.
        EXPECT_FALSE(list->get_item(c.count, none.out()));
        EXPECT_FALSE(list->get_item(-1, none.out()));
    }

    Loaded l;
    ASSERT_TRUE(LoadText(l, "<!DOCTYPE r [<!ENTITY e \"x\">]>"
                            "<r empty=\"\" plain=\"one\" refs=\"a&amp;b&#233;\" ent=\"p&e;q\" sp=\" s \"/>"));
    // The DOCTYPE is child 0 of the document here, so the root element is child 1.
    Ref<IXMLDOMNode> root = Child(l.doc.p, 1);
    ASSERT_TRUE(root.p);
    // Predefined and character references are decoded, &#233; becoming the two bytes C3 A9, but
    // the declared entity stays as the reference "&e;". An empty value still counts as an
    // attribute, and blanks at the ends of a value are kept.
    EXPECT_EQ(Attributes(root.p),
              (std::vector<std::string>{"empty=", "plain=one", "refs=a&b\xC3\xA9", "ent=p&e;q", "sp= s "}));
}

TEST(XmlDom, ReferencesAndEncodingsComeOutAsUtf8)
{
    struct Case {
        const char* id;
        std::string xml;
        std::string attr;
        std::string text;
    };
    // Decoding happens exactly once: "a&amp;amp;b" becomes "a&amp;b", not "a&b". Whatever the
    // source encoding, the result is UTF-8, so the single Latin-1 byte E9 comes out as C3 A9 and
    // &#x20AC; as E2 82 AC.
    const Case cases[] = {
        {"predefined entities", "<r v=\"a&amp;amp;b &lt;&gt;&quot;&apos;\">x&amp;y</r>", "v=a&amp;b <>\"'", "x&y"},
        {"character references", "<r v=\"&#233;&#x20AC;\">&#233;t&#xE9;</r>", "v=\xC3\xA9\xE2\x82\xAC", "\xC3\xA9t\xC3\xA9"},
        {"latin-1 document", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"\xE9\">\xE9</r>", "v=\xC3\xA9", "\xC3\xA9"},
        {"utf-8 document", "<r v=\"\xC3\xA9\">\xC3\xA9</r>", "v=\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Loaded l;
        ASSERT_TRUE(LoadText(l, c.xml));
        Ref<IXMLDOMNode> root = Child(l.doc.p, 0);
        ASSERT_TRUE(root.p);
        EXPECT_EQ(Attributes(root.p), std::vector<std::string>{c.attr});
        EXPECT_EQ(Text(root.p), c.text);
    }
}

TEST(XmlDom, TextGathersDescendantsAndBlankTextIsDropped)
{
    Loaded l;
    ASSERT_TRUE(LoadText(l, "<r>\n  <a>one <b>two</b><!--x--></a>\n  <c><![CDATA[ three ]]></c>\n  <d>  </d>\n</r>"));
    Ref<IXMLDOMNode> root = Child(l.doc.p, 0);
    ASSERT_TRUE(root.p);
    EXPECT_EQ(Describe(root.p), (std::vector<std::string>{"1:a", "1:c", "1:d"}));
    // Joined in document order: "one ", "two" and " three ". The comment adds nothing, the
    // indentation between elements is gone, and the blanks inside the CDATA section survive.
    EXPECT_EQ(Text(root.p), "one two three ");
    EXPECT_EQ(Text(l.doc.p), "one two three ");
    Ref<IXMLDOMNode> d = Child(root.p, 2);
    // The blank text was the only content of this element, so dropping it leaves no children at
    // all.
    EXPECT_FALSE(d->hasChildNodes());

    CString xml;
    Ref<IXMLDOMNode> a = Child(root.p, 0);
    ASSERT_TRUE(a->get_xml(xml));
    EXPECT_EQ(xml, "<a>one <b>two</b><!--x--></a>");
    ASSERT_TRUE(l.doc->get_xml(xml));
    // The markup of the whole document starts with an XML declaration although the loaded text had
    // none.
    EXPECT_EQ(xml.Find("<?xml"), 0);
    EXPECT_GT(xml.Find("<c><![CDATA[ three ]]></c>"), 0);
}

TEST(XmlDom, NodesOutliveTheirDocument)
{
    // Held as a plain pointer so that the test chooses when to release it, before its nodes are
    // read.
    IXMLDOMDocument* doc = CreateXMLDOMDocument();
    ASSERT_TRUE(doc);
    bool ok = false;
    ASSERT_TRUE(doc->loadXML("<r><a k=\"v\">t</a></r>", &ok));
    ASSERT_TRUE(ok);
    Ref<IXMLDOMNode> root = Child(doc, 0);
    // Drops the test's reference to the document. From here on the reference to root alone must
    // keep the tree usable, including for nodes first fetched afterwards.
    doc->Release();
    ASSERT_TRUE(root.p);
    Ref<IXMLDOMNode> a = Child(root.p, 0);
    EXPECT_EQ(Attributes(a.p), std::vector<std::string>{"k=v"});
    EXPECT_EQ(Text(a.p), "t");
}

TEST(XmlDom, MalformedTextFailsWithAReasonAndEmptiesTheDocument)
{
    Loaded l;
    // Loading a good document first gives the first bad text something to clear, so finding no
    // children afterwards shows that a failed load removes the earlier content.
    ASSERT_TRUE(LoadText(l, "<r/>"));
    CString reason;
    EXPECT_FALSE(l.doc->get_parseError(reason));
    const char* bad[] = {"<r>", "", "<r></s>", "<r a=\"1\" a=\"2\"/>", "<r>&undeclared;</r>", "text"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(LoadText(l, text));
        EXPECT_TRUE(l.doc->get_parseError(reason));
        EXPECT_EQ(reason.Find("line "), 0) << reason.GetString();
        EXPECT_FALSE(l.doc->hasChildNodes());
    }
}

TEST(XmlDom, LoadsAFileAndFailsForAMissingOne)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("a.xml"), "<r><a>\xC3\xA9</a></r>"));
    Loaded l;
    ASSERT_TRUE(l.doc->load(dir.file("a.xml").c_str(), &l.ok));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Text(l.doc.p), "\xC3\xA9");

    // The call succeeds even though the file is missing; the failure is reported through ok and
    // the parse error. The document loaded above must be gone as well.
    ASSERT_TRUE(l.doc->load(dir.file("missing.xml").c_str(), &l.ok));
    EXPECT_FALSE(l.ok);
    CString reason;
    EXPECT_TRUE(l.doc->get_parseError(reason));
    EXPECT_FALSE(l.doc->hasChildNodes());
}

TEST(XmlDom, ExternalEntitiesAndDtdsAreNeverRead)
{
    vt::testing::TempDir dir;
    const std::string secret = dir.file("secret.txt");
    ASSERT_TRUE(vt::testing::WriteFileBytes(secret, "TOPSECRET"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("evil.dtd"), "<!ENTITY leak \"TOPSECRET\">"));
    struct Case {
        const char* id;
        std::string xml;
    };
    // Four of the cases lead to a file holding the marker word, so finding that word in the result
    // would show that the file was read. The last names a DTD on the loopback address.
    const Case cases[] = {
        {"external general entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r a=\"1\">&x;</r>"},
        {"external entity by relative name", "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>"},
        {"external parameter entity",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dir.file("evil.dtd") + "\"> %p;]><r>&leak;</r>"},
        {"external DTD subset", "<!DOCTYPE r SYSTEM \"file://" + dir.file("evil.dtd") + "\"><r>&leak;</r>"},
        {"network DTD", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r>t</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Loaded l;
        ASSERT_TRUE(l.doc->loadXML(c.xml.data(), static_cast<int>(c.xml.size()), &l.ok));
        if (!l.ok)
            continue; // refused: nothing was read
        CString xml;
        ASSERT_TRUE(l.doc->get_xml(xml));
        // Both forms are searched because replacement text could turn up in the gathered text or
        // only in the markup, for instance inside the DOCTYPE.
        std::string all = Text(l.doc.p) + xml.str();
        EXPECT_EQ(all.find("TOPSECRET"), std::string::npos) << all;
    }
    // The same from a file on disk: a relative system id next to it is not read either.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("doc.xml"), cases[1].xml));
    // Loaded from disk, the document has a directory against which the relative name could be
    // resolved, and the marker file does lie there.
    Loaded l;
    ASSERT_TRUE(l.doc->load(dir.file("doc.xml").c_str(), &l.ok));
    if (l.ok) {
        EXPECT_EQ(Text(l.doc.p).find("TOPSECRET"), std::string::npos);
    }
}

TEST(XmlDom, DeclaredEntitiesAreNotExpanded)
{
    // Ten levels of ten references each: expanded, this would be 10^10 copies of "lol".
    std::string dtd = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 10; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&l" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    struct Case {
        const char* id;
        std::string xml;
        std::string text;
    };
    const Case cases[] = {
        {"simple entity", "<!DOCTYPE r [<!ENTITY e \"expanded\">]><r>a&e;b</r>", "a&e;b"},
        {"nested entities in content", dtd + "<r>&l10;</r>", "&l10;"},
        {"nested entities in an attribute", dtd + "<r a=\"&l10;\"/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const double start = CpuSeconds();
        Loaded l;
        ASSERT_TRUE(l.doc->loadXML(c.xml.data(), static_cast<int>(c.xml.size()), &l.ok));
        EXPECT_LT(CpuSeconds() - start, 2.0);
        if (!l.ok)
            continue; // refused
        Ref<IXMLDOMNode> root = Child(l.doc.p, 1);
        ASSERT_TRUE(root.p);
        // Content and attribute values go into one string, so a single size check covers an
        // expansion in either place. Unexpanded, the nested cases give only "&l10;" or "a=&l10;".
        std::string text = Text(root.p);
        for (const std::string& a : Attributes(root.p))
            text += a;
        EXPECT_LT(text.size(), 100u);
        // An empty expectation means only the size is checked, since the attribute case has no
        // element text to compare.
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(XmlDom, NestingUpTo1024LevelsLoadsDeeperIsRefused)
{
    struct Case {
        int depth;
        bool loads;
    };
    const Case cases[] = {{300, true}, {1000, true}, {1100, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const std::string xml = vt::xml::test::Nested(c.depth, "deep");
        Loaded l;
        EXPECT_EQ(LoadText(l, xml), c.loads);
        if (c.loads) {
            // Reading from the document node makes the text gathering pass through all the levels
            // too, not just the parser.
            EXPECT_EQ(Text(l.doc.p), "deep");
        }
    }
}

TEST(XmlDom, FiftyMegabyteDocumentParsesInBoundedMemory)
{
    // 54 000 records of about 1 KB each, like a large catalogue reply.
    const std::string value(960, 'x');
    std::string xml = "<reply>";
    // Reserved in one go so that growing the string does not raise the process's peak before
    // measuring begins. The records come to about 53.7 million bytes, between the 52,428,800
    // asserted below and the 54,525,952 reserved.
    xml.reserve(52u << 20);
    for (int i = 0; i < 54000; ++i)
        xml += "<item id=\"" + std::to_string(i) + "\" kind=\"p\">" + value + "</item>\n";
    xml += "</reply>";
    ASSERT_GT(xml.size(), 50u << 20);

    // Created after the text is complete, so that the growth measured belongs to the load and not
    // to building the input.
    const PeakGrowth growth;
    {
        Loaded l;
        ASSERT_TRUE(LoadText(l, xml));
        Ref<IXMLDOMNode> root = Child(l.doc.p, 0);
        ASSERT_TRUE(root.p);
        Ref<IXMLDOMNodeList> items;
        ASSERT_TRUE(root->get_childNodes(items.out()));
        long n = 0;
        items->get_length(&n);
        // The line breaks between the items are blank text and are dropped, so only the elements
        // count.
        EXPECT_EQ(n, 54000);
    }
    // Read after the tree has been released, which loses nothing: the figure is a peak and does
    // not fall when memory is freed.
    const long grownMb = growth.Mb();
    // The tree holds the text once (the text given is not copied whole), plus a node per element
    // and attribute: about twice the document.
    EXPECT_LT(grownMb, 130) << "peak memory grew by " << grownMb << " MB";
}

TEST(XmlDom, FiftyMegabytesOfTinyNodesAreRefusedInBoundedMemory)
{
    // Five million small elements, each with three attributes: a tree of 20 million nodes,
    // several GB if it were built.
    const std::string unit = "<a b=\"1\" c=\"2\" d=\"3\"/>";
    std::string xml = "<r>";
    // The loop can overshoot by at most 21 bytes, one less than a unit, and the end tag adds 4, so
    // the 64 spare bytes rule out a reallocation.
    xml.reserve((50u << 20) + 64);
    while (xml.size() < (50u << 20))
        xml += unit;
    xml += "</r>";

    const PeakGrowth growth;
    const double start = CpuSeconds();
    {
        Loaded l;
        EXPECT_FALSE(LoadText(l, xml));
        CString reason;
        EXPECT_TRUE(l.doc->get_parseError(reason));
        // rfind with position 0 tests only for a prefix; the counts after the bracket are left
        // uncompared.
        EXPECT_EQ(reason.str().rfind("the document holds more nodes than its size allows (", 0), 0u) << reason.str();
    }
    EXPECT_LT(CpuSeconds() - start, 20.0);
    const long grownMb = growth.Mb();
    EXPECT_LT(grownMb, 300) << "peak memory grew by " << grownMb << " MB";
}


// Honest documents are read at any size: the node budget grows with the bytes read. Documents
// that would cost far more than their size are refused early, in bounded time and memory, with
// a message that names the limit they passed.
TEST(XmlDom, NodeBudgetFollowsTheSizeAndHostileDocumentsNameTheLimit)
{
    const std::string laughs = vt::xml::test::BillionLaughs();
    const std::string deep = vt::xml::test::Nested(10000);
    // 2.5 million nodes of 4 bytes each; the old fixed cap let 1 million be built.
    const std::string tiny = vt::xml::test::TinyElements(10u << 20);
    // 400,000 list items of two attributes: 1.2 million nodes, more than the old fixed cap,
    // but honest for their size.
    std::string dense = "<r>";
    for (int i = 0; i < 400000; ++i)
        dense += "<item l=\"Item " + std::to_string(i % 10) + "\" v=\"" + std::to_string(i % 10) + "\"/>";
    dense += "</r>";
    struct Case {
        const char* id;
        // A reference, so the large texts are not copied; the strings above must outlive the
        // table.
        const std::string& xml;
        const char* reason; // the start of the message; null: the document loads
    };
    const Case cases[] = {
        {"entities expanding a billion times", laughs, "line 1: Detected an entity reference loop (entity references would expand the document beyond the parser's amplification limit)"},
        {"elements nested 10,000 deep", deep, "the document nests elements deeper than 1024 levels"},
        {"many tiny empty elements", tiny, "the document holds more nodes than its size allows ("},
        {"many small elements with texts", dense, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PeakGrowth growth;
        const double start = CpuSeconds();
        {
            Loaded l;
            // The reason doubles as the expected verdict: null means the load must succeed,
            // anything else that it must fail with that message.
            EXPECT_EQ(LoadText(l, c.xml), c.reason == nullptr);
            CString reason;
            if (c.reason) {
                ASSERT_TRUE(l.doc->get_parseError(reason));
                EXPECT_EQ(reason.str().rfind(c.reason, 0), 0u) << reason.str();
            } else {
                Ref<IXMLDOMNode> root = Child(l.doc.p, 0);
                ASSERT_TRUE(root.p);
                Ref<IXMLDOMNodeList> children;
                ASSERT_TRUE(root->get_childNodes(children.out()));
                long n = 0;
                children->get_length(&n);
                EXPECT_EQ(n, 400000);
            }
        }
        // Only refused documents are held to these bounds; one that loads has to build its whole
        // tree and is judged by its child count instead.
        if (c.reason) {
            EXPECT_LT(CpuSeconds() - start, 5.0);
            EXPECT_LT(growth.Mb(), 100) << "peak memory grew by " << growth.Mb() << " MB";
        }
    }
}
