// CQrvXmlMfg.h: readers of manufacturers (contacts, keys, lists, product groups, products,
// property values, system maps) and of data mappings.
#pragma once

#include "portal/CQrvMemMfg.h"
#include "portal/CQrvXmlNode.h"

QRV_XML_READER(CQrvXmlMfg, CQrvMemMfg);
QRV_XML_READER(CQrvXmlContact, CQrvMemContact);
QRV_XML_READER(CQrvXmlKey, CQrvMemKey);
QRV_XML_READER(CQrvXmlPmGroup, CQrvMemPmGroup);
QRV_XML_READER(CQrvXmlPmNode, CQrvMemPmNode);
QRV_XML_READER(CQrvXmlPropVal, CQrvMemPropVal);
QRV_XML_READER(CQrvXmlMap, CQrvMemMap);

// A data mapping; its nmap, e and t children are read as the mapping itself, e and t
// telling what an xpath attribute fills (entity side, target side).
class CQrvXmlNmap : public CQrvXmlReader {
public:
    enum { MODE_NONE = 0, MODE_ENTITY = 1, MODE_TARGET = 2 };
    CQrvXmlNmap(CQrvMemNmap* target, IXMLDOMNode* xml, int mode = MODE_NONE)
        : CQrvXmlReader(xml), m_target(target), m_mode(mode)
    {
    }
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

private:
    CQrvMemNmap* m_target;
    int m_mode;
};
