// CQrvXmlRoot.h: the reader of a whole portal reply (CQrvXmlRoot), of a failed query
// (CQrvXmlQueryErr) and of the user discovery record with its privileges and systems.
//
// QrvParseReply loads a reply text, reads it into a new document and links the document's
// references. The reply fails (no document, an error text) when the text is not well-formed
// XML, when its root element is queryFailure (the error is the element's exception) or when
// its root element is outside the vocabulary ("Unexpected root property \"<name>\"").
// Unknown names below the root element are skipped and the reply succeeds.
#pragma once

#include "portal/CQrvMemProj.h"
#include "portal/CQrvXmlReader.h"

class CQrvXmlRoot : public CQrvXmlReader {
public:
    // A reader of the document root; current is the section container that the elements it
    // meets are appended to (null at the top).
    CQrvXmlRoot(CQrvMemRoot* root, IXMLDOMNode* xml, CQrvMemCont* current = nullptr);
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

    BOOL failed = FALSE;
    CString date, message, xpath; // of a queryFailure, or the unexpected-name message
    CQrvMemCont* current;

private:
    void Fail(const char* name);
    CQrvMemRoot* m_root;
};

// Fills the reading root reader's date, message (the exception) and xpath.
class CQrvXmlQueryErr : public CQrvXmlReader {
public:
    CQrvXmlQueryErr(CQrvXmlRoot* root, IXMLDOMNode* xml) : CQrvXmlReader(xml), m_root(root) {}
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

private:
    CQrvXmlRoot* m_root;
};

class CQrvXmlDiscovery : public CQrvXmlReader {
public:
    CQrvXmlDiscovery(CQrvMemDiscovery* target, IXMLDOMNode* xml, CQrvMemCont* current = nullptr)
        : CQrvXmlReader(xml), m_target(target), m_current(current)
    {
    }
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

private:
    CQrvMemDiscovery* m_target;
    CQrvMemCont* m_current;
};

class CQrvXmlPriv : public CQrvXmlReader {
public:
    CQrvXmlPriv(CQrvMemPriv* target, IXMLDOMNode* xml) : CQrvXmlReader(xml), m_target(target) {}
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

private:
    CQrvMemPriv* m_target;
};

class CQrvXmlSys : public CQrvXmlReader {
public:
    CQrvXmlSys(CQrvMemSys* target, IXMLDOMNode* xml) : CQrvXmlReader(xml), m_target(target) {}
    void OnValue(const char* name, const char* text, IXMLDOMNode* xml) override;

private:
    CQrvMemSys* m_target;
};

// Reads a reply into a new, linked document owned by the caller; on failure null, with error
// set to the loader's message, the query failure's exception or the unexpected-name message.
CQrvMemRoot* QrvParseReply(const char* reply, CString& error);
