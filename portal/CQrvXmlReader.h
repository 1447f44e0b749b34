// CQrvXmlReader.h: what every portal reply reader shares: the walker base with attribute and
// child walking on, and the small steps the readers' item handlers are made of.
//
// A reader looks each attribute or child element name up in its keyword table (exact case).
// A name it does not know is skipped with its subtree. A name it knows arrives either as an
// attribute (text set, no node) or as an element (node set, no text): text fields take an
// element as an empty text; typed fields, child nodes, containers and same-node reads take
// only their own form and skip the other.
#pragma once

#include "foundation/CRKeyword.h"
#include "foundation/CRXmlNode.h"
#include "portal/CQrvMem.h"

class CQrvXmlReader : public CRXmlNode {
protected:
    explicit CQrvXmlReader(IXMLDOMNode* xml) : CRXmlNode(TRUE, TRUE, xml) {}

    // The table entry's value for name, or -1 when the table lacks it.
    static int Lookup(const CRKeyword* table, const char* name)
    {
        const CRKeyword* k = FindKeywordByName(table, name);
        return k ? k->value : -1;
    }
    // Text field: the attribute's text; an element of that name gives an empty text.
    static void Text(CString& field, const char* text) { field = text ? text : ""; }
    // Integer field (attribute only).
    static void Int(int& field, const char* text);
    // Flag field through IsTrueText (attribute only).
    static void Flag(BOOL& field, const char* text);

    // Child node: a new Node appended to parent, read by a Reader on the element.
    template <class Reader, class Node>
    static Node* ReadChild(CQrvMemCont* parent, IXMLDOMNode* xml)
    {
        if (!parent || !xml)
            return nullptr;
        Node* node = new Node;
        parent->AddChild(node);
        Reader reader(node, xml);
        reader.Walk();
        return node;
    }
    // Child node in the reader's current container, taken only when that container is of
    // the section kind the element belongs in; otherwise the element is skipped.
    template <class Reader, class Node>
    static Node* ReadInto(CQrvMemCont* current, int kind, IXMLDOMNode* xml)
    {
        if (!current || current->kind != kind)
            return nullptr;
        return ReadChild<Reader, Node>(current, xml);
    }
};
