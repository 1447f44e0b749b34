// xmlstream.h: reading a document forward only, without keeping its tree.
//
// A loaded document (xmldom.h) holds its whole tree, which takes many times the size of the
// text. A streamed read hands out the same nodes, names, attribute values and texts in document
// order, but keeps only the element being read and its ancestors: once the read has passed an
// element, its subtree is gone. The parser settings and limits are those of a loaded document
// (no network, no external files, no expansion of declared entities, depth, node budget and
// amplification limits), with the same messages; blank texts are skipped the same way.
//
// The document node and the elements a walk hands out are IXMLDOMNode objects (reference
// counted as in xmldom.h) that answer get_nodeType, get_nodeName and hasChildNodes; get_text
// and get_xml answer only while the read stands at the element (before its walk has read
// past its start). Attribute maps and child lists are not available: a streamed node is read
// through WalkStream.
//
// Whether the text was well-formed and within the limits is known only at the end: CloseStream
// reads what is left and reports it. A caller keeps nothing it built from a read that fails.
#pragma once

#include <cstddef>
#include <string>

#include "platform/xml/xmldom.h"

namespace vt::xml {

// What the walk of a streamed node hands out.
class StreamSink {
public:
    // Each attribute of the walked element, in document order (value as get_nodeValue gives it).
    virtual void OnAttribute(const char* name, const char* value) = 0;
    // Each child element; element may be walked (WalkStream) or asked for its text before the
    // call returns. Whatever of it was not read is skipped afterwards.
    virtual void OnElement(const char* name, IXMLDOMNode* element) = 0;
    // Each text or CDATA child that holds more than blanks.
    virtual void OnText(const char* text) = 0;
    // True ends the walk: checked after each callback.
    virtual bool Stopped() const = 0;

protected:
    ~StreamSink() = default;
};

// Starts a forward-only read of the len bytes at text, which must stay unchanged until the read
// is closed and every node released. Returns the document node (one reference), or null when
// memory runs out.
IXMLDOMNode* OpenStream(const char* text, size_t len);

// True when node is a node of a streamed read.
bool IsStreamNode(IXMLDOMNode* node);

// Walks a streamed node: its attributes (when attributes), then its children (when children),
// into sink. A node is walked once, and only while the read stands at its start: a second walk,
// or a walk of a node the read has passed, hands out nothing. A failed read hands out nothing
// more.
void WalkStream(IXMLDOMNode* node, bool attributes, bool children, StreamSink& sink);

// Reads what is left of the document of a streamed read (document: the node OpenStream gave).
// True when the whole text was read, well-formed and within the limits; else false with reason
// set to the message a loaded document's get_parseError would give.
bool CloseStream(IXMLDOMNode* document, std::string& reason);

} // namespace vt::xml
