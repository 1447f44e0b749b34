// CQrvEntPgSel.h: the page-selection tree used when an entity is assigned to pages the user
// picks: the project's menu path of every worksheet mapping in "Select" mode, nodes shared
// where paths meet and ordered by their menu node's index, and the list rows it fills.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/win32/types.h"

class CQrvEntMap;
class CQrvEntMapWks;
class CQrvMenuNode;
class CQrvProject;
class CRGuiCont;

class CQrvEntPgSel {
public:
    explicit CQrvEntPgSel(CQrvEntPgSel* parent = nullptr) : m_parent(parent) {}
    // Deletes the children.
    ~CQrvEntPgSel();
    CQrvEntPgSel(const CQrvEntPgSel&) = delete;
    CQrvEntPgSel& operator=(const CQrvEntPgSel&) = delete;

    // On the root: the paths of every worksheet mapping of the map in "Select" mode; TRUE
    // when any node was added.
    BOOL Build(CQrvEntMap* map, CQrvProject* project);
    // One worksheet mapping's path; FALSE when the project's tree has no node for it.
    BOOL BuildNode(CQrvEntMapWks* wks, CQrvProject* project);
    // Heading rows for menu nodes; under a worksheet, one row per live page and "New Page".
    void ListFill(CRGuiCont* list, CQrvProject* project);

    CQrvEntPgSel* m_parent;            // not owned
    CQrvEntMapWks* m_wks = nullptr;    // on leaves; not owned
    CQrvMenuNode* m_menu = nullptr;    // the menu node mirrored; null at the root; not owned
    CTypedPtrArray<CPtrArray, CQrvEntPgSel*> m_children; // owned, by menu index
};

typedef CTypedPtrArray<CPtrArray, CQrvEntPgSel*> CQrvEntPgSelArray;
// Deletes every node of the array and empties it.
void EntPgSelArrayFree(CQrvEntPgSelArray& array);
