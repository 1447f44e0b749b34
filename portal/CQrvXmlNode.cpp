// CQrvXmlNode.cpp: reading the system breakdown: systems, nodes, property definitions and
// their references, functions, lists, units, history records and images.
#include "portal/CQrvXmlNode.h"

#include "datastore/CQrvPropDefn.h"

namespace {

// Builds the in-memory system breakdown from XML: each reader matches a name against its keyword
// table, then stores the text in its target or starts another reader on the child node. Data runs
// from a system to its root node and from there down through nested nodes, property definitions
// and lists. Children are attached directly with ReadChild, or with ReadInto to a section
// container that the enclosing element made first. Wrapper elements such as pType or override get
// a reader on the same target, so their content counts as the target's own. A node reader also
// carries a running order number for property definitions.
enum { K_ID, K_REF, K_DESC, K_ROOT, K_IGNORED };
const CRKeyword kSystemKeys[] = {
    {K_ID, "sysID"}, {K_REF, "cvREF"}, {K_DESC, "desc"}, {K_ROOT, "root"}, {K_IGNORED, "model"}, {0, nullptr},
};

// The enumerators are unscoped and share one namespace with those of the other tables here, so
// each table needs its own prefix. N_ID and G_ID also exist in CQrvXmlMfg.cpp, which works because
// both namespaces are unnamed and local to their source file.
enum {
    N_ID, N_REF, N_NAME, N_DESC, N_TYPE, N_TITLE, N_ACTIVE, N_INSTANCE, N_CHILDREN, N_PROPLIST, N_NODE,
    N_PROPDEFN, N_SAME, N_IGNORED,
};
// prodType and pType share N_SAME, as both wrap further content of the same node. nodeType and
// snREF have no case in OnValue and are dropped.
const CRKeyword kNodeKeys[] = {
    {N_ID, "snID"},         {N_REF, "cvREF"},         {N_NAME, "name"},       {N_DESC, "desc"},
    {N_TYPE, "type"},       {N_TITLE, "title"},       {N_ACTIVE, "active"},   {N_INSTANCE, "instance"},
    {N_CHILDREN, "children"}, {N_PROPLIST, "propList"}, {N_NODE, "node"},    {N_PROPDEFN, "propDefn"},
    {N_SAME, "prodType"},   {N_SAME, "pType"},        {N_IGNORED, "nodeType"}, {N_IGNORED, "snREF"},
    {0, nullptr},
};

enum {
    P_ID, P_NAME, P_DATATYPE, P_LISTTYPE, P_MUTAB, P_MAXLEN, P_MINLEN, P_SCHEDULE, P_DEFAULT, P_FILTEREDBY,
    P_LISTREF, P_MAXINCL, P_MININCL, P_PATTERN, P_PMFILTER, P_PMSEL, P_PRODUCTDESC, P_UOMREF, P_DISPLAY,
    P_HELP, P_LIST, P_SAME, P_PROPREF, P_PREF, P_IGNORED,
};
// override and sys share P_SAME and are read into the definition itself. propref is the grouping
// element and pref an entry in it; the three spec names are dropped.
const CRKeyword kPropDefnKeys[] = {
    {P_ID, "propDefnID"},
    {P_NAME, "name"},
    {P_DATATYPE, "dataType"},
    {P_LISTTYPE, "listType"},
    {P_MUTAB, "mutab"},
    {P_MAXLEN, "maxLen"},
    {P_MINLEN, "minLen"},
    {P_SCHEDULE, "scheduleInclude"},
    {P_DEFAULT, "defaultValue"},
    {P_FILTEREDBY, "filteredBy"},
    {P_LISTREF, "listREF"},
    {P_MAXINCL, "maxIncl"},
    {P_MININCL, "minIncl"},
    {P_PATTERN, "pattern"},
    {P_PMFILTER, "pmFilter"},
    {P_PMSEL, "pmSel"},
    {P_PRODUCTDESC, "productDesc"},
    {P_UOMREF, "uomREF"},
    {P_DISPLAY, "display"},
    {P_HELP, "help"},
    {P_LIST, "list"},
    {P_SAME, "override"},
    {P_SAME, "sys"},
    {P_PROPREF, "propref"},
    {P_PREF, "pref"},
    {P_IGNORED, "specInclude"},
    {P_IGNORED, "specIndent"},
    {P_IGNORED, "specPrintLabel"},
    {0, nullptr},
};

enum { R_DESC, R_PDREF, R_SNREF };
// snREF is stored here, for a property reference, although the node table drops the same name.
const CRKeyword kPropRefKeys[] = {{R_DESC, "desc"}, {R_PDREF, "pdREF"}, {R_SNREF, "snREF"}, {0, nullptr}};

enum { F_ID, F_TITLE, F_DESC, F_LIST };
const CRKeyword kFunctionKeys[] = {
    {F_ID, "functionID"}, {F_TITLE, "title"}, {F_DESC, "desc"}, {F_LIST, "list"}, {0, nullptr},
};

enum { L_ID, L_REF, L_TITLE, L_DESC, L_DATATYPE, L_ITEM };
// The list's own fields and its item entries share this table; the fields of an item are looked up
// in kItemKeys.
const CRKeyword kListKeys[] = {
    {L_ID, "listID"},         {L_REF, "cvREF"}, {L_TITLE, "title"}, {L_DESC, "desc"},
    {L_DATATYPE, "dataType"}, {L_ITEM, "item"}, {0, nullptr},
};

enum { I_L, I_V, I_IMG, I_IGNORED };
const CRKeyword kItemKeys[] = {{I_L, "l"}, {I_V, "v"}, {I_IMG, "img"}, {I_IGNORED, "imageREF"}, {0, nullptr}};

enum { U_ID, U_LABEL, U_HTMLLABEL, U_KIND, U_ISMETRIC, U_PREFERRED, U_CONV };
const CRKeyword kUomKeys[] = {
    {U_ID, "uomID"},         {U_LABEL, "label"},       {U_HTMLLABEL, "htmlLabel"},
    {U_KIND, "kind"},        {U_ISMETRIC, "isMetric"}, {U_PREFERRED, "preferredConversion"},
    {U_CONV, "conv"},        {0, nullptr},
};

enum { C_FORMULA, C_TOUNIT };
const CRKeyword kConvKeys[] = {{C_FORMULA, "formula"}, {C_TOUNIT, "toUnitREF"}, {0, nullptr}};

enum { H_ID, H_SERIAL, H_CDATE, H_CUSER, H_COMMENT };
const CRKeyword kHistoryKeys[] = {
    {H_ID, "cvID"}, {H_SERIAL, "serial"}, {H_CDATE, "cDate"}, {H_CUSER, "cUser"}, {H_COMMENT, "comment"}, {0, nullptr},
};

enum { G_ID, G_REF, G_TITLE, G_URI };
const CRKeyword kImageKeys[] = {{G_ID, "imageID"}, {G_REF, "cvREF"}, {G_TITLE, "title"}, {G_URI, "uri"}, {0, nullptr}};

} // namespace

void CQrvXmlSystem::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kSystemKeys, name)) {
    case K_ID: Text(m_target->id, text); break;
    case K_REF: Text(m_target->ref, text); break;
    case K_DESC: Text(m_target->desc, text); break;
    // The root hangs directly under the system, so no section is made for it.
    case K_ROOT: ReadChild<CQrvXmlNode, CQrvMemNode>(m_target, xml); break;
    default: break;
    }
}

// Reads a node, its sections and its wrappers. Nested nodes are reached by recursion: children
// makes a section and a reader for it, that reader meets node, and ReadInto starts a reader for
// the new node, which may hold children again.
void CQrvXmlNode::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kNodeKeys, name)) {
    case N_ID: Text(m_target->id, text); break;
    case N_REF: Text(m_target->ref, text); break;
    case N_NAME: Text(m_target->name, text); break;
    case N_DESC: Text(m_target->desc, text); break;
    case N_TYPE: Text(m_target->type, text); break;
    case N_TITLE: Text(m_target->title, text); break;
    case N_ACTIVE: Flag(m_target->active, text); break;
    case N_INSTANCE: Flag(m_target->instance, text); break;
    case N_CHILDREN:
    // The braces give props, section and reader a scope of their own; without them the later case
    // labels would jump past their initialisation, which C++ forbids.
    case N_PROPLIST: {
        if (!xml)
            break;
        // Both labels arrive here and the switch value was not kept, so the name is looked up
        // again to tell them apart.
        const bool props = Lookup(kNodeKeys, name) == N_PROPLIST;
        auto* section = new CQrvMemCont(props ? QRVMEM_PROPLIST : QRVMEM_CHILDREN);
        // Attached before its content is read, so an empty element still leaves a section.
        m_target->AddChild(section);
        if (props)
            m_target->hasPropList = TRUE;
        CQrvXmlNode reader(m_target, xml, section); // a fresh order counter per section
        reader.Walk();
        break;
    }
    // m_current is the section this reader was given; the kind must be the one the children case
    // builds.
    case N_NODE: ReadInto<CQrvXmlNode, CQrvMemNode>(m_current, QRVMEM_CHILDREN, xml); break;
    case N_PROPDEFN:
        // A definition gets its number only when ReadInto answers one, so a null result uses up no
        // number.
        if (CQrvMemPropDefn* defn = ReadInto<CQrvXmlPropDefn, CQrvMemPropDefn>(m_current, QRVMEM_PROPLIST, xml)) {
            // Numbers rise by 10 in reading order: if the counter stands at 20, the next two
            // definitions get 20 and 30 and leave it at 40.
            defn->order = order;
            order += 10;
        }
        break;
    case N_SAME:
        if (xml) {
            // The wrapper's fields land in the same node, but this is a new reader without a
            // section argument, and its order counter is its own, so numbers given inside do not
            // advance the outer one.
            CQrvXmlNode same(m_target, xml);
            same.Walk();
        }
        break;
    default: break;
    }
}

// Fills one definition, including what its override and sys elements hold. Where such an element
// repeats a parsed value such as dataType, the one read last stays.
void CQrvXmlPropDefn::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    CQrvMemPropDefn* d = m_target;
    switch (Lookup(kPropDefnKeys, name)) {
    case P_ID: Text(d->id, text); break;
    case P_NAME: Text(d->name, text); break;
    // Without text the parser is not called and the earlier value stays; the next two cases follow
    // the same rule.
    case P_DATATYPE: if (text) d->dataType = DataTypeParse(text); break;
    case P_LISTTYPE: if (text) d->listType = ListTypeParse(text); break;
    case P_MUTAB: if (text) d->mutab = MutabilityParse(text); break;
    case P_MAXLEN: Int(d->maxLen, text); break;
    case P_MINLEN: Int(d->minLen, text); break;
    case P_SCHEDULE: Flag(d->scheduleInclude, text); break;
    case P_DEFAULT: Text(d->defaultValue, text); break;
    case P_FILTEREDBY: Text(d->filteredBy, text); break;
    case P_LISTREF: Text(d->listREF, text); break;
    // The inclusive bounds are kept as text, unlike maxLen and minLen above, so no number is
    // parsed from them here.
    case P_MAXINCL: Text(d->maxIncl, text); break;
    case P_MININCL: Text(d->minIncl, text); break;
    case P_PATTERN: Text(d->pattern, text); break;
    case P_PMFILTER: Text(d->pmFilter, text); break;
    case P_PMSEL: Text(d->pmSel, text); break;
    case P_PRODUCTDESC: Text(d->productDesc, text); break;
    case P_UOMREF: Text(d->uomREF, text); break;
    case P_DISPLAY:
        // "+CODE" includes, "-CODE" excludes; the mode of the last entry holds for the list.
        if (text && (text[0] == '+' || text[0] == '-')) {
            d->displayInclude = text[0] == '+';
            d->AddDisplay(text + 1);
        }
        break;
    case P_HELP:
        // Help is taken from the node, not from the text argument, so a value that comes without a
        // node is ignored.
        if (xml)
            GetXmlNodeText(xml, d->help);
        break;
    case P_LIST: ReadChild<CQrvXmlList, CQrvMemList>(d, xml); break;
    case P_SAME:
        if (xml) {
            // Passing d again makes the wrapper's values apply to this definition; no child object
            // is created.
            CQrvXmlPropDefn same(d, xml);
            same.Walk();
        }
        break;
    case P_PROPREF:
        if (xml) {
            // Holds the pref entries. The inner reader keeps d as its target, so a definition
            // field met directly inside propref would still be written to d.
            auto* refs = new CQrvMemCont(QRVMEM_PROPREF);
            d->AddChild(refs);
            CQrvXmlPropDefn reader(d, xml, refs);
            reader.Walk();
        }
        break;
    // Works on the section made in the propref case, whose reader is the one that meets pref.
    case P_PREF: ReadInto<CQrvXmlPropRef, CQrvMemPropRef>(m_current, QRVMEM_PROPREF, xml); break;
    default: break;
    }
}

void CQrvXmlPropRef::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kPropRefKeys, name)) {
    case R_DESC: Text(m_target->desc, text); break;
    case R_PDREF: Text(m_target->pdREF, text); break;
    case R_SNREF: Text(m_target->snREF, text); break;
    default: break;
    }
}

// A function's lists are its direct children and use the same list reader as property definitions
// and manufacturers.
void CQrvXmlFunction::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kFunctionKeys, name)) {
    case F_ID: Text(m_target->id, text); break;
    case F_TITLE: Text(m_target->title, text); break;
    case F_DESC: Text(m_target->desc, text); break;
    case F_LIST: ReadChild<CQrvXmlList, CQrvMemList>(m_target, xml); break;
    default: break;
    }
}

void CQrvXmlList::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kListKeys, name)) {
    case L_ID: Text(m_target->id, text); break;
    case L_REF: Text(m_target->ref, text); break;
    case L_TITLE: Text(m_target->title, text); break;
    case L_DESC: Text(m_target->desc, text); break;
    // The previous data type is kept when there is no text to parse.
    case L_DATATYPE: if (text) m_target->dataType = DataTypeParse(text); break;
    // Each item becomes a child of the list itself, without a section between.
    case L_ITEM: ReadChild<CQrvXmlListItem, CQrvMemListItem>(m_target, xml); break;
    default: break;
    }
}

void CQrvXmlListItem::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kItemKeys, name)) {
    case I_L: Text(m_target->l, text); break;
    case I_V: Text(m_target->v, text); break;
    case I_IMG: Text(m_target->img, text); break;
    default: break;
    }
}

// The unit's own fields are stored directly, while each conv becomes a child holding one
// conversion.
void CQrvXmlUom::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    switch (Lookup(kUomKeys, name)) {
    case U_ID: Text(m_target->id, text); break;
    case U_LABEL: Text(m_target->label, text); break;
    case U_HTMLLABEL: Text(m_target->htmlLabel, text); break;
    case U_KIND: Text(m_target->unitKind, text); break;
    case U_ISMETRIC: Flag(m_target->isMetric, text); break;
    case U_PREFERRED: Text(m_target->preferredConversion, text); break;
    case U_CONV: ReadChild<CQrvXmlUomConv, CQrvMemUomConv>(m_target, xml); break;
    default: break;
    }
}

// The formula is stored as text and not evaluated here, and the target unit is kept as a
// reference, not resolved to a unit object.
void CQrvXmlUomConv::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kConvKeys, name)) {
    case C_FORMULA: Text(m_target->formula, text); break;
    case C_TOUNIT: Text(m_target->toUnitREF, text); break;
    default: break;
    }
}

// Only the serial is converted to a number; the creation date stays in the form in which the XML
// gives it.
void CQrvXmlHistory::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kHistoryKeys, name)) {
    case H_ID: Text(m_target->id, text); break;
    case H_SERIAL: Int(m_target->serial, text); break;
    case H_CDATE: Text(m_target->cDate, text); break;
    case H_CUSER: Text(m_target->cUser, text); break;
    case H_COMMENT: Text(m_target->comment, text); break;
    default: break;
    }
}

// Stores the image's uri as text; nothing is downloaded or opened here.
void CQrvXmlImage::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kImageKeys, name)) {
    case G_ID: Text(m_target->id, text); break;
    case G_REF: Text(m_target->ref, text); break;
    case G_TITLE: Text(m_target->title, text); break;
    case G_URI: Text(m_target->uri, text); break;
    default: break;
    }
}
