// CRXmlNode.cpp: the XML document walker and its node and entity helpers.
#include "foundation/CRXmlNode.h"

#include <cstring>
#include <string>

#include "platform/xml/xmlstream.h"

namespace {

// Gives back one reference when it goes out of scope.
template <class T>
class Held {
public:
    Held() = default;
    // A getter that fails leaves m_p null, so nothing is released then.
    ~Held()
    {
        if (m_p)
            m_p->Release();
    }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* get() const { return m_p; }
    // For a getter that stores a new reference. Use it only on an empty Held: a pointer already in
    // m_p would be overwritten without its Release.
    T** out() { return &m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p = nullptr;
};

struct NamedReference {
    const char* name; // between "&" and ";"
    char value;
};

// Names must be lower-case, because EqualsNoCase lowers only the text it compares them with.
const NamedReference kNamedReferences[] = {
    {"amp", '&'}, {"apos", '\''}, {"gt", '>'}, {"lt", '<'}, {"nbsp", ' '}, {"quot", '"'},
};

// ASCII compare of len bytes with a lower-case name.
bool EqualsNoCase(const char* text, const char* lowerName, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerName[i])
            return false;
    }
    return true;
}

// The named reference whose name and ";" stand at pos (names compared without case), or null.
const NamedReference* MatchNamed(const std::string& s, size_t pos)
{
    for (const NamedReference& ref : kNamedReferences) {
        size_t len = std::strlen(ref.name);
        // The length test comes first, so neither s[pos + len] nor the compare reads past the end.
        // In "&amp;" (size 5) with pos 1, 1 + 3 = 4 is below 5 and s[4] is the ";".
        if (pos + len < s.size() && s[pos + len] == ';' && EqualsNoCase(s.data() + pos, ref.name, len))
            return &ref;
    }
    return nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Writes the UTF-8 bytes of a character from 1 to 255; returns the count.
int PutUtf8(char* out, unsigned value)
{
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    // Two bytes are enough up to 255. Example: 233 gives 0xC0 | 3 = 0xC3 and 0x80 | 41 = 0xA9.
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
}

} // namespace

// doc stays null for a walker made on a given node, so only the node's reference is there to give
// back.
CRXmlNode::CRXmlNode(BOOL walkAttributes_, BOOL walkChildren_, IXMLDOMNode* node_)
    : walkAttributes(walkAttributes_), walkChildren(walkChildren_), stop(FALSE), doc(nullptr), node(node_)
{
    if (node)
        node->AddRef();
}

CRXmlNode::~CRXmlNode()
{
    Drop();
}

// Also runs before each load. The pointers are set to null so that a second call releases nothing
// twice; the streamed text belongs to the caller and is only forgotten.
void CRXmlNode::Drop()
{
    if (doc) {
        doc->Release();
        doc = nullptr;
    }
    if (node) {
        node->Release();
        node = nullptr;
    }
    m_streamText = nullptr;
}

BOOL CRXmlNode::LoadFile(const char* path, CString& error)
{
    return Load(path ? path : "", true, error);
}

BOOL CRXmlNode::LoadText(const char* text, CString& error)
{
    return Load(text ? text : "", false, error);
}

BOOL CRXmlNode::Load(const char* source, bool fromFile, CString& error)
{
    // Dropped before anything can fail, so a failed load leaves an empty walker and not the
    // previous document.
    Drop();
    IXMLDOMDocument* d = CreateXMLDOMDocument();
    if (!d) {
        error = "Can't create document object";
        return 0;
    }
    // Loading must be finished when load returns, because its result is tested at once.
    d->put_async(false);
    bool loaded = false;
    bool called = fromFile ? d->load(source, &loaded) : d->loadXML(source, -1, &loaded);
    // Two separate answers: whether the call itself worked, and whether the document was loaded.
    // Both are needed.
    if (called && loaded) {
        d->AddRef(); // one reference as the document, one as the walked node
        doc = d;
        node = d;
        return 1;
    }
    if (fromFile)
        error.Format("Can't load file \"%s\"", source);
    else
        error.Format("Can't load text \"%s\"", source);
    d->Release();
    return 0;
}

BOOL CRXmlNode::StreamText(const char* text, CString& error)
{
    Drop();
    const char* t = text ? text : "";
    IXMLDOMNode* d = vt::xml::OpenStream(t, std::strlen(t));
    if (!d) {
        error = "Can't create document object";
        return 0;
    }
    // No AddRef here: the reference from OpenStream becomes the walker's own and Drop gives it
    // back. doc stays null during a streamed read.
    node = d;
    m_streamText = t;
    return 1;
}

BOOL CRXmlNode::EndStream(CString& error)
{
    std::string reason;
    // CloseStream is reached only with a streamed read open. After LoadFile or LoadText
    // m_streamText is null, so the result is 0.
    const bool whole = node && m_streamText && vt::xml::CloseStream(node, reason);
    if (!whole)
        error.Format("Can't load text \"%s\"", m_streamText ? m_streamText : "");
    // The read can be ended once; a second call returns 0. The node itself stays held until Drop.
    m_streamText = nullptr;
    return whole ? 1 : 0;
}

namespace {

// Hands a streamed walk to the walker's callbacks.
class WalkerSink final : public vt::xml::StreamSink {
public:
    explicit WalkerSink(CRXmlNode& walker) : m_walker(walker) {}
    void OnAttribute(const char* name, const char* value) override { m_walker.OnAttribute(name, value); }
    void OnElement(const char* name, IXMLDOMNode* element) override { m_walker.OnElement(name, element); }
    void OnText(const char* text) override { m_walker.OnText(text); }
    // Reads the walker's own flag, so a callback that sets stop is seen by the streamed walk too.
    bool Stopped() const override { return m_walker.stop; }

private:
    CRXmlNode& m_walker;
};

} // namespace

void CRXmlNode::Walk()
{
    // Lets a walker that a callback stopped be walked again.
    stop = FALSE;
    if (!node)
        return;
    if (vt::xml::IsStreamNode(node)) {
        WalkerSink sink(*this);
        vt::xml::WalkStream(node, walkAttributes, walkChildren, sink);
        return;
    }
    if (walkAttributes) {
        Held<IXMLDOMNamedNodeMap> map;
        long count = 0;
        if (node->get_attributes(map.out()) && map->get_length(&count)) {
            // One name and one value for all attributes, so that their buffers are reused.
            CString name, value;
            // stop is tested before each item, so the callback that sets it is the last one
            // called.
            for (long i = 0; i < count && !stop; ++i) {
                Held<IXMLDOMNode> attr;
                if (!map->get_item(i, attr.out()))
                    continue;
                GetXmlNodeName(attr.get(), name);
                // An attribute without a value empties the buffer, so the value of the one before
                // it is not handed out again.
                GetXmlNodeValue(attr.get(), value);
                OnAttribute(name, value);
            }
        }
    }
    // A stop set by an attribute callback also suppresses the children.
    if (walkChildren && !stop && node->hasChildNodes()) {
        Held<IXMLDOMNodeList> list;
        long count = 0;
        if (node->get_childNodes(list.out()) && list->get_length(&count)) {
            CString name, text;
            for (long i = 0; i < count && !stop; ++i) {
                // The reference lasts for this pass only. A callback that keeps the child longer
                // needs its own, as a CRXmlNode made on it takes.
                Held<IXMLDOMNode> child;
                DOMNodeType type = NODE_INVALID;
                if (!list->get_item(i, child.out()) || !child->get_nodeType(&type))
                    continue;
                if (type == NODE_ELEMENT) {
                    GetXmlNodeName(child.get(), name);
                    OnElement(name, child.get());
                } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
                    GetXmlNodeValue(child.get(), text);
                    OnText(text);
                }
            }
        }
    }
}

void CRXmlNode::OnAttribute(const char* name, const char* value)
{
    // Only a value with a reference left in it needs a decoded copy.
    if (!value || !std::strchr(value, '&')) {
        // A null value is passed on as "", because a null text is how OnElement marks a child
        // element.
        OnValue(name, value ? value : "", nullptr);
        return;
    }
    CString decoded(value);
    DecodeXmlEntities(decoded);
    OnValue(name, decoded, nullptr);
}

void CRXmlNode::OnText(const char*)
{
}

void CRXmlNode::OnElement(const char* name, IXMLDOMNode* child)
{
    OnValue(name, nullptr, child);
}

void CRXmlNode::OnValue(const char*, const char*, IXMLDOMNode*)
{
}

BOOL GetXmlNodeName(IXMLDOMNode* node, CString& out)
{
    return node && node->get_nodeName(out);
}

BOOL GetXmlNodeValue(IXMLDOMNode* node, CString& out)
{
    // A node without a value still counts as success, with out emptied; only a null node gives
    // FALSE.
    if (node && node->get_nodeValue(out))
        return TRUE;
    out.Empty();
    return node != nullptr;
}

BOOL GetXmlNodeText(IXMLDOMNode* node, CString& out)
{
    return node && node->get_text(out);
}

BOOL GetXmlNodeXml(IXMLDOMNode* node, CString& out)
{
    return node && node->get_xml(out);
}

// Reads at in and writes at out within one buffer. out can't overtake in, since a reference is
// longer than what replaces it: "&#128;" is six bytes for two. Decoded characters are not looked
// at again, so "&amp;lt;" becomes "&lt;" and not "<".
int DecodeXmlEntities(CString& text)
{
    std::string& s = text.str();
    const size_t n = s.size();
    size_t in = 0, out = 0;
    while (in < n) {
        char c = s[in];
        if (c != '&') {
            s[out++] = c;
            ++in;
            continue;
        }
        if (in + 1 < n && s[in + 1] == '#') {
            // "&#" decimal digits ";": the character from 1 to 255, anything else removed.
            size_t p = in + 2;
            unsigned value = 0;
            while (p < n && IsDigit(s[p])) {
                // Stops adding once past 255, so value never exceeds 2559 and a long run of digits
                // can't overflow. The remaining digits are still skipped.
                if (value <= 255)
                    value = value * 10 + static_cast<unsigned>(s[p] - '0');
                ++p;
            }
            // Needs at least one digit and the ";". Otherwise, as in "&#;" or "&#12x", the "&" is
            // copied below and the rest follows as plain text.
            if (p > in + 2 && p < n && s[p] == ';') {
                // "&#0;" and "&#256;" write nothing, but reading still moves past them.
                if (value >= 1 && value <= 255) {
                    char bytes[2];
                    int len = PutUtf8(bytes, value);
                    for (int i = 0; i < len; ++i)
                        s[out++] = bytes[i];
                }
                in = p + 1;
                continue;
            }
        } else if (const NamedReference* ref = MatchNamed(s, in + 1)) {
            s[out++] = ref->value;
            in += std::strlen(ref->name) + 2;
            continue;
        }
        // Only the "&" is consumed, so a reference right behind it is still found: "&&lt;" becomes
        // "&<".
        s[out++] = '&';
        ++in;
    }
    s.resize(out);
    return static_cast<int>(out);
}
