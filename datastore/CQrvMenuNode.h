// CQrvMenuNode.h: one node of a project's division menu tree (a division, or an end node
// standing for one worksheet) with its counts, its object text and its filling from a
// catalogue node.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvMemNode;

class CQrvMenuNode {
public:
    CQrvMenuNode() = default;
    CQrvMenuNode(const CQrvMenuNode&) = delete;
    CQrvMenuNode& operator=(const CQrvMenuNode&) = delete;
    // Deletes the children, last first, each with its subtree.
    ~CQrvMenuNode();

    // IssueCnt and PageCnt set both the live count and the stored total.
    int Read(CRStrmIn& in);
    // EndNode, MenuDBID, MenuText, ProdType and SheetID always; IssueCnt, PageCnt (the stored
    // totals) and ReqdCnt only for an end node and when above 0.
    void Write(CRStrmOut& out) const;
    int ReadText(const char* payload);
    void WriteText(CString& out) const;
    // From a catalogue node: end flag, product type, id and menu text ("name - title" for a
    // node described exactly "Division").
    void FromMem(const CQrvMemNode* mem);

    // Sets the child's parent, index and level, and appends it (ownership passes).
    void ChildAdd(CQrvMenuNode* child);
    // This node when level is not below its own, else the parent's ancestor at that level
    // (null above the root).
    CQrvMenuNode* AncestorGet(int level);
    // Add n to the live count of this node and of every ancestor.
    void IssueCntAdd(int n);
    void PageCntAdd(int n);
    void ReqdCntAdd(int n);
    // Add to (set) the stored totals of this node only.
    void CountsAdd(int issues, int pages);
    void CountsSet(int issues, int pages);

    int Index = -1;
    int IssueCnt = 0;   // live
    int IssueTotal = 0; // stored
    int Level = 0;
    int PageCnt = 0;    // live
    int PageTotal = 0;  // stored
    int ReqdCnt = 0;
    BOOL Counted = FALSE;
    BOOL EndNode = FALSE;
    CString MenuDBID, MenuText, ProdType, SheetID;
    CQrvMenuNode* Parent = nullptr; // not owned
    CTypedPtrArray<CPtrArray, CQrvMenuNode*> Children;
};
