// CQrvMenuNode.cpp: menu tree nodes (see CQrvMenuNode.h).
#include "datastore/CQrvMenuNode.h"

#include "datastore/CQrvStoreSeams.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Implements a menu tree node that owns its children and carries issue, page and required counts.
// ChildAdd links the tree, and the live counts climb it through Parent, while the stored totals
// change on one node alone and are what Write puts out. Read and Write handle just the node's own
// fields; children are neither read nor written here, so the tree has to be rebuilt with ChildAdd.
enum { kEndNode, kIssueCnt, kMenuDBID, kMenuText, kPageCnt, kProdType, kReqdCnt, kSheetID };
const CRKeyword kKeys[] = {{kEndNode, "EndNode"},   {kIssueCnt, "IssueCnt"}, {kMenuDBID, "MenuDBID"},
                           {kMenuText, "MenuText"}, {kPageCnt, "PageCnt"},   {kProdType, "ProdType"},
                           {kReqdCnt, "ReqdCnt"},   {kSheetID, "SheetID"},   {0, nullptr}};

} // namespace

CQrvMenuNode::~CQrvMenuNode()
{
    for (INT_PTR i = Children.GetSize() - 1; i >= 0; --i)
        delete Children.GetAt(i);
    Children.RemoveAll();
}

int CQrvMenuNode::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kKeys)) {
        case kEndNode: EndNode = in.GetBool() ? TRUE : FALSE; break;
        // Live count and stored total start equal and may then part: after reading 3,
        // IssueCntAdd(2) makes the live count 5, yet Write still puts out 3 until CountsAdd or
        // CountsSet changes the total.
        case kIssueCnt: IssueCnt = IssueTotal = in.GetInt(); break;
        case kMenuDBID: MenuDBID = in.GetString(); break;
        case kMenuText: MenuText = in.GetString(); break;
        case kPageCnt: PageCnt = PageTotal = in.GetInt(); break;
        case kProdType: ProdType = in.GetString(); break;
        case kReqdCnt: ReqdCnt = in.GetInt(); break;
        case kSheetID: SheetID = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvMenuNode::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        switch (k->value) {
        case kEndNode: out.WriteBool(k->name, EndNode); break;
        case kIssueCnt:
            // A total of 0 is left out, which reads back as 0 in a new node because that is the
            // default.
            if (EndNode && IssueTotal > 0)
                out.WriteInt(k->name, IssueTotal);
            break;
        case kPageCnt:
            if (EndNode && PageTotal > 0)
                out.WriteInt(k->name, PageTotal);
            break;
        case kReqdCnt:
            if (EndNode && ReqdCnt > 0)
                out.WriteInt(k->name, ReqdCnt);
            break;
        case kMenuDBID: out.WriteString(k->name, MenuDBID); break;
        case kMenuText: out.WriteString(k->name, MenuText); break;
        case kProdType: out.WriteString(k->name, ProdType); break;
        case kSheetID: out.WriteString(k->name, SheetID); break;
        }
    }
}

int CQrvMenuNode::ReadText(const char* payload)
{
    // A null payload reads as empty text and leaves the fields as they were.
    CRStrmStrIn in(payload ? payload : "");
    return Read(in);
}

void CQrvMenuNode::WriteText(CString& out) const
{
    out = RecWriteText(*this);
}

void CQrvMenuNode::FromMem(const CQrvMemNode* mem)
{
    QrvMemSeam()->MenuNodeFromMem(*this, mem);
}

void CQrvMenuNode::ChildAdd(CQrvMenuNode* child)
{
    if (!child)
        return;
    child->Parent = this;
    // Taken before the Add, the size is the position the child is about to get: 0 for the first.
    child->Index = static_cast<int>(Children.GetSize());
    // Only the child's own level is set, not those of nodes already below it, so levels come out
    // right when the tree is built from the root down.
    child->Level = Level + 1;
    Children.Add(child);
}

CQrvMenuNode* CQrvMenuNode::AncestorGet(int level)
{
    CQrvMenuNode* node = this;
    // From level 3, asking for 1 climbs two parents, and asking for 5 returns this node. A level
    // below the root's runs off the top and gives null.
    while (node && level < node->Level)
        node = node->Parent;
    return node;
}

void CQrvMenuNode::IssueCntAdd(int n)
{
    // With n at 0 the walk does not start; a negative n lowers the counts. Ancestors are those
    // linked now: ChildAdd does not pass on counts a child already has.
    for (CQrvMenuNode* node = n ? this : nullptr; node; node = node->Parent)
        node->IssueCnt += n;
}

void CQrvMenuNode::PageCntAdd(int n)
{
    for (CQrvMenuNode* node = n ? this : nullptr; node; node = node->Parent)
        node->PageCnt += n;
}

void CQrvMenuNode::ReqdCntAdd(int n)
{
    // ReqdCnt has no separate stored total, so for an end node the value changed here is also the
    // one Write puts out.
    for (CQrvMenuNode* node = n ? this : nullptr; node; node = node->Parent)
        node->ReqdCnt += n;
}

void CQrvMenuNode::CountsAdd(int issues, int pages)
{
    // Totals do not climb to the parents; Write puts them out for end nodes only.
    IssueTotal += issues;
    PageTotal += pages;
}

void CQrvMenuNode::CountsSet(int issues, int pages)
{
    IssueTotal = issues;
    PageTotal = pages;
}
