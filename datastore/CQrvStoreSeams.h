// CQrvStoreSeams.h: what the records need of the two layers above them, as interfaces of this
// layer that those layers fill in at start-up, as the schedule launcher is filled in.
//
// The records read the catalogue model (portal/): CQrvMemSeam reads its nodes into them, and
// the catalogue client fills it in (QrvMemSeamInstall). The entity-mapping file asks for the
// project manager and the pages ask an entity for its drawing's id (coordination/):
// CQrvProjSeam does both, and the project layer fills it in (QrvProjSeamInstall). So this
// library never needs theirs to link. Without an installed one the catalogue reads as empty,
// no project manager is made and an entity has no drawing id; the first use of a missing one
// says so once, in the trace and on standard error.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadEntity;
class CQrvMem;
class CQrvMemInst;
class CQrvMemNode;
class CQrvMemPmNode;
class CQrvMemProj;
class CQrvMemPropDefn;
class CQrvMemPropRef;
class CQrvMemUser;
class CQrvMenuNode;
class CQrvProjInfo;
class CQrvProjUser;
class CQrvPropDefn;
class CQrvPropRef;
class CQrvSheet;
class CQrvSheetPage;

// The records never touch a node of the catalogue model themselves (they hold only pointers to
// hand on): each reading of a node is one call here, made by the record's own operation of the
// same purpose (CQrvSheet::FromMem calls SheetFromMem). A null node changes nothing.
class CQrvMemSeam {
public:
    virtual ~CQrvMemSeam() = default;

    // The record filled from the node (see each record's FromMem).
    virtual void MenuNodeFromMem(CQrvMenuNode& node, const CQrvMemNode* mem) = 0;
    virtual void ProjUserFromMem(CQrvProjUser& user, const CQrvMemUser* mem) = 0;
    // Answers the number of users the record holds afterwards.
    virtual int ProjInfoFromMem(CQrvProjInfo& info, const CQrvMemProj* mem) = 0;
    virtual void PropRefFromMem(CQrvPropRef& ref, const CQrvMemPropRef* mem) = 0;
    virtual void PropDefnFromMem(CQrvPropDefn& defn, const CQrvMemPropDefn* mem) = 0;
    virtual void SheetFromMem(CQrvSheet& sheet, const CQrvMemNode* node, const char* systemCode) = 0;
    // The child menu nodes of a menu node (its children section), in order (appended).
    virtual void MenuChildren(const CQrvMemNode* node, CArray<CQrvMemNode*, CQrvMemNode*>& out) = 0;

    // A page instance: its id, and its state, times and users written into the page (with
    // `merge` only when the instance changed later than the page, and then its values too, as
    // the worksheet's definitions take them).
    virtual CString InstID(const CQrvMemInst* inst) = 0;
    virtual void InstToPage(const CQrvMemInst* inst, const CQrvSheet& sheet, CQrvSheetPage& page, BOOL merge) = 0;
    // A catalogue product's property values (its own, then its group's shared ones replacing
    // those of the same description), as description -> display value; answers how many
    // values were entered.
    virtual int ProductValues(const CQrvMemPmNode* product, CMapStringToString& values) = 0;
};

class CQrvProjSeam {
public:
    virtual ~CQrvProjSeam() = default;

    // Makes the project manager when there is none yet.
    virtual void ProjMgrMake() = 0;
    // The id of the drawing the entity lies in; empty when it has none (or is null).
    virtual CString EntityDwgDBID(CCadEntity* entity) = 0;
};

// Install the interfaces (null: none); not owned. Each answers the previous one.
CQrvMemSeam* QrvMemSeamSet(CQrvMemSeam* seam);
CQrvProjSeam* QrvProjSeamSet(CQrvProjSeam* seam);
// The installed interfaces, or ones that read nothing (never null).
CQrvMemSeam* QrvMemSeam();
CQrvProjSeam* QrvProjSeam();
