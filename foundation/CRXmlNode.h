// CRXmlNode.h: the XML document walker. One walker visits one DOM node: its attributes, then
// its direct children, through virtual callbacks that a reader overrides.
//
// A reader for a reply is made without a node, loads the reply (LoadText) and is walked; for a
// child element it wants to read in depth it makes another walker on that child and walks it.
// Attributes come in document order, children in document order; a walker never descends by
// itself. Text is UTF-8.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/xml/xmldom.h"

class CRXmlNode {
public:
    // Keeps the node (may be null) and takes a reference on it.
    CRXmlNode(BOOL walkAttributes, BOOL walkChildren, IXMLDOMNode* node = nullptr);
    // Releases the document and the node when present.
    virtual ~CRXmlNode();
    CRXmlNode(const CRXmlNode&) = delete;
    CRXmlNode& operator=(const CRXmlNode&) = delete;

    // Load a document from a file or from a text and make its document node the walked node
    // (whatever the walker held before is released). 1 on success; else 0 with error set to
    // "Can't create document object", "Can't load file \"<path>\"" or "Can't load text
    // \"<text>\"", and no document.
    BOOL LoadFile(const char* path, CString& error);
    BOOL LoadText(const char* text, CString& error);

    // Starts a forward-only read of a text (which must stay unchanged until EndStream): the
    // document becomes the walked node, but no tree is kept. Walking hands out the same
    // attributes, elements and texts as for a loaded text; each element can be walked, or asked
    // for its text, only from the callback that hands it out, and is gone once that returns.
    // Whether the text is well-formed is known only at the end: EndStream. 1, or 0 with error
    // "Can't create document object".
    BOOL StreamText(const char* text, CString& error);
    // Ends a read StreamText started: reads what is left of the text. 1 when the whole text was
    // well-formed and within the document limits; else 0 with error "Can't load text
    // \"<text>\"", as LoadText gives it (what the walk handed out is then to be thrown away).
    BOOL EndStream(CString& error);

    // Visits the node's attributes (when walkAttributes) and then its children (when
    // walkChildren), until a callback sets stop. Element children go to OnElement, text and
    // CDATA children to OnText; comments and processing instructions are skipped.
    void Walk();

    // Each attribute. The base decodes the value's remaining character references
    // (DecodeXmlEntities) and calls OnValue(name, decoded value, null).
    virtual void OnAttribute(const char* name, const char* value);
    // Each text or CDATA child. The base does nothing.
    virtual void OnText(const char* text);
    // Each element child. The base calls OnValue(name, null, node).
    virtual void OnElement(const char* name, IXMLDOMNode* node);
    // The one callback a reader usually implements: a named text, or a child node to walk.
    // The base does nothing.
    virtual void OnValue(const char* name, const char* text, IXMLDOMNode* node);

    BOOL walkAttributes;
    BOOL walkChildren;
    BOOL stop;                 // cleared by Walk; a callback sets it to end the walk
    IXMLDOMDocument* doc;      // the loaded document (one reference), or null
    IXMLDOMNode* node;         // the walked node (one reference), or null

private:
    BOOL Load(const char* source, bool fromFile, CString& error);
    void Drop();

    const char* m_streamText = nullptr; // the text of a streamed read, until EndStream
};

// The node's name.
BOOL GetXmlNodeName(IXMLDOMNode* node, CString& out);
// The node's value when it has a string value; otherwise out becomes empty.
BOOL GetXmlNodeValue(IXMLDOMNode* node, CString& out);
// The node's text with that of its descendants.
BOOL GetXmlNodeText(IXMLDOMNode* node, CString& out);
// The node's XML source.
BOOL GetXmlNodeXml(IXMLDOMNode* node, CString& out);

// Decodes, in place and from left to right, the character references left in a text that
// was escaped twice: &amp; &apos; &gt; &lt; &quot; (names in any case), &nbsp; as a blank,
// and &#<decimal digits>; from 1 to 255 as the UTF-8 bytes of that character (other values
// are removed). Any other "&" is copied as it is. Returns the new length, never more than
// the old one.
int DecodeXmlEntities(CString& text);
