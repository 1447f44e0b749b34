// CQrvXmlMfg.cpp: reading manufacturers with their contacts, keys, lists and product groups,
// products and their values, system maps, and data mappings.
#include "portal/CQrvXmlMfg.h"

namespace {

// Turns the XML of manufacturers and data mappings into in-memory objects by looking up each name
// in a keyword table and storing its text in the target object. Walk feeds OnValue, which fills a
// field or starts a further reader on the child node. A grouping element such as mfgKey or product
// gets a container attached to the target and a second reader of the same class, which keeps the
// target but works with the container as m_current. The entries inside are then read into that
// container, so the container has to be made before its entries are met.
enum {
    M_ID, M_REF, M_NAME, M_IMG, M_FIRMSIZE, M_FIRMRANK, M_CONTACT, M_MFGKEY, M_MFGLIST, M_PMDATA, M_KEY,
    M_LIST, M_PMGROUP, M_IGNORED,
};
// Each row carries its own code, so row order need not follow the enum; the row with the null name
// ends the table and must stay last. imageREF has a code but no case in OnValue, so its value is
// dropped.
const CRKeyword kMfgKeys[] = {
    {M_ID, "mfgID"},         {M_REF, "cvREF"},       {M_NAME, "name"},       {M_IMG, "img"},
    {M_FIRMSIZE, "firmSize"}, {M_FIRMRANK, "firmRank"}, {M_CONTACT, "contactInfo"}, {M_MFGKEY, "mfgKey"},
    {M_MFGLIST, "mfgList"},  {M_PMDATA, "pmdata"},   {M_KEY, "key"},         {M_LIST, "list"},
    {M_PMGROUP, "pmgroup"},  {M_IGNORED, "imageREF"}, {0, nullptr},
};

enum { C_NAME, C_STREET, C_STREET2, C_CITY, C_STATE, C_POSTAL, C_PHONE, C_EMAIL, C_URI };
// The closing row has code 0, the same as C_NAME, so the end can be told only by the null name.
const CRKeyword kContactKeys[] = {
    {C_NAME, "contactName"}, {C_STREET, "streetAddress"}, {C_STREET2, "streetAddress2"},
    {C_CITY, "city"},        {C_STATE, "state"},          {C_POSTAL, "postalCode"},
    {C_PHONE, "telephone"},  {C_EMAIL, "email"},          {C_URI, "uri"},
    {0, nullptr},
};

enum { K_KEY, K_VALUE, K_URI };
const CRKeyword kKeyKeys[] = {{K_KEY, "key"}, {K_VALUE, "value"}, {K_URI, "uri"}, {0, nullptr}};

enum { G_ID, G_REF, G_DESC, G_TYPE, G_PRODUCT, G_SHARED, G_SYSMAP, G_PMN, G_PROP, G_MAP };
// prop occurs here and in kPmNodeKeys: here it is an entry of a shared section, there a direct
// child of a product node.
const CRKeyword kPmGroupKeys[] = {
    {G_ID, "pmgroupID"}, {G_REF, "cvREF"},  {G_DESC, "desc"},          {G_TYPE, "type"},
    {G_PRODUCT, "product"}, {G_SHARED, "shared"}, {G_SYSMAP, "systemMapping"}, {G_PMN, "pmn"},
    {G_PROP, "prop"},    {G_MAP, "map"},    {0, nullptr},
};

enum { N_ID, N_MODEL, N_IMG, N_PROP, N_IGNORED };
const CRKeyword kPmNodeKeys[] = {
    {N_ID, "pmnID"}, {N_MODEL, "model"}, {N_IMG, "img"}, {N_PROP, "prop"}, {N_IGNORED, "imageREF"}, {0, nullptr},
};

enum { V_ID, V_REF, V_NAME, V_DESC, V_DISPVALUE, V_LISTREF, V_LISTTYPE, V_CATALOG };
const CRKeyword kPropValKeys[] = {
    {V_ID, "propID"},         {V_REF, "cvREF"},       {V_NAME, "name"},         {V_DESC, "desc"},
    {V_DISPVALUE, "dispValue"}, {V_LISTREF, "listREF"}, {V_LISTTYPE, "listType"}, {V_CATALOG, "catalog"},
    {0, nullptr},
};

// The one name has code 0, which CQrvXmlMap::OnValue compares with directly, so there is no enum
// to keep in step.
const CRKeyword kMapKeys[] = {{0, "snREF"}, {0, nullptr}};

enum { X_XPATH, X_NMAP, X_E, X_T, X_IGNORED };
// Several names may share a code: these four all end in the default case of OnValue.
const CRKeyword kNmapKeys[] = {
    {X_XPATH, "xpath"},    {X_NMAP, "nmap"},    {X_E, "e"},          {X_T, "t"},
    {X_IGNORED, "anodeREF"}, {X_IGNORED, "desc"}, {X_IGNORED, "extra"}, {X_IGNORED, "nmapID"},
    {0, nullptr},
};

} // namespace

// Serves the manufacturer element and the sections below it. A section reader keeps the same
// m_target, so a name or id met directly inside a section is still written to the manufacturer.
void CQrvXmlMfg::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    const int key = Lookup(kMfgKeys, name);
    switch (key) {
    case M_ID: Text(m_target->id, text); break;
    case M_REF: Text(m_target->ref, text); break;
    case M_NAME: Text(m_target->name, text); break;
    case M_IMG: Text(m_target->img, text); break;
    case M_FIRMSIZE: Int(m_target->firmSize, text); break;
    case M_FIRMRANK: Int(m_target->firmRank, text); break;
    case M_CONTACT:
        if (xml) {
            // The contact is filled in place through GetContact, not created and added as a child
            // like the sections below.
            CQrvXmlContact contact(m_target->GetContact(), xml);
            contact.Walk();
        }
        break;
    case M_MFGKEY:
    case M_MFGLIST:
    case M_PMDATA:
        if (xml) {
            // Only the three labels above reach this line, so pmdata is what remains when both
            // tests fail. A further label in this group needs its own test here, or it would get
            // QRVMEM_PMDATA.
            const int kind = key == M_MFGKEY ? QRVMEM_MFGKEY : key == M_MFGLIST ? QRVMEM_LISTS : QRVMEM_PMDATA;
            auto* section = new CQrvMemCont(kind);
            // Attached before the walk, so an element without entries still leaves an empty
            // section, and two mfgList elements leave two sections.
            m_target->AddChild(section);
            CQrvXmlMfg reader(m_target, xml, section);
            reader.Walk();
        }
        break;
    // Here key is an element holding an entry; the key inside that entry is plain text and is read
    // by CQrvXmlKey. The kind given must match the one the mfgKey section was built with above.
    case M_KEY: ReadInto<CQrvXmlKey, CQrvMemKey>(m_current, QRVMEM_MFGKEY, xml); break;
    case M_LIST: ReadInto<CQrvXmlList, CQrvMemList>(m_current, QRVMEM_LISTS, xml); break;
    case M_PMGROUP: ReadInto<CQrvXmlPmGroup, CQrvMemPmGroup>(m_current, QRVMEM_PMDATA, xml); break;
    default: break;
    }
}

void CQrvXmlContact::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    CQrvMemContact* c = m_target;
    switch (Lookup(kContactKeys, name)) {
    case C_NAME: Text(c->contactName, text); break;
    case C_STREET: Text(c->streetAddress, text); break;
    case C_STREET2: Text(c->streetAddress2, text); break;
    case C_CITY: Text(c->city, text); break;
    case C_STATE: Text(c->state, text); break;
    case C_POSTAL: Text(c->postalCode, text); break;
    case C_PHONE: Text(c->telephone, text); break;
    case C_EMAIL: Text(c->email, text); break;
    case C_URI: Text(c->uri, text); break;
    default: break;
    }
}

void CQrvXmlKey::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kKeyKeys, name)) {
    case K_KEY: Text(m_target->key, text); break;
    case K_VALUE: Text(m_target->value, text); break;
    case K_URI: Text(m_target->uri, text); break;
    default: break;
    }
}

// Works in two steps like the manufacturer reader. For a pmn inside product, the first call makes
// a QRVMEM_PRODUCT container and walks the element with a second reader; that reader then meets
// pmn and reads it into m_current.
void CQrvXmlPmGroup::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    const int key = Lookup(kPmGroupKeys, name);
    switch (key) {
    case G_ID: Text(m_target->id, text); break;
    case G_REF: Text(m_target->ref, text); break;
    case G_DESC: Text(m_target->desc, text); break;
    case G_TYPE: Text(m_target->type, text); break;
    case G_PRODUCT:
    case G_SHARED:
    case G_SYSMAP:
        if (xml) {
            // sysMapping's kind is the fallback, reached when key is neither G_PRODUCT nor
            // G_SHARED.
            const int kind = key == G_PRODUCT ? QRVMEM_PRODUCT : key == G_SHARED ? QRVMEM_SHARED : QRVMEM_SYSMAPPING;
            auto* section = new CQrvMemCont(kind);
            m_target->AddChild(section);
            CQrvXmlPmGroup reader(m_target, xml, section);
            reader.Walk();
        }
        break;
    case G_PMN: ReadInto<CQrvXmlPmNode, CQrvMemPmNode>(m_current, QRVMEM_PRODUCT, xml); break;
    case G_PROP: ReadInto<CQrvXmlPropVal, CQrvMemPropVal>(m_current, QRVMEM_SHARED, xml); break;
    case G_MAP: ReadInto<CQrvXmlMap, CQrvMemMap>(m_current, QRVMEM_SYSMAPPING, xml); break;
    default: break;
    }
}

void CQrvXmlPmNode::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kPmNodeKeys, name)) {
    case N_ID: Text(m_target->id, text); break;
    case N_MODEL: Text(m_target->model, text); break;
    case N_IMG: Text(m_target->img, text); break;
    // Goes straight to the product node through ReadChild, with no section between, unlike a prop
    // of the group.
    case N_PROP: ReadChild<CQrvXmlPropVal, CQrvMemPropVal>(m_target, xml); break;
    default: break;
    }
}

void CQrvXmlPropVal::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    CQrvMemPropVal* v = m_target;
    switch (Lookup(kPropValKeys, name)) {
    case V_ID: Text(v->id, text); break;
    case V_REF: Text(v->ref, text); break;
    case V_NAME: Text(v->name, text); break;
    case V_DESC: Text(v->desc, text); break;
    case V_DISPVALUE: Text(v->dispValue, text); break;
    case V_LISTREF: Text(v->listREF, text); break;
    case V_LISTTYPE: Text(v->listType, text); break;
    case V_CATALOG: Flag(v->catalog, text); break;
    default: break;
    }
}

void CQrvXmlMap::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    // Relies on Lookup giving something other than 0 for an unknown name; otherwise any name would
    // overwrite snREF.
    if (Lookup(kMapKeys, name) == 0)
        Text(m_target->snREF, text);
}

// All levels of a mapping write to one target, and m_mode decides which side an xpath belongs to.
// An xpath of e goes to entityXpath and one of t to targetXpath.
void CQrvXmlNmap::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    const int key = Lookup(kNmapKeys, name);
    switch (key) {
    case X_XPATH:
        if (m_mode == MODE_ENTITY)
            Text(m_target->entityXpath, text);
        else if (m_mode == MODE_TARGET)
            Text(m_target->targetXpath, text);
        // In MODE_NONE the xpath is dropped, as happens for one placed directly on the mapping or
        // on an nmap child.
        break;
    case X_NMAP:
    case X_E:
    case X_T:
        if (xml) {
            // The mode comes from the child's own name and is not inherited: an nmap inside e
            // starts again with MODE_NONE.
            CQrvXmlNmap same(m_target, xml, key == X_E ? MODE_ENTITY : key == X_T ? MODE_TARGET : MODE_NONE);
            same.Walk();
        }
        break;
    default: break;
    }
}
