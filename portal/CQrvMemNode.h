// CQrvMemNode.h: catalogue model nodes of the system breakdown: systems, breakdown nodes,
// property definitions and references, value lists and their items, units and conversions,
// functions, history records and images.
#pragma once

#include "portal/CQrvMem.h"

class CQrvList;
class CQrvMemList;
class CQrvMemUom;

class CQrvMemSystem : public CQrvMemCont {
public:
    CString desc; // id = sysID; holds its root CQrvMemNode
};

class CQrvMemNode : public CQrvMemCont {
public:
    BOOL active = TRUE;
    BOOL hasPropList = FALSE; // set by a propList child
    BOOL instance = FALSE;
    CString desc, name, type, title; // id = snID
};

class CQrvMemPropDefn : public CQrvMemCont {
public:
    // Resolves its list from listREF and its unit from uomREF, then as a container.
    BOOL ResolveRefs() override;

    // Appends a system code to the display list.
    void AddDisplay(const char* code);
    // TRUE when an entry equals the code (case-sensitive).
    BOOL IsInDisplayList(const char* code) const;
    BOOL HasDisplayList() const { return displayList.GetSize() > 0; }

    int dataType = 4;
    int maxLen = 0;
    int minLen = 0;
    int listType = 0;
    int mutab = 0;
    int order = 0;
    BOOL displayInclude = FALSE; // the display list's mode: include ("+") or exclude ("-")
    BOOL scheduleInclude = TRUE;
    CString defaultValue, filteredBy, help, listREF, maxIncl, minIncl, name, pattern, pmFilter,
        pmSel, productDesc, uomREF; // id = propDefnID
    CQrvMemList* list = nullptr; // resolved from listREF
    CQrvMemUom* uom = nullptr;   // resolved from uomREF
    CStringArray displayList;
};

class CQrvMemPropRef : public CQrvMem {
public:
    // Resolves its definition from pdREF and its node from snREF only (no history).
    BOOL ResolveRefs() override;

    CString desc, pdREF, snREF;
    CQrvMemNode* node = nullptr;
    CQrvMemPropDefn* propDefn = nullptr;
};

class CQrvMemFunction : public CQrvMemCont {
public:
    CString desc, title; // id = functionID; holds CQrvMemList nodes
};

class CQrvMemList : public CQrvMemCont {
public:
    // Empties target, copies desc and title, adds one item (img, l) per list item child;
    // returns the number of children visited.
    int ExportTo(CQrvList& target) const;

    int dataType = 4;
    CString desc, title; // id = listID
};

class CQrvMemListItem : public CQrvMem {
public:
    CString l, v, img; // label, value, image name
};

class CQrvMemUom : public CQrvMemCont {
public:
    // Resolves its preferred unit from preferredConversion, then as a container.
    BOOL ResolveRefs() override;

    BOOL isMetric = FALSE;
    // unitKind is the unit's "kind" attribute (the container's kind member is the section kind).
    CString htmlLabel, unitKind, label, preferredConversion; // id = uomID
    CQrvMemUom* preferred = nullptr;
};

class CQrvMemUomConv : public CQrvMem {
public:
    // Resolves its target unit from toUnitREF, then its history.
    BOOL ResolveRefs() override;

    CString formula, toUnitREF;
    CQrvMemUom* toUnit = nullptr;
};

class CQrvMemHistory : public CQrvMem {
public:
    int serial = 0;
    CString comment, cUser, cDate; // id = cvID
};

class CQrvMemImage : public CQrvMem {
public:
    CString title, uri; // id = imageID
};
