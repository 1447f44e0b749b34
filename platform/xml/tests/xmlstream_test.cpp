// xmlstream_test.cpp: forward-only reads hand out what a loaded document holds, keep no tree,
// and fail as a loaded document fails.
#include "platform/xml/xmlstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml/tests/XmlTestSupport.h"

namespace {

using vt::xml::test::CpuSeconds;
using vt::xml::test::PeakGrowth;

// Owns one reference of a DOM object.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* t) : p(t) {}
    ~Ref()
    {
        if (p)
            p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T** out() { return &p; }
};

// What a reader does with an element, by its name: "skip…" is not walked, "t…" is asked for
// its text instead of being walked, "stop…" ends the walk of its parent after it; every other
// element is walked in depth.
enum class Action { Walk, Skip, Text, Stop };
Action ActionFor(const std::string& name)
{
    if (name.rfind("skip", 0) == 0)
        return Action::Skip;
    if (name.rfind("t", 0) == 0)
        return Action::Text;
    if (name.rfind("stop", 0) == 0)
        return Action::Stop;
    return Action::Walk;
}

// Walks a loaded tree as a reader walks it, logging every attribute, element and text.
void WalkTree(IXMLDOMNode* node, std::vector<std::string>& log, bool attributes = true)
{
    if (attributes) {
        Ref<IXMLDOMNamedNodeMap> map;
        long n = 0;
        if (node->get_attributes(map.out()) && map->get_length(&n)) {
            for (long i = 0; i < n; ++i) {
                Ref<IXMLDOMNode> a;
                map->get_item(i, a.out());
                CString name, value;
                a->get_nodeName(name);
                a->get_nodeValue(value);
                log.push_back("@" + name.str() + "=" + value.str());
            }
        }
    }
    Ref<IXMLDOMNodeList> list;
    long n = 0;
    if (!node->hasChildNodes() || !node->get_childNodes(list.out()) || !list->get_length(&n))
        return;
    for (long i = 0; i < n; ++i) {
        Ref<IXMLDOMNode> c;
        DOMNodeType type = NODE_INVALID;
        if (!list->get_item(i, c.out()) || !c->get_nodeType(&type))
            continue;
        CString name;
        c->get_nodeName(name);
        if (type == NODE_ELEMENT) {
            log.push_back("<" + name.str());
            const Action a = ActionFor(name.str());
            if (a == Action::Text) {
                CString t;
                c->get_text(t);
                log.push_back("text(" + t.str() + ")");
            } else if (a == Action::Walk || a == Action::Stop) {
                WalkTree(c.p, log);
            }
            log.push_back(">");
            if (a == Action::Stop)
                return;
        } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
            CString v;
            c->get_nodeValue(v);
            log.push_back("'" + v.str() + "'");
        }
    }
}

// The same walk over a streamed read.
class LogSink final : public vt::xml::StreamSink {
public:
    explicit LogSink(std::vector<std::string>& log) : m_log(log) {}
    void OnAttribute(const char* name, const char* value) override
    {
        m_log.push_back(std::string("@") + name + "=" + value);
    }
    void OnElement(const char* name, IXMLDOMNode* element) override
    {
        m_log.push_back(std::string("<") + name);
        const Action a = ActionFor(name);
        if (a == Action::Text) {
            CString t;
            element->get_text(t);
            m_log.push_back("text(" + t.str() + ")");
        } else if (a == Action::Walk || a == Action::Stop) {
            LogSink inner(m_log);
            vt::xml::WalkStream(element, true, true, inner);
        }
        m_log.push_back(">");
        m_stopped = a == Action::Stop;
    }
    void OnText(const char* text) override { m_log.push_back(std::string("'") + text + "'"); }
    bool Stopped() const override { return m_stopped; }

private:
    std::vector<std::string>& m_log;
    bool m_stopped = false;
};

struct Streamed {
    std::vector<std::string> log;
    bool whole = false;
    std::string reason;
};

Streamed Stream(const std::string& xml)
{
    Streamed s;
    Ref<IXMLDOMNode> doc(vt::xml::OpenStream(xml.data(), xml.size()));
    EXPECT_TRUE(doc.p);
    if (!doc.p)
        return s;
    EXPECT_TRUE(vt::xml::IsStreamNode(doc.p));
    LogSink sink(s.log);
    vt::xml::WalkStream(doc.p, true, true, sink);
    s.whole = vt::xml::CloseStream(doc.p, s.reason);
    return s;
}

struct Loaded {
    std::vector<std::string> log;
    bool ok = false;
    std::string reason;
};

Loaded Load(const std::string& xml)
{
    Loaded l;
    Ref<IXMLDOMDocument> doc(CreateXMLDOMDocument());
    EXPECT_TRUE(doc->loadXML(xml.data(), static_cast<int>(xml.size()), &l.ok));
    if (l.ok) {
        WalkTree(doc.p, l.log, false);
    } else {
        CString r;
        doc->get_parseError(r);
        l.reason = r.str();
    }
    return l;
}

} // namespace

TEST(XmlStream, HandsOutWhatTheLoadedTreeHolds)
{
    const std::string longText(200000, 'x'); // longer than any chunk the parser reads at once
    std::string many = "<r>";
    for (int i = 0; i < 3000; ++i)
        many += "<i n=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</i>\n  ";
    many += "</r>";
    const std::string docs[] = {
        "<a/>",
        "<?xml version=\"1.0\"?>\n<!-- c --><a x=\"1\" y='two'><b z=\"&amp;&lt;&#233;\"/>text<c>in c</c>tail</a>",
        "<a xmlns:p=\"urn:p\" p:q=\"1\"><p:b p:r=\"2\">x</p:b></a>",
        "<a>\n  <b>  </b>\n  <c><![CDATA[ ]]></c><d><![CDATA[<raw>]]></d><?pi data?></a>",
        "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a v=\"&e;\">x&e;y<b>&e;</b></a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"\xe9t\xe9\">caf\xe9</a>",
        "<a><b>" + longText + "</b><c>" + longText + "<d/>" + longText + "</c></a>",
        many,
        // Elements a reader skips, reads as text only, or stops after, at several depths.
        "<a><skip><b>never</b><c/></skip><t1>one<x>two</x><y/>three</t1><b k=\"v\"><skip/><stop>s</stop>"
        "<after>not seen</after></b><c><d><t2><skip>n</skip>deep</t2></d></c><stop/><e>not seen</e></a>",
        "<a><t/><skip/><stop/></a>",
    };
    for (const std::string& xml : docs) {
        SCOPED_TRACE(xml.substr(0, 120));
        const Loaded loaded = Load(xml);
        ASSERT_TRUE(loaded.ok) << loaded.reason;
        const Streamed streamed = Stream(xml);
        EXPECT_TRUE(streamed.whole) << streamed.reason;
        EXPECT_EQ(streamed.log, loaded.log);
    }
}

TEST(XmlStream, AnElementIsReadOnlyFromTheCallbackThatHandsItOut)
{
    const std::string xml = "<a><b x=\"1\"><c>text</c></b><d>more</d></a>";
    Ref<IXMLDOMNode> doc(vt::xml::OpenStream(xml.data(), xml.size()));
    ASSERT_TRUE(doc.p);

    // Keeps a reference to every element it is handed, walking none of them.
    class Keeper final : public vt::xml::StreamSink {
    public:
        std::vector<IXMLDOMNode*> kept;
        void OnAttribute(const char*, const char*) override {}
        void OnElement(const char*, IXMLDOMNode* element) override
        {
            element->AddRef();
            kept.push_back(element);
            DOMNodeType type = NODE_INVALID;
            EXPECT_TRUE(element->get_nodeType(&type));
            EXPECT_EQ(type, NODE_ELEMENT);
            EXPECT_TRUE(element->hasChildNodes());
            // Walked on the spot: its children come, the parent's walk goes on after it.
            Keeper inner;
            vt::xml::WalkStream(element, true, true, inner);
            for (IXMLDOMNode* n : inner.kept)
                kept.push_back(n);
        }
        void OnText(const char*) override {}
        bool Stopped() const override { return false; }
    } keeper;
    vt::xml::WalkStream(doc.p, true, true, keeper);
    ASSERT_EQ(keeper.kept.size(), 4u); // a, b, c, d
    for (IXMLDOMNode* n : keeper.kept) {
        CString name, text;
        n->get_nodeName(name);
        SCOPED_TRACE(name.str());
        // Passed: no text, and a second walk hands out nothing.
        EXPECT_FALSE(n->get_text(text));
        std::vector<std::string> log;
        LogSink sink(log);
        vt::xml::WalkStream(n, true, true, sink);
        EXPECT_TRUE(log.empty());
        n->Release();
    }
    std::string reason;
    EXPECT_TRUE(vt::xml::CloseStream(doc.p, reason)) << reason;
    // A second walk of the document hands out nothing either.
    std::vector<std::string> log;
    LogSink sink(log);
    vt::xml::WalkStream(doc.p, true, true, sink);
    EXPECT_TRUE(log.empty());
}

// A text that a loaded document refuses is refused at the end of the read, however much of it
// was handed out before the fault: a limit with the message a loaded document gives, a fault of
// form with the parser's line and message (the parser reading piece by piece may name the first
// fault where a loaded document names the last).
TEST(XmlStream, FailsWhereALoadedDocumentFailsWithItsMessage)
{
    std::string lateFault = "<r>";
    for (int i = 0; i < 2000; ++i)
        lateFault += "<i n=\"" + std::to_string(i) + "\"/>";
    lateFault += "<bad></r>";
    const std::string laughs = vt::xml::test::BillionLaughs();
    const std::string deep = vt::xml::test::Nested(10000);
    const std::string tiny = vt::xml::test::TinyElements(10u << 20);
    struct Case {
        const char* id;
        std::string xml;
        enum { kSame, kSameStart, kParser } message; // kSameStart: up to the counts, which
                                                      // differ with where the parser stopped
    };
    const Case cases[] = {
        {"empty text", "", Case::kParser},
        {"mismatched end tag late in the text", lateFault, Case::kParser},
        {"cut off", "<a><b>text</b><c>", Case::kParser},
        {"a second root", "<a/><b/>", Case::kParser},
        {"garbage after the root", "<a/>trailing", Case::kParser},
        {"entities expanding a billion times", laughs, Case::kSame},
        {"elements nested 10,000 deep", deep, Case::kSame},
        {"many tiny empty elements", tiny, Case::kSameStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Loaded loaded = Load(c.xml);
        ASSERT_FALSE(loaded.ok);
        const double start = CpuSeconds();
        const Streamed streamed = Stream(c.xml);
        EXPECT_LT(CpuSeconds() - start, 5.0);
        EXPECT_FALSE(streamed.whole);
        if (c.message == Case::kSame) {
            EXPECT_EQ(streamed.reason, loaded.reason);
        } else if (c.message == Case::kSameStart) {
            const std::string head = loaded.reason.substr(0, loaded.reason.find('(') + 1);
            EXPECT_EQ(streamed.reason.rfind(head, 0), 0u) << streamed.reason;
        } else {
            EXPECT_EQ(streamed.reason.rfind("line 1: ", 0), 0u) << streamed.reason;
            EXPECT_GT(streamed.reason.size(), 10u) << streamed.reason;
        }
    }
}

TEST(XmlStream, NestingUpTo1024LevelsIsReadDeeperIsRefused)
{
    for (int depth : {1000, 1024, 1025, 1100}) {
        SCOPED_TRACE(depth);
        const std::string xml = vt::xml::test::Nested(depth, "deep");
        const Loaded loaded = Load(xml);
        const Streamed streamed = Stream(xml);
        EXPECT_EQ(streamed.whole, loaded.ok);
        if (loaded.ok)
            EXPECT_EQ(streamed.log, loaded.log);
        else
            EXPECT_EQ(streamed.reason, loaded.reason);
    }
}

// What the read keeps is the element being read and its ancestors: a large document costs
// little beyond its text, where its tree would take several times its size.
TEST(XmlStream, ALargeDocumentIsReadInSmallMemory)
{
    const std::string value(200, 'x');
    std::string xml = "<reply>";
    xml.reserve(41u << 20);
    for (int i = 0; xml.size() < (40u << 20); ++i)
        xml += "<item id=\"" + std::to_string(i) + "\" kind=\"p\"><v a=\"1\" b=\"2\">" + value + "</v></item>\n";
    xml += "</reply>";

    size_t items = 0;
    class Counter final : public vt::xml::StreamSink {
    public:
        explicit Counter(size_t& n) : m_n(n) {}
        void OnAttribute(const char*, const char*) override {}
        void OnElement(const char*, IXMLDOMNode* e) override
        {
            ++m_n;
            Counter inner(m_n);
            vt::xml::WalkStream(e, true, true, inner);
        }
        void OnText(const char*) override {}
        bool Stopped() const override { return false; }

    private:
        size_t& m_n;
    } counter(items);
    const PeakGrowth growth;
    Ref<IXMLDOMNode> doc(vt::xml::OpenStream(xml.data(), xml.size()));
    ASSERT_TRUE(doc.p);
    vt::xml::WalkStream(doc.p, true, true, counter);
    std::string reason;
    EXPECT_TRUE(vt::xml::CloseStream(doc.p, reason)) << reason;
    EXPECT_GT(items, 300000u);
    // A loaded tree of this text takes several hundred MB.
    EXPECT_LT(growth.Mb(), 20) << "peak memory grew by " << growth.Mb() << " MB";
}
