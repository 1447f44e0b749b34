// CQrvMem.h: the catalogue model's base nodes: CQrvMem, the container CQrvMemCont and the
// document root CQrvMemRoot with its id index.
//
// A document is one portal reply: a tree of nodes owned top-down (every container owns its
// children). After reading, the reader links it once: RegisterId over the whole tree enters
// every node with an id in the root's index, then ResolveRefs turns id references into
// node pointers (null when absent or of another class). Links and the index own nothing.
// No operation reports errors: look-ups answer null.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"

class CQrvMemCont;
class CQrvMemRoot;
class CQrvMemHistory;

class CQrvMem {
public:
    CQrvMem() = default;
    CQrvMem(const CQrvMem&) = delete;
    CQrvMem& operator=(const CQrvMem&) = delete;

    // Enters this node in its document's id index when its id is not empty (a later node
    // with the same id replaces the entry).
    virtual void RegisterId();
    // Resolves ref to a history record; TRUE when ref is empty or names one.
    virtual BOOL ResolveRefs();
    virtual ~CQrvMem();

    // The root of the document (parents followed to the top), or null when the top is not a
    // CQrvMemRoot.
    CQrvMemRoot* GetRoot() const;
    // Deletes the top of this node's document and with it every node (this one included).
    void DeleteDocument();

    CString ref;                       // history reference (cvREF)
    CString id;                        // the node's own id
    CQrvMemCont* parent = nullptr;     // null for the top
    CQrvMemHistory* history = nullptr; // resolved from ref

protected:
    // The node the document's index holds under key, or null.
    CQrvMem* Lookup(const CString& key) const;
    // The same when it is a T.
    template <class T>
    T* LookupAs(const CString& key) const
    {
        return dynamic_cast<T*>(Lookup(key));
    }
};

typedef CTypedPtrArray<CPtrArray, CQrvMem*> CQrvMemArray;

class CQrvMemCont : public CQrvMem {
public:
    CQrvMemCont() = default;
    explicit CQrvMemCont(int k) : kind(k) {}
    // Registers itself, then every child in order.
    void RegisterId() override;
    // Resolves itself, then every child in order.
    BOOL ResolveRefs() override;
    // Deletes the children, last first.
    ~CQrvMemCont() override;

    // Sets the node's parent to this container and appends it (ownership passes).
    void AddChild(CQrvMem* node);
    // The first child that is a container of that kind, or null.
    CQrvMemCont* FindCont(int k) const;
    // The child at index, or null when the index is out of range.
    CQrvMem* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(children.GetSize()); }

    int kind = 0; // section kind; 0 for node classes
    CQrvMemArray children;
};

// Kinds of section containers.
enum CQrvMemKind {
    QRVMEM_HISTORY = 1,      // changeHistory: CQrvMemHistory
    QRVMEM_GRAPHIC = 2,      // graphic: CQrvMemImage
    QRVMEM_MFGKEY = 4,       // mfgKey: CQrvMemKey
    QRVMEM_LISTS = 5,        // globalList: CQrvMemFunction; mfgList: CQrvMemList
    QRVMEM_SYSMAPPING = 6,   // systemMapping: CQrvMemMap
    QRVMEM_MFG = 7,          // manufacturer: CQrvMemMfg
    QRVMEM_DATAMAPPING = 8,  // datamapping: CQrvMemNmap
    QRVMEM_CHILDREN = 9,     // children: CQrvMemNode
    QRVMEM_PMDATA = 11,      // pmdata: CQrvMemPmGroup
    QRVMEM_PRODUCT = 12,     // product: CQrvMemPmNode
    QRVMEM_PRIVILEGES = 13,  // privileges: CQrvMemPriv
    QRVMEM_PROJECT = 14,     // project: CQrvMemProj
    QRVMEM_PROPLIST = 16,    // propList: CQrvMemPropDefn
    QRVMEM_PROPREF = 17,     // propref: CQrvMemPropRef
    QRVMEM_SHARED = 18,      // shared: CQrvMemPropVal
    QRVMEM_SYS = 19,         // the sys elements: CQrvMemSys
    QRVMEM_PMBREAKDOWN = 20, // pmbreakdown: CQrvMemSystem
    QRVMEM_UOM = 21,         // unitofmeasure: CQrvMemUom
};

class CQrvMemMfg;
class CQrvMemList;

class CQrvMemRoot : public CQrvMemCont {
public:
    CQrvMemRoot() = default;

    void IndexPut(const char* key, CQrvMem* node);
    CQrvMem* IndexGet(const char* key) const;
    // Registers then resolves the whole document.
    void Link();

    // The first manufacturer named exactly name in the first manufacturer section, or null.
    CQrvMemMfg* FindMfg(const char* name) const;
    // The list named by the listREF of the definition with that id, or null.
    CQrvMemList* GetPropDefnList(const char* defId) const;

    CString activeSystem, catalogDate, defaultSystemCode, formatVersion, idPrefix, imageBaseURI,
        catalogName, usage;
    CMapStringToPtr index{10};
};
