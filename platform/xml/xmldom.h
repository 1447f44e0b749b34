// xmldom.h: the XML DOM document, nodes, attribute maps and child lists that the XML walker reads.
//
// The document parses a file or a text held in memory into a node tree. Every object here is
// reference counted: a creating call hands out one reference (count 1), AddRef takes another
// and Release gives one back, freeing the object at 0. A node keeps the parsed tree alive, so
// nodes stay usable after their document was released.
//
// Text is UTF-8: names, values and text come out as UTF-8 bytes whatever the document's declared
// encoding; character references (&#233;) and the five predefined entities are resolved.
//
// Input from outside is parsed safely: no network access, no DTD or other external file is ever
// read, and entities that a document declares itself are not expanded (their references stay in
// the text as "&name;"). A document that tries to amplify itself through nested entities, nests
// elements deeper than 1024 levels, holds more nodes than its size allows (100,000 nodes and
// one more per 6 bytes read) or holds a single text, name or attribute value beyond the
// parser's default limits (about 10 MB of text) fails to load, with a message that names the
// limit; an honest document of any size is read.
//
// Text nodes that hold only blanks, tabs and line breaks (the indentation between elements) are
// not kept; CDATA sections are kept as they are.
//
// Error contract: nothing is thrown. Calls that produce a value return true and set their out
// parameter, or return false and leave it untouched; a failed load reports false through
// *success and a message through get_parseError.
#pragma once

#include "platform/mfc/CString.h"

// Node kinds, with the numbers the walker branches on.
enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

class IXMLDOMNamedNodeMap;
class IXMLDOMNodeList;

// One node of a parsed document (the document itself, an element, an attribute, a text ...).
class IXMLDOMNode {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    virtual bool get_nodeType(DOMNodeType* type) = 0;
    // Qualified name of an element or attribute ("prefix:local" when prefixed), the target of
    // a processing instruction, "#text", "#cdata-section", "#comment" or "#document".
    virtual bool get_nodeName(CString& name) = 0;
    // The value of an attribute, text, CDATA section, comment or processing instruction.
    // Elements and documents have no string value: false.
    virtual bool get_nodeValue(CString& value) = 0;
    // The text of the node and all its descendants, in document order (text and CDATA only;
    // comments and processing instructions inside an element add nothing).
    virtual bool get_text(CString& text) = 0;
    // The node's XML source (the whole document, with its declaration, for the document node).
    virtual bool get_xml(CString& xml) = 0;
    // The attribute map of an element (a new reference); false for every other kind of node.
    virtual bool get_attributes(IXMLDOMNamedNodeMap** map) = 0;
    virtual bool hasChildNodes() = 0;
    // The node's children in document order (a new reference; empty for leaf nodes).
    virtual bool get_childNodes(IXMLDOMNodeList** list) = 0;

protected:
    virtual ~IXMLDOMNode() = default;
};

// An element's attributes, in document order.
class IXMLDOMNamedNodeMap {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual bool get_length(long* length) = 0;
    // The attribute at index (a new reference); false when index is out of range.
    virtual bool get_item(long index, IXMLDOMNode** item) = 0;

protected:
    virtual ~IXMLDOMNamedNodeMap() = default;
};

// A node's children, in document order.
class IXMLDOMNodeList {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual bool get_length(long* length) = 0;
    // The child at index (a new reference); false when index is out of range.
    virtual bool get_item(long index, IXMLDOMNode** item) = 0;

protected:
    virtual ~IXMLDOMNodeList() = default;
};

// A document: empty until a load succeeds; then it is the tree's document node.
class IXMLDOMDocument : public IXMLDOMNode {
public:
    // Loading is always synchronous; the flag is kept for callers that set it.
    virtual void put_async(bool async) = 0;
    // Parses a file (Windows-form or POSIX path). *success tells whether the document loaded;
    // a failed load leaves the document empty. The call itself fails only for a null argument.
    virtual bool load(const char* path, bool* success) = 0;
    // Parses a text held in memory (len bytes; -1 for a zero-terminated text).
    virtual bool loadXML(const char* text, int len, bool* success) = 0;
    bool loadXML(const CString& text, bool* success) { return loadXML(text.GetString(), text.GetLength(), success); }
    // Why the last load failed ("line N: message"), or false when it did not fail.
    virtual bool get_parseError(CString& reason) = 0;
};

// Creates an empty document (one reference), or null when no memory is left.
IXMLDOMDocument* CreateXMLDOMDocument();
