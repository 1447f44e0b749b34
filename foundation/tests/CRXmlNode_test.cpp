// CRXmlNode_test.cpp: the XML walker's callbacks, stop flag and attribute switch, its node
// helpers and the second-level entity decoding.
#include "foundation/CRXmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace {

// Records every callback as a line; reads child elements named "sub" in depth.
class Recorder : public CRXmlNode {
public:
    // The log is held by reference, so a nested Recorder appends to the same list as its parent.
    // stopAt counts lines in that shared log; the default -1 equals no size, so such a walker does
    // not raise the flag from here.
    Recorder(BOOL attrs, BOOL children, IXMLDOMNode* n, std::vector<std::string>& log, int stopAt = -1)
        : CRXmlNode(attrs, children, n), m_log(log), m_stopAt(stopAt)
    {
    }

    // The value is noted as the parser delivers it, before the base class runs. The base then
    // leads to OnValue, where the entity-decoded text shows up: "attr name=a&amp;b" is followed by
    // "value name=a&b".
    void OnAttribute(const char* name, const char* value) override
    {
        Note(std::string("attr ") + name + "=" + value);
        CRXmlNode::OnAttribute(name, value);
    }
    // The base handler is not called, so a text gives one line and no "value" line.
    void OnText(const char* text) override { Note(std::string("text ") + text); }
    void OnElement(const char* name, IXMLDOMNode* n) override
    {
        Note(std::string("elem ") + name);
        CRXmlNode::OnElement(name, n);
    }
    // An element arrives with a null text and a node, an attribute with a text and a null node.
    // The line is pushed directly, not through Note, so a value line counts towards the log's size
    // but cannot itself raise the stop flag.
    void OnValue(const char* name, const char* text, IXMLDOMNode* n) override
    {
        m_log.push_back(std::string("value ") + name + (text ? std::string("=") + text : std::string()) +
                        (n ? " +node" : ""));
        // The nested walk runs inside the parent's callback, which puts its lines between "value
        // sub +node" and "end sub". The child has both switches on whatever the parent's are, so
        // "attr k=v" appears even when the parent skips attributes. An element with another name,
        // such as leaf, is reported but not entered.
        if (n && std::string(name) == "sub") {
            Recorder child(TRUE, TRUE, n, m_log);
            child.Walk();
            m_log.push_back("end sub");
        }
    }

private:
    void Note(const std::string& line)
    {
        m_log.push_back(line);
        // The test is for equality, so stopAt has to fall on an attr, text or elem line. With
        // attributes on, 1 hits "attr id=7", whereas 2 falls on a value line and passes unnoticed.
        if (static_cast<int>(m_log.size()) == m_stopAt)
            stop = TRUE;
    }

    std::vector<std::string>& m_log;
    int m_stopAt;
};

// The name attribute is escaped twice: the parser turns a&amp;amp;b into a&amp;b, and the walker's
// own decoding turns that into a&b. The CDATA section must come out as plain text, markup
// characters included.
const char kReply[] = "<reply id=\"7\" name=\"a&amp;amp;b\">"
                      "<!-- a comment -->first<sub k=\"v\"><leaf/>inner</sub><?pi x?><![CDATA[<raw>]]><last/>"
                      "</reply>";

// Returns a value, so the checks inside must be EXPECT: gtest's ASSERT macros return without one
// and compile only in void functions.
std::vector<std::string> WalkReply(BOOL attrs, BOOL children, int stopAt = -1)
{
    std::vector<std::string> log;
    // Serves to load the text and is not walked itself, so the log is still empty when the second
    // Recorder starts and stopAt counts from its first line.
    Recorder top(FALSE, TRUE, nullptr, log);
    CString error;
    EXPECT_TRUE(top.LoadText(kReply, error)) << error.GetString();
    // The loaded walker's node is the document: its one child is the reply element.
    IXMLDOMNodeList* list = nullptr;
    IXMLDOMNode* reply = nullptr;
    EXPECT_TRUE(top.node->get_childNodes(&list));
    EXPECT_TRUE(list->get_item(0, &reply));
    list->Release();
    Recorder r(attrs, children, reply, log, stopAt);
    reply->Release(); // the walker holds its own reference
    r.Walk();
    return log;
}

} // namespace

TEST(CRXmlNode, WalksAttributesThenChildrenAndReadsChildrenInDepth)
{
    const std::vector<std::string> want = {
        "attr id=7", "value id=7",
        "attr name=a&amp;b", "value name=a&b",
        "text first",
        "elem sub", "value sub +node",
        "attr k=v", "value k=v", "elem leaf", "value leaf +node", "text inner", "end sub",
        "text <raw>",
        "elem last", "value last +node",
    };
    EXPECT_EQ(WalkReply(TRUE, TRUE), want);
}

TEST(CRXmlNode, SwitchesAndStopFlag)
{
    struct Case {
        const char* id;
        BOOL attrs, children;
        int stopAt;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"attributes off: children only, the comment and instruction give nothing", FALSE, TRUE, -1,
         {"text first", "elem sub", "value sub +node", "attr k=v", "value k=v", "elem leaf", "value leaf +node",
          "text inner", "end sub", "text <raw>", "elem last", "value last +node"}},
        {"children off", TRUE, FALSE, -1, {"attr id=7", "value id=7", "attr name=a&amp;b", "value name=a&b"}},
        {"stop on the first attribute", TRUE, TRUE, 1, {"attr id=7", "value id=7"}},
        {"stop on the first child", FALSE, TRUE, 1, {"text first"}},
    };
    // When the first attribute raises stop, its own value line still follows, because Note runs
    // before the base handler. The name attribute and the children are then skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(WalkReply(c.attrs, c.children, c.stopAt), c.want);
    }
}

TEST(CRXmlNode, WalkClearsStopAndANodeLessWalkerDoesNothing)
{
    std::vector<std::string> log;
    Recorder empty(TRUE, TRUE, nullptr, log);
    // Set by hand to show that Walk resets the flag even when there is no node to visit.
    empty.stop = TRUE;
    empty.Walk();
    EXPECT_FALSE(empty.stop);
    EXPECT_TRUE(log.empty());
}

TEST(CRXmlNode, LoadFailuresGiveTheMessages)
{
    vt::testing::TempDir dir;
    std::vector<std::string> log;
    Recorder r(TRUE, TRUE, nullptr, log);
    CString error;

    // A failed load must leave both doc and node null, and its message quotes the text that was
    // passed in.
    EXPECT_FALSE(r.LoadText("<a><b></a>", error));
    EXPECT_EQ(error, "Can't load text \"<a><b></a>\"");
    EXPECT_EQ(r.doc, nullptr);
    EXPECT_EQ(r.node, nullptr);

    const std::string missing = dir.windows("missing.xml");
    EXPECT_FALSE(r.LoadFile(missing.c_str(), error));
    EXPECT_EQ(error.str(), "Can't load file \"" + missing + "\"");
    EXPECT_EQ(r.doc, nullptr);

    // The same walker loads successfully after two failures, so a failure must not leave it
    // unusable.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("ok.xml"), "<r a=\"1\"><c/></r>"));
    ASSERT_TRUE(r.LoadFile(dir.windows("ok.xml").c_str(), error));
    ASSERT_NE(r.doc, nullptr);
    r.Walk();
    // The loaded node is the document, not r. The walk therefore reports r as a child element and
    // does not list its attribute a, although attributes are switched on.
    EXPECT_EQ(log, (std::vector<std::string>{"elem r", "value r +node"}));
}

TEST(CRXmlNode, NodeHelpers)
{
    std::vector<std::string> log;
    Recorder r(TRUE, TRUE, nullptr, log);
    CString error;
    ASSERT_TRUE(r.LoadText("<r><e a=\"x\">one<b>two</b></e></r>", error));
    IXMLDOMNodeList* list = nullptr;
    IXMLDOMNode* root = nullptr;
    IXMLDOMNode* e = nullptr;
    ASSERT_TRUE(r.node->get_childNodes(&list));
    ASSERT_TRUE(list->get_item(0, &root));
    list->Release();
    ASSERT_TRUE(root->get_childNodes(&list));
    ASSERT_TRUE(list->get_item(0, &e));
    list->Release();
    root->Release();

    // The old content makes it visible that a helper replaces the string rather than leaving or
    // extending it.
    CString s("old");
    EXPECT_TRUE(GetXmlNodeName(e, s));
    EXPECT_EQ(s, "e");
    s = "old";
    GetXmlNodeValue(e, s);
    EXPECT_EQ(s, "") << "an element's value is not a string";
    EXPECT_TRUE(GetXmlNodeText(e, s));
    EXPECT_EQ(s, "onetwo");
    EXPECT_TRUE(GetXmlNodeXml(e, s));
    EXPECT_EQ(s, "<e a=\"x\">one<b>two</b></e>");
    e->Release();
}

TEST(CRXmlNode, DecodeXmlEntities)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Decoded output is not scanned again: in "&amp;amp;" the first five characters become "&" and
    // the remaining "amp;" is copied. A decimal number outside 1 to 255 vanishes, while a
    // malformed or hexadecimal one stays as written.
    const Case cases[] = {
        {"a&amp;b", "a&b"},
        {"&amp;amp;", "&amp;"},                      // one level only, left to right
        {"&lt;&gt;&quot;&apos;&nbsp;", "<>\"' "},
        {"&AMP;&Lt;&NBSP;", "&< "},                  // names in any case
        {"caf&#233;", "caf\xC3\xA9"},                // UTF-8 bytes of the character
        {"&#65;&#0065;&#255;", "AA\xC3\xBF"},
        {"x&#0;y&#300;z&#99999999999999999999;", "xyz"}, // out of range: removed
        {"&#12", "&#12"},                            // no closing ";": copied
        {"&#12 ;", "&#12 ;"},
        {"&#;&#x41;", "&#;&#x41;"},
        {"&bogus;", "&bogus;"},
        {"&amp", "&amp"},
        {"&&amp;&", "&&&"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CString s(c.in);
        int len = DecodeXmlEntities(s);
        EXPECT_EQ(s, c.out);
        // The return value is the new length in bytes: "caf&#233;" shrinks from 9 characters to 5
        // bytes.
        EXPECT_EQ(len, s.GetLength());
    }
}

TEST(CRXmlNode, ExternalEntitiesInAReplyAreNotRead)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("secret.txt"), "TOPSECRET"));
    const std::string reply = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir.file("secret.txt") +
                              "\">]><r a=\"&x;\">&x;</r>";
    std::vector<std::string> log;
    Recorder r(TRUE, TRUE, nullptr, log);
    CString error;
    // XML forbids a reference to an external entity in an attribute value, so a parser may reject
    // this text as a whole. Both outcomes pass; what must not happen is a load that brings in the
    // file's content.
    if (!r.LoadText(reply.c_str(), error))
        return; // refused outright
    CString text;
    ASSERT_TRUE(GetXmlNodeText(r.node, text));
    EXPECT_EQ(text.Find("TOPSECRET"), -1);
}
