// xmldom.cpp: the XML DOM document over libxml2, parsing with no network, no external files and
// no expansion of the document's own entities.
#include "platform/xml/xmldom.h"
#include "platform/xml/xmlstream.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include "platform/win32/path_map.h"

namespace {

// Parser options: no network, no error printing, compact text storage. Left out on purpose:
// XML_PARSE_NOENT (entity substitution), XML_PARSE_DTDLOAD / DTDATTR / DTDVALID (reading or
// applying a DTD), XML_PARSE_XINCLUDE and XML_PARSE_HUGE (which lifts the size, depth and
// amplification limits).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// How many nodes a document may hold (elements, attributes, texts, comments, processing
// instructions and entity references): kFreeNodes, and one more for every kBytesPerNode bytes
// the parser has been given so far. An honest document spends more than that on a node (a
// name, its brackets, an attribute's quotes and value), so its size is never refused; a
// document of tiny nodes is stopped early, when the tree is still small, since the budget
// grows only with the bytes read. The tree takes about 130 bytes a node. Texts that hold only
// blanks are not counted, as they are dropped after the parse.
constexpr long kFreeNodes = 100000;
constexpr long kBytesPerNode = 6;

// The deepest element nesting a document may have.
constexpr unsigned kMaxDepth = 1024;

// Every external entity, DTD or parameter entity is refused: a document is only ever read
// from the bytes it was loaded from.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        // Catalogue trees are asked for to depth 99, and a level may take more than one
        // element; the parser's default of 256 is too tight for that. The node budget below
        // refuses a deeper element first, with a message of its own.
        xmlParserMaxDepth = kMaxDepth;
    });
}

// Runs f and turns an exception (an allocation failure) into a failed call.
template <class F>
bool Guard(F&& f) noexcept
{
    try {
        return f();
    } catch (...) {
        return false;
    }
}

// A parsed tree; shared by the document and every node handed out from it.
struct Tree {
    explicit Tree(xmlDocPtr d) : doc(d) {}
    ~Tree() { xmlFreeDoc(doc); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    xmlDocPtr doc;
};
using TreePtr = std::shared_ptr<Tree>;

const char* Str(const xmlChar* s)
{
    return s ? reinterpret_cast<const char*>(s) : "";
}

DOMNodeType KindOf(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return NODE_ENTITY;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE: return NODE_NOTATION;
    default: return NODE_INVALID;
    }
}

bool HasChildList(xmlNodePtr n)
{
    return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE;
}

void AppendQualifiedName(std::string& out, const xmlNs* ns, const xmlChar* name)
{
    if (ns && ns->prefix) {
        out += Str(ns->prefix);
        out += ':';
    }
    out += Str(name);
}

// An entity reference that is not expanded stays in the text as it was written.
void AppendEntityReference(std::string& out, xmlNodePtr ref)
{
    out += '&';
    out += Str(ref->name);
    out += ';';
}

std::string AttributeValue(xmlAttrPtr attr)
{
    std::string value;
    for (xmlNodePtr c = attr->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE)
            value += Str(c->content);
        else if (c->type == XML_ENTITY_REF_NODE)
            AppendEntityReference(value, c);
    }
    return value;
}

// Sets out to an attribute's value; a value held in one text node (the usual case) is copied
// straight from the tree.
void SetAttributeValue(xmlAttrPtr attr, CString& out)
{
    xmlNodePtr c = attr->children;
    if (!c)
        out.Empty();
    else if (!c->next && c->type == XML_TEXT_NODE)
        out = Str(c->content);
    else
        out = CString(AttributeValue(attr));
}

// Text of every text and CDATA descendant in document order; the walk goes down elements
// only, so it never enters an entity's declaration or a DTD.
std::string DescendantText(xmlNodePtr root)
{
    std::string text;
    xmlNodePtr n = root->children;
    while (n) {
        switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: text += Str(n->content); break;
        case XML_ENTITY_REF_NODE: AppendEntityReference(text, n); break;
        default: break;
        }
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != root && !n->next)
            n = n->parent;
        if (!n || n == root)
            break;
        n = n->next;
    }
    return text;
}

bool IsXmlBlank(const xmlChar* s)
{
    if (!s)
        return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')
            return false;
    return true;
}

// Drops the text nodes that hold only blanks (indentation between elements).
void DropBlankText(xmlDocPtr doc)
{
    xmlNodePtr root = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr n = root->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        // Move on first, then drop n when it is a blank text node.
        xmlNodePtr cur = n;
        while (n && n != root && !n->next)
            n = n->parent;
        n = (n && n != root) ? n->next : nullptr;
        if (cur->type == XML_TEXT_NODE && IsXmlBlank(cur->content)) {
            xmlUnlinkNode(cur);
            xmlFreeNode(cur);
        }
    }
}

bool DumpXml(xmlDocPtr doc, xmlNodePtr n, std::string& out)
{
    if (n->type == XML_DOCUMENT_NODE) {
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
        if (!mem)
            return false;
        out.assign(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
        xmlFree(mem);
        return true;
    }
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (!buf)
        return false;
    xmlNodeDumpOutput(buf, doc, n, 0, 0, "UTF-8");
    xmlOutputBufferFlush(buf);
    const xmlChar* content = xmlOutputBufferGetContent(buf);
    out.assign(Str(content), xmlOutputBufferGetSize(buf));
    xmlOutputBufferClose(buf);
    if (n->type == XML_ATTRIBUTE_NODE && !out.empty() && out[0] == ' ')
        out.erase(0, 1);
    return true;
}

// Node wrappers and lists are made and dropped once per node a walker visits. Each thread keeps
// a few freed blocks of each kind and hands them out again, so that a walk does not go through
// malloc for every node. A block freed on another thread joins that thread's blocks. Under
// AddressSanitizer every block goes back to the heap, so that a use after release is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kPooledBlocks = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kPooledBlocks = 0;
#else
constexpr size_t kPooledBlocks = 64;
#endif
#else
constexpr size_t kPooledBlocks = 64;
#endif

template <size_t Size>
class BlockPool {
public:
    ~BlockPool()
    {
        while (m_head) {
            Block* next = m_head->next;
            ::operator delete(m_head);
            m_head = next;
        }
        m_closed = true;
    }
    static BlockPool& Local()
    {
        static thread_local BlockPool pool;
        return pool;
    }
    void* Get()
    {
        if (!m_head)
            return ::operator new(Size);
        Block* b = m_head;
        m_head = b->next;
        --m_count;
        return b;
    }
    void* TryGet() noexcept
    {
        if (!m_head)
            return ::operator new(Size, std::nothrow);
        return Get();
    }
    void Put(void* p) noexcept
    {
        if (!p)
            return;
        if (m_closed || m_count >= kPooledBlocks) {
            ::operator delete(p);
            return;
        }
        Block* b = static_cast<Block*>(p);
        b->next = m_head;
        m_head = b;
        ++m_count;
    }

private:
    struct Block {
        Block* next;
    };
    static_assert(Size >= sizeof(Block));
    Block* m_head = nullptr;
    size_t m_count = 0;
    bool m_closed = false; // the thread is ending: blocks go straight back to the heap
};

// Gives a final class its blocks from the thread's pool for its size.
template <class T>
struct Pooled {
    static void* operator new(size_t size)
    {
        return size == sizeof(T) ? BlockPool<sizeof(T)>::Local().Get() : ::operator new(size);
    }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept
    {
        return size == sizeof(T) ? BlockPool<sizeof(T)>::Local().TryGet() : ::operator new(size, std::nothrow);
    }
    static void operator delete(void* p, size_t size) noexcept
    {
        if (size == sizeof(T))
            BlockPool<sizeof(T)>::Local().Put(p);
        else
            ::operator delete(p);
    }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { BlockPool<sizeof(T)>::Local().Put(p); }
};

template <class Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

class DomNodeList;
class DomNamedNodeMap;

// The node operations, shared by plain nodes and the document node.
template <class Base>
class NodeOps : public RefCounted<Base> {
public:
    bool get_nodeType(DOMNodeType* type) override
    {
        xmlNodePtr n = Node();
        if (!n || !type)
            return false;
        *type = KindOf(n);
        return true;
    }

    bool get_nodeName(CString& name) override
    {
        xmlNodePtr n = Node();
        if (!n)
            return false;
        return Guard([&] {
            // An element or attribute without a prefix: its name as the tree holds it.
            const xmlNs* ns = n->type == XML_ELEMENT_NODE     ? n->ns
                              : n->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(n)->ns
                                                              : nullptr;
            if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && !(ns && ns->prefix)) {
                name = Str(n->name);
                return true;
            }
            std::string s;
            switch (n->type) {
            case XML_ELEMENT_NODE: AppendQualifiedName(s, n->ns, n->name); break;
            case XML_ATTRIBUTE_NODE: AppendQualifiedName(s, reinterpret_cast<xmlAttrPtr>(n)->ns, n->name); break;
            case XML_TEXT_NODE: s = "#text"; break;
            case XML_CDATA_SECTION_NODE: s = "#cdata-section"; break;
            case XML_COMMENT_NODE: s = "#comment"; break;
            case XML_DOCUMENT_NODE:
            case XML_HTML_DOCUMENT_NODE: s = "#document"; break;
            case XML_DOCUMENT_FRAG_NODE: s = "#document-fragment"; break;
            default: s = Str(n->name); break;
            }
            name = CString(std::move(s));
            return true;
        });
    }

    bool get_nodeValue(CString& value) override
    {
        xmlNodePtr n = Node();
        if (!n)
            return false;
        return Guard([&] {
            switch (n->type) {
            case XML_ATTRIBUTE_NODE: SetAttributeValue(reinterpret_cast<xmlAttrPtr>(n), value); return true;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE: value = Str(n->content); return true;
            default: return false;
            }
        });
    }

    bool get_text(CString& text) override
    {
        xmlNodePtr n = Node();
        if (!n)
            return false;
        return Guard([&] {
            switch (n->type) {
            case XML_ATTRIBUTE_NODE: SetAttributeValue(reinterpret_cast<xmlAttrPtr>(n), text); return true;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE: text = Str(n->content); return true;
            case XML_ENTITY_REF_NODE: {
                std::string s;
                AppendEntityReference(s, n);
                text = CString(std::move(s));
                return true;
            }
            default:
                if (!HasChildList(n))
                    return false;
                text = CString(DescendantText(n));
                return true;
            }
        });
    }

    bool get_xml(CString& xml) override
    {
        xmlNodePtr n = Node();
        if (!n)
            return false;
        return Guard([&] {
            std::string s;
            if (!DumpXml(m_tree->doc, n, s))
                return false;
            xml = CString(std::move(s));
            return true;
        });
    }

    bool get_attributes(IXMLDOMNamedNodeMap** map) override;
    bool hasChildNodes() override
    {
        xmlNodePtr n = Node();
        return n && HasChildList(n) && n->children;
    }
    bool get_childNodes(IXMLDOMNodeList** list) override;

protected:
    virtual xmlNodePtr Node() = 0;
    TreePtr m_tree;
};

class DomNode final : public NodeOps<IXMLDOMNode>, public Pooled<DomNode> {
public:
    DomNode(TreePtr tree, xmlNodePtr node) : m_node(node) { m_tree = std::move(tree); }

protected:
    xmlNodePtr Node() override { return m_node; }

private:
    xmlNodePtr m_node;
};

// A snapshot of nodes (children or attributes) taken when the list was asked for. A short list
// (the usual attribute or child list) is held inside the object, so that taking it costs no
// allocation beyond the object itself.
template <class Base>
class DomNodeVector final : public RefCounted<Base>, public Pooled<DomNodeVector<Base>> {
public:
    DomNodeVector(TreePtr tree, xmlNodePtr first, bool attributes) : m_tree(std::move(tree))
    {
        for (xmlNodePtr n = first; n; n = Next(n, attributes)) {
            if (m_length < kInline)
                m_inline[m_length] = n;
            else {
                if (m_more.empty())
                    m_more.assign(m_inline, m_inline + kInline);
                m_more.push_back(n);
            }
            ++m_length;
        }
    }

    bool get_length(long* length) override
    {
        if (!length)
            return false;
        *length = static_cast<long>(m_length);
        return true;
    }

    bool get_item(long index, IXMLDOMNode** item) override
    {
        if (!item || index < 0 || static_cast<size_t>(index) >= m_length)
            return false;
        const size_t i = static_cast<size_t>(index);
        IXMLDOMNode* node = new (std::nothrow) DomNode(m_tree, m_length <= kInline ? m_inline[i] : m_more[i]);
        if (!node)
            return false;
        *item = node;
        return true;
    }

private:
    static constexpr size_t kInline = 16;

    static xmlNodePtr Next(xmlNodePtr n, bool attributes)
    {
        return attributes ? reinterpret_cast<xmlNodePtr>(reinterpret_cast<xmlAttrPtr>(n)->next) : n->next;
    }

    TreePtr m_tree;
    size_t m_length = 0;
    xmlNodePtr m_inline[kInline];
    std::vector<xmlNodePtr> m_more; // every node, once the list is longer than kInline
};

template <class Base>
bool NodeOps<Base>::get_attributes(IXMLDOMNamedNodeMap** map)
{
    xmlNodePtr n = Node();
    if (!n || !map || n->type != XML_ELEMENT_NODE)
        return false;
    return Guard([&] {
        *map = new DomNodeVector<IXMLDOMNamedNodeMap>(m_tree, reinterpret_cast<xmlNodePtr>(n->properties), true);
        return true;
    });
}

template <class Base>
bool NodeOps<Base>::get_childNodes(IXMLDOMNodeList** list)
{
    xmlNodePtr n = Node();
    if (!n || !list)
        return false;
    return Guard([&] {
        *list = new DomNodeVector<IXMLDOMNodeList>(m_tree, HasChildList(n) ? n->children : nullptr, false);
        return true;
    });
}

// True while a document that has used `used` nodes in its first `fed` bytes is within its budget.
bool WithinBudget(long used, size_t fed)
{
    return used <= kFreeNodes || used <= kFreeNodes + static_cast<long>(fed / kBytesPerNode);
}

std::string DepthReason()
{
    return "the document nests elements deeper than " + std::to_string(kMaxDepth) + " levels";
}

std::string NodesReason(long used, size_t fed)
{
    return "the document holds more nodes than its size allows (" + std::to_string(used) + " nodes in its first " +
           std::to_string(fed) + " bytes; the limit is " + std::to_string(kFreeNodes) + " nodes and one more per " +
           std::to_string(kBytesPerNode) + " bytes)";
}

// The message for an error the parser reported: its line and text, and for an entity loop the
// limit it stands for.
std::string ParserReason(const xmlError& e)
{
    std::string reason = "line " + std::to_string(e.line) + ": " + e.message;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    // The parser's own limit on what entity references may expand to.
    if (e.code == XML_ERR_ENTITY_LOOP)
        reason += " (entity references would expand the document beyond the parser's amplification limit)";
    return reason;
}

// Counts the nodes the parser builds and stops it once the document holds more than its
// budget (kFreeNodes and one node per kBytesPerNode bytes read so far), or nests elements
// deeper than kMaxDepth. Installed over the tree builder's own handlers, which it calls on.
class NodeBudget {
public:
    enum Limit { kNone, kNodes, kDepth };

    // fed: the count of bytes handed to the parser so far, kept up by the input callback.
    NodeBudget(xmlParserCtxtPtr ctxt, const size_t* fed) : m_sax(*ctxt->sax), m_outer(t_current), m_fed(fed)
    {
        t_current = this;
        xmlSAXHandlerPtr sax = ctxt->sax;
        sax->startElementNs = StartElement;
        sax->endElementNs = EndElement;
        sax->characters = Characters;
        sax->cdataBlock = CData;
        sax->comment = Comment;
        sax->processingInstruction = ProcessingInstruction;
        sax->reference = Reference;
    }
    ~NodeBudget() { t_current = m_outer; }
    NodeBudget(const NodeBudget&) = delete;
    NodeBudget& operator=(const NodeBudget&) = delete;

    bool Exceeded() const { return m_exceeded != kNone; }
    // What was exceeded, named with its limit.
    std::string Reason() const { return m_exceeded == kDepth ? DepthReason() : NodesReason(m_used, *m_fed); }

private:
    // The parse in progress on this thread. The parser may hand the handlers a context of its
    // own (for an entity's content), so the budget is not looked up through the context.
    static thread_local NodeBudget* t_current;

    void Stop(void* ctx, Limit limit)
    {
        m_exceeded = limit;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }

    // Takes n nodes from the budget; false, with the parser stopped, when it runs out.
    bool Spend(void* ctx, long n)
    {
        m_used += n;
        if (WithinBudget(m_used, *m_fed))
            return true;
        Stop(ctx, kNodes);
        return false;
    }

    bool Take(void* ctx, long n)
    {
        m_inText = false;
        return Spend(ctx, n);
    }

    // A run of text becomes one node; it counts once it holds something besides blanks.
    bool TakeText(void* ctx, const xmlChar* ch, int len)
    {
        if (!m_inText) {
            m_inText = true;
            m_textCounted = false;
        }
        if (m_textCounted)
            return true;
        bool blank = true;
        for (int i = 0; i < len && blank; ++i)
            blank = ch[i] == ' ' || ch[i] == '\t' || ch[i] == '\r' || ch[i] == '\n';
        if (blank)
            return true;
        m_textCounted = true;
        return Spend(ctx, 1);
    }

    static void StartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                             const xmlChar** attributes)
    {
        NodeBudget* b = t_current;
        if (++b->m_depth > kMaxDepth) {
            b->Stop(ctx, kDepth);
            return;
        }
        if (b->Take(ctx, 1 + static_cast<long>(nbAttributes)))
            b->m_sax.startElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                                    attributes);
    }
    static void EndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
    {
        NodeBudget* b = t_current;
        if (b->m_depth > 0)
            --b->m_depth;
        b->m_inText = false;
        b->m_sax.endElementNs(ctx, localname, prefix, uri);
    }
    static void Characters(void* ctx, const xmlChar* ch, int len)
    {
        if (t_current->TakeText(ctx, ch, len))
            t_current->m_sax.characters(ctx, ch, len);
    }
    static void CData(void* ctx, const xmlChar* ch, int len)
    {
        if (t_current->Take(ctx, 1))
            t_current->m_sax.cdataBlock(ctx, ch, len);
    }
    static void Comment(void* ctx, const xmlChar* value)
    {
        if (t_current->Take(ctx, 1))
            t_current->m_sax.comment(ctx, value);
    }
    static void ProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
    {
        if (t_current->Take(ctx, 1))
            t_current->m_sax.processingInstruction(ctx, target, data);
    }
    static void Reference(void* ctx, const xmlChar* name)
    {
        if (t_current->Take(ctx, 1))
            t_current->m_sax.reference(ctx, name);
    }

    xmlSAXHandler m_sax; // the tree builder's own handlers
    NodeBudget* m_outer;
    const size_t* m_fed;
    long m_used = 0;
    unsigned m_depth = 0;
    Limit m_exceeded = kNone;
    bool m_inText = false;
    bool m_textCounted = false;
};

thread_local NodeBudget* NodeBudget::t_current = nullptr;

// The text of loadXML, handed to the parser in pieces so that it is never copied whole.
// `fed` counts the bytes handed to the parser (the node budget grows with it).
struct MemoryInput {
    const char* next;
    size_t left;
    size_t fed = 0;
};

int ReadFromMemory(void* context, char* buffer, int len)
{
    MemoryInput* in = static_cast<MemoryInput*>(context);
    size_t n = std::min(in->left, static_cast<size_t>(len));
    std::memcpy(buffer, in->next, n);
    in->next += n;
    in->left -= n;
    in->fed += n;
    return static_cast<int>(n);
}

struct FileInput {
    FILE* f;
    size_t fed = 0;
};

int ReadFromFile(void* context, char* buffer, int len)
{
    FileInput* in = static_cast<FileInput*>(context);
    size_t n = fread(buffer, 1, static_cast<size_t>(len), in->f);
    if (n == 0 && ferror(in->f))
        return -1;
    in->fed += n;
    return static_cast<int>(n);
}

int CloseFile(void* context)
{
    return fclose(static_cast<FileInput*>(context)->f) == 0 ? 0 : -1;
}

class DomDocument final : public NodeOps<IXMLDOMDocument> {
public:
    void put_async(bool async) override { m_async = async; }

    bool load(const char* path, bool* success) override
    {
        if (!path || !success)
            return false;
        return Guard([&] {
            m_tree.reset();
            std::string posix;
            if (!vt::win32::MapWindowsPath(path, posix)) {
                Fail(std::string("cannot find the path \"") + path + "\"");
                *success = false;
                return true;
            }
            FILE* f = fopen(posix.c_str(), "rb");
            if (!f) {
                Fail(std::string("cannot open the file \"") + path + "\"");
                *success = false;
                return true;
            }
            xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
            if (!ctxt) {
                fclose(f);
                return false;
            }
            FileInput in{f};
            NodeBudget budget(ctxt, &in.fed);
            // The parser closes the file through CloseFile, also when it fails.
            xmlDocPtr doc = xmlCtxtReadIO(ctxt, ReadFromFile, CloseFile, &in, nullptr, nullptr, kParseOptions);
            *success = Finish(ctxt, doc, budget);
            return true;
        });
    }

    bool loadXML(const char* text, int len, bool* success) override
    {
        if (!text || !success)
            return false;
        return Guard([&] {
            m_tree.reset();
            MemoryInput in{text, len < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(len)};
            xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
            if (!ctxt)
                return false;
            NodeBudget budget(ctxt, &in.fed);
            xmlDocPtr doc = xmlCtxtReadIO(ctxt, ReadFromMemory, nullptr, &in, nullptr, nullptr, kParseOptions);
            *success = Finish(ctxt, doc, budget);
            return true;
        });
    }

    bool get_parseError(CString& reason) override
    {
        if (m_error.empty())
            return false;
        return Guard([&] {
            reason = CString(m_error);
            return true;
        });
    }

protected:
    xmlNodePtr Node() override { return m_tree ? reinterpret_cast<xmlNodePtr>(m_tree->doc) : nullptr; }

private:
    void Fail(std::string reason) { m_error = std::move(reason); }

    // Takes the parse result: keeps a well-formed tree, else records the parser's message.
    bool Finish(xmlParserCtxtPtr ctxt, xmlDocPtr doc, const NodeBudget& budget)
    {
        bool ok = doc && ctxt->wellFormed && !budget.Exceeded();
        if (ok) {
            m_error.clear();
            try {
                m_tree = std::make_shared<Tree>(doc);
            } catch (...) {
                xmlFreeDoc(doc);
                xmlFreeParserCtxt(ctxt);
                throw;
            }
            DropBlankText(doc);
        } else {
            if (doc)
                xmlFreeDoc(doc);
            std::string reason = "the document is not well-formed";
            if (budget.Exceeded()) {
                reason = budget.Reason();
            } else if (const xmlError* e = xmlCtxtGetLastError(ctxt); e && e->message) {
                reason = ParserReason(*e);
            }
            Fail(std::move(reason));
        }
        xmlFreeParserCtxt(ctxt);
        return ok;
    }

    bool m_async = true;
    std::string m_error;
};

// ---- Forward-only reads ----

// The state of one streamed read, shared by its document node and every element handed out.
class StreamRead {
public:
    StreamRead() = default;
    ~StreamRead()
    {
        if (m_reader)
            xmlFreeTextReader(m_reader);
    }
    StreamRead(const StreamRead&) = delete;
    StreamRead& operator=(const StreamRead&) = delete;

    bool Open(const char* text, size_t len)
    {
        if (len > static_cast<size_t>(INT_MAX)) {
            Fail("the document is larger than 2 GB");
            return true;
        }
        m_reader = xmlReaderForMemory(text, static_cast<int>(len), nullptr, nullptr, kParseOptions);
        if (!m_reader)
            return false;
        xmlTextReaderSetStructuredErrorHandler(m_reader, OnError, this);
        return true;
    }

    // Reads the next node and accounts for it: 1 with the read standing on it, 0 at the end of
    // the text, -1 once the read has failed.
    int Step()
    {
        if (m_failed)
            return -1;
        m_atStart = false;
        const int rc = xmlTextReaderRead(m_reader);
        if (rc < 0) {
            FailFromParser();
            return -1;
        }
        if (rc == 0)
            return 0;
        const int type = xmlTextReaderNodeType(m_reader);
        long nodes = 0;
        if (type == XML_READER_TYPE_ELEMENT) {
            if (xmlTextReaderDepth(m_reader) >= static_cast<int>(kMaxDepth)) {
                Fail(DepthReason());
                return -1;
            }
            nodes = 1;
            if (xmlNodePtr n = xmlTextReaderCurrentNode(m_reader))
                for (xmlAttrPtr a = n->properties; a; a = a->next)
                    ++nodes;
            ++m_starts;
            m_atStart = true;
            m_sawRoot = true;
        } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_WHITESPACE ||
                   type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
            nodes = IsXmlBlank(xmlTextReaderConstValue(m_reader)) ? 0 : 1;
        } else if (type != XML_READER_TYPE_END_ELEMENT && type != XML_READER_TYPE_DOCUMENT_TYPE) {
            nodes = 1;
        }
        m_used += nodes;
        const long consumed = xmlTextReaderByteConsumed(m_reader);
        const size_t fed = consumed > 0 ? static_cast<size_t>(consumed) : 0;
        if (!WithinBudget(m_used, fed)) {
            Fail(NodesReason(m_used, fed));
            return -1;
        }
        return 1;
    }

    // Reads on until the end of the element that started as `start` at `depth` (nothing when
    // the read stands on that element's start and the element is empty).
    bool SkipTo(unsigned long start, int depth, bool empty)
    {
        if (m_atStart && m_starts == start && empty)
            return true;
        for (;;) {
            const int rc = Step();
            if (rc <= 0) {
                if (rc == 0)
                    Fail("the document is not well-formed");
                return false;
            }
            if (xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(m_reader) == depth)
                return true;
        }
    }

    void Fail(std::string reason)
    {
        if (!m_failed) {
            m_failed = true;
            m_reason = std::move(reason);
        }
    }

    xmlTextReaderPtr Reader() const { return m_reader; }
    bool Failed() const { return m_failed; }
    const std::string& Reason() const { return m_reason; }
    bool SawRoot() const { return m_sawRoot; }
    // True while the read stands on the start of element `start` and has read nothing after it.
    bool AtStart(unsigned long start) const { return !m_failed && m_atStart && m_starts == start; }
    unsigned long Starts() const { return m_starts; }

private:
    static void OnError(void* self, xmlErrorPtr error)
    {
        // The last error is kept, as a loaded document reports it, except that the parser's
        // stop at the depth limit gets the message a loaded document gives for that limit.
        auto* read = static_cast<StreamRead*>(self);
        if (!error || error->level < XML_ERR_ERROR || !error->message || read->m_depthStop)
            return;
        if (std::strncmp(error->message, "Excessive depth", 15) == 0) {
            read->m_depthStop = true;
            read->m_parserReason = DepthReason();
        } else {
            read->m_parserReason = ParserReason(*error);
        }
    }

    void FailFromParser()
    {
        Fail(m_parserReason.empty() ? std::string("the document is not well-formed") : m_parserReason);
    }

    xmlTextReaderPtr m_reader = nullptr;
    bool m_failed = false;
    std::string m_reason;
    std::string m_parserReason; // the parser's last error
    bool m_depthStop = false;   // the parser stopped at the depth limit
    long m_used = 0;            // nodes read so far, counted as a loaded document counts them
    unsigned long m_starts = 0; // element starts read so far
    bool m_atStart = false;     // the read stands on the start of element m_starts
    bool m_sawRoot = false;
};

using StreamReadPtr = std::shared_ptr<StreamRead>;

// The document node or an element of a streamed read.
class StreamNode final : public RefCounted<IXMLDOMNode> {
public:
    // The document node.
    explicit StreamNode(StreamReadPtr read) : m_read(std::move(read)), m_document(true), m_name("#document") {}
    // The element the read stands on.
    StreamNode(StreamReadPtr read, std::string name)
        : m_read(std::move(read)), m_start(m_read->Starts()), m_depth(xmlTextReaderDepth(m_read->Reader())),
          m_empty(xmlTextReaderIsEmptyElement(m_read->Reader()) == 1), m_name(std::move(name))
    {
    }

    bool get_nodeType(DOMNodeType* type) override
    {
        if (!type)
            return false;
        *type = m_document ? NODE_DOCUMENT : NODE_ELEMENT;
        return true;
    }
    bool get_nodeName(CString& name) override
    {
        return Guard([&] {
            name = CString(m_name);
            return true;
        });
    }
    bool get_nodeValue(CString&) override { return false; }
    bool get_text(CString& text) override
    {
        xmlNodePtr n = Expanded();
        if (!n)
            return false;
        return Guard([&] {
            text = CString(DescendantText(n));
            return true;
        });
    }
    bool get_xml(CString& xml) override
    {
        xmlNodePtr n = Expanded();
        if (!n)
            return false;
        return Guard([&] {
            std::string s;
            if (!DumpXml(xmlTextReaderCurrentDoc(m_read->Reader()), n, s))
                return false;
            xml = CString(std::move(s));
            return true;
        });
    }
    bool get_attributes(IXMLDOMNamedNodeMap**) override { return false; }
    bool hasChildNodes() override { return m_document || !m_empty; }
    bool get_childNodes(IXMLDOMNodeList**) override { return false; }

    void Walk(bool attributes, bool children, vt::xml::StreamSink& sink)
    {
        if (m_walked || m_read->Failed())
            return;
        if (m_document) {
            m_walked = true;
            if (children)
                WalkChildren(sink);
            return;
        }
        if (!m_read->AtStart(m_start))
            return;
        m_walked = true;
        if (attributes) {
            xmlNodePtr n = xmlTextReaderCurrentNode(m_read->Reader());
            CString name, value;
            for (xmlAttrPtr a = n ? n->properties : nullptr; a && !sink.Stopped(); a = a->next) {
                if (a->ns && a->ns->prefix) {
                    std::string qualified;
                    AppendQualifiedName(qualified, a->ns, a->name);
                    name = CString(std::move(qualified));
                } else {
                    name = Str(a->name);
                }
                SetAttributeValue(a, value);
                sink.OnAttribute(name, value);
            }
        }
        if (m_empty) {
            m_done = true;
            return;
        }
        if (children && !sink.Stopped())
            WalkChildren(sink);
    }

    // Reads past whatever of this element its walk left unread.
    void Finish()
    {
        if (!m_done && m_read->SkipTo(m_start, m_depth, m_empty))
            m_done = true;
    }

    const StreamReadPtr& Read() const { return m_read; }

private:
    void WalkChildren(vt::xml::StreamSink& sink)
    {
        xmlTextReaderPtr r = m_read->Reader();
        for (;;) {
            const int rc = m_read->Step();
            if (rc <= 0) {
                if (rc == 0 && !m_document)
                    m_read->Fail("the document is not well-formed");
                m_done = rc == 0;
                return;
            }
            const int type = xmlTextReaderNodeType(r);
            if (type == XML_READER_TYPE_END_ELEMENT && !m_document && xmlTextReaderDepth(r) == m_depth) {
                m_done = true;
                return;
            }
            if (type == XML_READER_TYPE_ELEMENT) {
                xmlNodePtr n = xmlTextReaderCurrentNode(r);
                std::string name;
                if (n && n->ns && n->ns->prefix)
                    AppendQualifiedName(name, n->ns, n->name);
                else
                    name = Str(n ? n->name : nullptr);
                auto* child = new StreamNode(m_read, std::move(name));
                sink.OnElement(child->m_name.c_str(), child);
                child->Finish();
                child->Release();
            } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) {
                const xmlChar* value = xmlTextReaderConstValue(r);
                if (type == XML_READER_TYPE_CDATA || !IsXmlBlank(value))
                    sink.OnText(Str(value));
            }
            if (sink.Stopped())
                return;
        }
    }

    // The element with its whole subtree read in, while the read stands on its start.
    xmlNodePtr Expanded()
    {
        if (m_document || !m_read->AtStart(m_start))
            return nullptr;
        return xmlTextReaderExpand(m_read->Reader());
    }

    StreamReadPtr m_read;
    bool m_document = false;
    unsigned long m_start = 0;
    int m_depth = -1;
    bool m_empty = false;
    std::string m_name;
    bool m_walked = false;
    bool m_done = false;
};


} // namespace

IXMLDOMDocument* CreateXMLDOMDocument()
{
    InitLibrary();
    return new (std::nothrow) DomDocument();
}

namespace vt::xml {

IXMLDOMNode* OpenStream(const char* text, size_t len)
{
    InitLibrary();
    try {
        auto read = std::make_shared<StreamRead>();
        if (!read->Open(text ? text : "", text ? len : 0))
            return nullptr;
        return new StreamNode(std::move(read));
    } catch (...) {
        return nullptr;
    }
}

bool IsStreamNode(IXMLDOMNode* node)
{
    return dynamic_cast<StreamNode*>(node) != nullptr;
}

void WalkStream(IXMLDOMNode* node, bool attributes, bool children, StreamSink& sink)
{
    if (auto* n = dynamic_cast<StreamNode*>(node))
        n->Walk(attributes, children, sink);
}

bool CloseStream(IXMLDOMNode* document, std::string& reason)
{
    auto* n = dynamic_cast<StreamNode*>(document);
    if (!n) {
        reason = "not a streamed document";
        return false;
    }
    StreamRead& read = *n->Read();
    while (read.Step() == 1) {
    }
    if (!read.Failed() && !read.SawRoot())
        read.Fail("the document is not well-formed");
    if (read.Failed()) {
        reason = read.Reason();
        return false;
    }
    return true;
}

} // namespace vt::xml
