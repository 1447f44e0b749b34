// CQrvXmlProj.h: readers of projects: the project with its metadata and users, page
// instances and their values.
#pragma once

#include "portal/CQrvMemProj.h"
#include "portal/CQrvXmlNode.h"

QRV_XML_READER(CQrvXmlProj, CQrvMemProj);
QRV_XML_READER(CQrvXmlMetadata, CQrvMemMetadata);
QRV_XML_READER(CQrvXmlInst, CQrvMemInst);

// A user: its text content (directly or inside privilege) is the privilege text.
class CQrvXmlUser : public CQrvXmlReader {
public:
    CQrvXmlUser(CQrvMemUser* target, IXMLDOMNode* xml) : CQrvXmlReader(xml), m_target(target) {}
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;
    void OnText(const char* text) override;

private:
    CQrvMemUser* m_target;
};

// A page value: its text content is the value (text and CDATA pieces joined).
class CQrvXmlPVal : public CQrvXmlReader {
public:
    CQrvXmlPVal(CQrvMemPVal* target, IXMLDOMNode* xml) : CQrvXmlReader(xml), m_target(target) {}
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;
    void OnText(const char* text) override;

private:
    CQrvMemPVal* m_target;
};

// The first character of an instance's deleted text: T/t/Y/y 1, G/g 2, anything else 0.
int QrvDeletedParse(const char* text);
