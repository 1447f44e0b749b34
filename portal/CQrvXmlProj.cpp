// CQrvXmlProj.cpp: reading projects, their metadata and users, page instances and values.
#include "portal/CQrvXmlProj.h"

namespace {

// The values count up from 0, so none can equal the -1 that Lookup gives for a name missing from
// the table; such a name falls to the switch's default and is skipped.
enum {
    J_PROJID, J_NAME, J_TYPE, J_ACTIVESYSTEM, J_PROJTYPEREF, J_PROJECTNUMBER, J_STATUS, J_CHANGEDATE,
    J_CHANGEUSER, J_CREATEDATE, J_CREATEUSER, J_METADATA, J_INSTANCE, J_INST,
};
// The closing entry has the value 0, which is also J_PROJID, so only its null name can mark the
// end of the table.
const CRKeyword kProjKeys[] = {
    {J_PROJID, "projID"},
    {J_NAME, "name"},
    {J_TYPE, "type"},
    {J_ACTIVESYSTEM, "activeSystem"},
    {J_PROJTYPEREF, "projTypeREF"},
    {J_PROJECTNUMBER, "projectNumber"},
    {J_STATUS, "status"},
    {J_CHANGEDATE, "change_date"},
    {J_CHANGEUSER, "change_user"},
    {J_CREATEDATE, "create_date"},
    {J_CREATEUSER, "create_user"},
    {J_METADATA, "metadata"},
    {J_INSTANCE, "instance"},
    {J_INST, "inst"},
    {0, nullptr},
};

enum {
    M_CLIENT, M_BUDGET, M_SIZE, M_CONTACT, M_STREET, M_STREET2, M_CITY, M_STATE, M_POSTAL, M_SAME, M_USER,
    M_IGNORED,
};
// Several names may share one value: customer and address both mean "read on into the same
// metadata". The M_IGNORED names have no case of their own and end in default, exactly as unknown
// names do.
const CRKeyword kMetadataKeys[] = {
    {M_CLIENT, "client"},           {M_BUDGET, "budget"},   {M_SIZE, "size"},
    {M_CONTACT, "contactName"},     {M_STREET, "streetAddress"}, {M_STREET2, "streetAddress2"},
    {M_CITY, "city"},               {M_STATE, "state"},     {M_POSTAL, "postalCode"},
    {M_SAME, "customer"},           {M_SAME, "address"},    {M_USER, "user"},
    {M_IGNORED, "ProjectSpecBasis"}, {M_IGNORED, "customerID"}, {M_IGNORED, "name"},
    {M_IGNORED, "author"},          {0, nullptr},
};

enum { U_USERID, U_NAME, U_PRIVILEGE };
const CRKeyword kUserKeys[] = {{U_USERID, "userID"}, {U_NAME, "name"}, {U_PRIVILEGE, "privilege"}, {0, nullptr}};

enum {
    I_INSTID, I_NAME, I_ACTION, I_ENTITYID, I_EXTCLASS, I_WRITEPROTECT, I_CHANGEDATE, I_CHANGEUSER,
    I_CREATEDATE, I_CREATEUSER, I_SEQUENCE, I_DELETED, I_PV,
};
const CRKeyword kInstKeys[] = {
    {I_INSTID, "instID"},
    {I_NAME, "name"},
    {I_ACTION, "action"},
    {I_ENTITYID, "entityID"},
    {I_EXTCLASS, "extClass"},
    {I_WRITEPROTECT, "write_protect"},
    {I_CHANGEDATE, "change_date"},
    {I_CHANGEUSER, "change_user"},
    {I_CREATEDATE, "create_date"},
    {I_CREATEUSER, "create_user"},
    {I_SEQUENCE, "sequence"},
    {I_DELETED, "deleted"},
    {I_PV, "pv"},
    {0, nullptr},
};

enum { V_PVID, V_LABEL, V_PVCLASS, V_ENC, V_ENTITYPROPID, V_CHANGEDATE, V_CHANGEUSER, V_ISSUENOTE, V_ISSUE };
const CRKeyword kPValKeys[] = {
    {V_PVID, "pvID"},
    {V_LABEL, "label"},
    {V_PVCLASS, "pvClass"},
    {V_ENC, "enc"},
    {V_ENTITYPROPID, "entityPropID"},
    {V_CHANGEDATE, "change_date"},
    {V_CHANGEUSER, "change_user"},
    {V_ISSUENOTE, "issue_note"},
    {V_ISSUE, "issue"},
    {0, nullptr},
};

} // namespace

// Nothing after the first character counts, and no blanks are skipped: "yes" gives 1 and "gone"
// gives 2, but "1" and " true" give 0. A null text is read as character 0 and so also gives 0.
int QrvDeletedParse(const char* text)
{
    switch (text ? text[0] : 0) {
    case 'T': case 't': case 'Y': case 'y': return 1;
    case 'G': case 'g': return 2;
    default: return 0;
    }
}

// Plain fields are assigned, so a name met twice keeps the later text, while inst elements add up
// as children of the project.
void CQrvXmlProj::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    CQrvMemProj* p = m_target;
    switch (Lookup(kProjKeys, name)) {
    case J_PROJID: Text(p->projID, text); break;
    case J_NAME: Text(p->name, text); break;
    // The comparison ignores case, so "template" and "Template" both clear notTemplate, and any
    // other text, even an empty one, sets it. When type arrives as an element there is no text and
    // the earlier setting stays.
    case J_TYPE:
        if (text)
            p->notTemplate = CString(text).CompareNoCase("TEMPLATE") != 0;
        break;
    case J_ACTIVESYSTEM: Text(p->activeSystem, text); break;
    case J_PROJTYPEREF: Text(p->projTypeREF, text); break;
    case J_PROJECTNUMBER: Text(p->projectNumber, text); break;
    case J_STATUS: Text(p->status, text); break;
    case J_CHANGEDATE: Text(p->change_date, text); break;
    case J_CHANGEUSER: Text(p->change_user, text); break;
    case J_CREATEDATE: Text(p->create_date, text); break;
    case J_CREATEUSER: Text(p->create_user, text); break;
    // Metadata is read into the object the project already holds, not into a new child. A second
    // metadata element therefore overwrites the fields it names and leaves the rest.
    case J_METADATA:
        if (xml) {
            CQrvXmlMetadata metadata(p->metadata, xml);
            metadata.Walk();
        }
        break;
    // The instance element gets no model node of its own. A second reader on the same project
    // walks it, so the inst elements inside are appended straight to the project.
    case J_INSTANCE:
        if (xml) {
            CQrvXmlProj same(p, xml);
            same.Walk();
        }
        break;
    case J_INST: ReadChild<CQrvXmlInst, CQrvMemInst>(p, xml); break;
    default: break;
    }
}

void CQrvXmlMetadata::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    CQrvMemMetadata* m = m_target;
    switch (Lookup(kMetadataKeys, name)) {
    case M_CLIENT: Text(m->client, text); break;
    case M_BUDGET: Text(m->budget, text); break;
    case M_SIZE: Text(m->size, text); break;
    case M_CONTACT: Text(m->contactName, text); break;
    case M_STREET: Text(m->streetAddress, text); break;
    case M_STREET2: Text(m->streetAddress2, text); break;
    case M_CITY: Text(m->city, text); break;
    case M_STATE: Text(m->state, text); break;
    case M_POSTAL: Text(m->postalCode, text); break;
    // Customer and address are only wrappers, so nesting is flattened: a city attribute on an
    // address inside a customer still lands in this metadata's city.
    case M_SAME:
        if (xml) {
            CQrvXmlMetadata same(m, xml);
            same.Walk();
        }
        break;
    // A new user is appended for each element, with no check for a userID that is already present.
    case M_USER: ReadChild<CQrvXmlUser, CQrvMemUser>(m, xml); break;
    default: break;
    }
}

void CQrvXmlUser::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kUserKeys, name)) {
    case U_USERID: Text(m_target->userID, text); break;
    case U_NAME: Text(m_target->name, text); break;
    // The nested reader exists for its OnText: text inside the privilege element reaches the same
    // user's privilege field, just like text directly inside the user.
    case U_PRIVILEGE:
        if (xml) {
            CQrvXmlUser same(m_target, xml);
            same.Walk();
        }
        break;
    default: break;
    }
}

// Each call replaces the privilege, so the last piece of text delivered is the one that stays;
// CQrvXmlPVal::OnText appends instead.
void CQrvXmlUser::OnText(const char* text)
{
    m_target->privilege = text ? text : "";
}

void CQrvXmlInst::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    CQrvMemInst* i = m_target;
    switch (Lookup(kInstKeys, name)) {
    case I_INSTID: Text(i->instID, text); break;
    case I_NAME: Text(i->name, text); break;
    case I_ACTION: Text(i->action, text); break;
    case I_ENTITYID: Text(i->entityID, text); break;
    case I_EXTCLASS: Text(i->extClass, text); break;
    case I_WRITEPROTECT: Text(i->write_protect, text); break;
    case I_CHANGEDATE: Text(i->change_date, text); break;
    case I_CHANGEUSER: Text(i->change_user, text); break;
    case I_CREATEDATE: Text(i->create_date, text); break;
    case I_CREATEUSER: Text(i->create_user, text); break;
    // Int converts with atoi, so "12" gives 12 and a text that does not start with a number gives
    // 0.
    case I_SEQUENCE: Int(i->sequence, text); break;
    // Without the test for null, a deleted element, which brings no text, would be parsed as 0 and
    // reset a state already read from the attribute.
    case I_DELETED:
        if (text)
            i->deleted = QrvDeletedParse(text);
        break;
    // The new value is attached to the instance before its own attributes and text are read.
    case I_PV: ReadChild<CQrvXmlPVal, CQrvMemPVal>(i, xml); break;
    default: break;
    }
}

// The node argument is unused because a value has no child nodes to read; its content comes
// through OnText.
void CQrvXmlPVal::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    CQrvMemPVal* v = m_target;
    switch (Lookup(kPValKeys, name)) {
    case V_PVID: Text(v->pvID, text); break;
    case V_LABEL: Text(v->label, text); break;
    case V_PVCLASS: Text(v->pvClass, text); break;
    case V_ENC: Text(v->enc, text); break;
    case V_ENTITYPROPID: Text(v->entityPropID, text); break;
    case V_CHANGEDATE: Text(v->change_date, text); break;
    case V_CHANGEUSER: Text(v->change_user, text); break;
    case V_ISSUENOTE: Text(v->issue_note, text); break;
    case V_ISSUE: Flag(v->issue, text); break;
    default: break;
    }
}

// Pieces are added in the order they arrive, so "ab" followed by "cd" gives "abcd". The reader
// does not clear value first, so it relies on a target whose value is still empty.
void CQrvXmlPVal::OnText(const char* text)
{
    m_target->value += text ? text : "";
}
