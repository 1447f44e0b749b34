// CRXmlNode_fuzz.cpp: the XML document reader and walker take any text: a document that loads
// is walked through every element to the bottom, its texts and source asked for, and the
// entity decoder runs over the raw input, without a fault. The same text is also read forward
// only, walked the same way, and closed.
#include <cstdint>
#include <string>

#include "foundation/CRXmlNode.h"
#include "platform/xml/xmlstream.h"

namespace {

class WalkAll : public CRXmlNode {
public:
    WalkAll(IXMLDOMNode* n, int depth) : CRXmlNode(TRUE, TRUE, n), m_depth(depth) {}

    void OnValue(const char* name, const char* text, IXMLDOMNode* child) override
    {
        (void)name;
        (void)text;
        if (!child || m_depth > 200)
            return;
        CString s;
        GetXmlNodeName(child, s);
        GetXmlNodeValue(child, s);
        // Every other streamed element is asked for its text before its walk; the rest are
        // only walked.
        if (!vt::xml::IsStreamNode(child) || (++m_seen % 2) == 0)
            GetXmlNodeText(child, s);
        WalkAll inner(child, m_depth + 1);
        inner.Walk();
    }
    void OnText(const char* text) override { (void)text; }

private:
    int m_depth;
    int m_seen = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    WalkAll walker(nullptr, 0);
    CString error;
    if (walker.LoadText(text.c_str(), error)) {
        walker.Walk();
        CString xml;
        GetXmlNodeXml(walker.node, xml);
        GetXmlNodeText(walker.node, xml);
    }
    WalkAll streamed(nullptr, 0);
    if (streamed.StreamText(text.c_str(), error)) {
        streamed.Walk();
        streamed.EndStream(error);
    }
    CString raw(text.c_str());
    DecodeXmlEntities(raw);
    return 0;
}
