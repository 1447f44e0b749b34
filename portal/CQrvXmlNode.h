// CQrvXmlNode.h: readers of the system breakdown: systems, breakdown nodes, property
// definitions and references, functions, value lists and items, units and conversions,
// history records and images.
#pragma once

#include "portal/CQrvMemNode.h"
#include "portal/CQrvXmlReader.h"

// Declares a reader class that fills one model node and keeps a current container (a reader
// of an element without children of its own leaves it unused).
#define QRV_XML_READER(Reader, Node)                                                               \
    class Reader : public CQrvXmlReader {                                                          \
    public:                                                                                        \
        Reader(Node* target, IXMLDOMNode* xml, CQrvMemCont* current = nullptr)                     \
            : CQrvXmlReader(xml), m_target(target), m_current(current)                             \
        {                                                                                          \
        }                                                                                          \
        void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;              \
                                                                                                   \
    private:                                                                                       \
        Node* m_target;                                                                            \
        [[maybe_unused]] CQrvMemCont* m_current;                                                   \
    }

QRV_XML_READER(CQrvXmlSystem, CQrvMemSystem);
QRV_XML_READER(CQrvXmlPropDefn, CQrvMemPropDefn);
QRV_XML_READER(CQrvXmlPropRef, CQrvMemPropRef);
QRV_XML_READER(CQrvXmlFunction, CQrvMemFunction);
QRV_XML_READER(CQrvXmlList, CQrvMemList);
QRV_XML_READER(CQrvXmlListItem, CQrvMemListItem);
QRV_XML_READER(CQrvXmlUom, CQrvMemUom);
QRV_XML_READER(CQrvXmlUomConv, CQrvMemUomConv);
QRV_XML_READER(CQrvXmlHistory, CQrvMemHistory);
QRV_XML_READER(CQrvXmlImage, CQrvMemImage);

// A breakdown node (root or node element). The definitions of one propList get the orders
// 0, 10, 20 ... from the counter of the reader that reads that propList.
class CQrvXmlNode : public CQrvXmlReader {
public:
    CQrvXmlNode(CQrvMemNode* target, IXMLDOMNode* xml, CQrvMemCont* current = nullptr)
        : CQrvXmlReader(xml), m_target(target), m_current(current)
    {
    }
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

    int order = 0;

private:
    CQrvMemNode* m_target;
    CQrvMemCont* m_current;
};
