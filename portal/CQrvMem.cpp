// CQrvMem.cpp: base nodes, containers and the document root of the catalogue model.
#include "portal/CQrvMem.h"

#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"

// Builds the tree of one catalogue document, indexes its ids and turns references into pointers.
// AddChild sets the parent pointers by which a node climbs to the root and its index. Link then
// makes two passes over the finished tree, and later queries search its sections or the index.
// Containers delete their children, while index entries and resolved links are plain pointers that
// die with the tree.
CQrvMem::~CQrvMem() = default;

void CQrvMem::RegisterId()
{
    if (id.IsEmpty())
        return;
    if (CQrvMemRoot* root = GetRoot())
        root->IndexPut(id, this);
}

BOOL CQrvMem::ResolveRefs()
{
    if (ref.IsEmpty())
        return TRUE;
    history = LookupAs<CQrvMemHistory>(ref);
    return history != nullptr;
}

CQrvMemRoot* CQrvMem::GetRoot() const
{
    const CQrvMem* top = this;
    while (top->parent)
        top = top->parent;
    // A subtree not yet attached to a root gives null here, so RegisterId skips it silently and
    // Lookup finds nothing.
    return dynamic_cast<CQrvMemRoot*>(const_cast<CQrvMem*>(top));
}

void CQrvMem::DeleteDocument()
{
    CQrvMem* top = this;
    while (top->parent)
        top = top->parent;
    delete top;
}

CQrvMem* CQrvMem::Lookup(const CString& key) const
{
    if (key.IsEmpty())
        return nullptr;
    CQrvMemRoot* root = GetRoot();
    return root ? root->IndexGet(key) : nullptr;
}

// ---- CQrvMemCont ----

void CQrvMemCont::RegisterId()
{
    CQrvMem::RegisterId();
    for (INT_PTR i = 0; i < children.GetSize(); ++i)
        children.GetAt(i)->RegisterId();
}

BOOL CQrvMemCont::ResolveRefs()
{
    BOOL all = CQrvMem::ResolveRefs();
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        // A failed child only clears the result; the loop goes on so that later siblings still get
        // their links.
        if (!children.GetAt(i)->ResolveRefs())
            all = FALSE;
    }
    return all;
}

CQrvMemCont::~CQrvMemCont()
{
    for (INT_PTR i = children.GetSize() - 1; i >= 0; --i)
        delete children.GetAt(i);
    children.RemoveAll();
}

void CQrvMemCont::AddChild(CQrvMem* node)
{
    if (!node)
        return;
    // The previous parent's array is not touched, so a node must be added to one container only,
    // or both would delete it.
    node->parent = this;
    children.Add(node);
}

CQrvMemCont* CQrvMemCont::FindCont(int k) const
{
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        auto* c = dynamic_cast<CQrvMemCont*>(children.GetAt(i));
        if (c && c->kind == k)
            return c;
    }
    return nullptr;
}

CQrvMem* CQrvMemCont::GetChild(int i) const
{
    if (i < 0 || i >= children.GetSize())
        return nullptr;
    return children.GetAt(i);
}

// ---- CQrvMemRoot ----

void CQrvMemRoot::IndexPut(const char* key, CQrvMem* node)
{
    index.SetAt(key, node);
}

CQrvMem* CQrvMemRoot::IndexGet(const char* key) const
{
    void* node = nullptr;
    if (!key || !index.Lookup(key, node))
        return nullptr;
    return static_cast<CQrvMem*>(node);
}

void CQrvMemRoot::Link()
{
    // References may point forward to nodes later in the tree, so ids are all entered before the
    // first look-up.
    RegisterId();
    ResolveRefs();
}

CQrvMemMfg* CQrvMemRoot::FindMfg(const char* name) const
{
    CQrvMemCont* section = FindCont(QRVMEM_MFG);
    if (!section || !name)
        return nullptr;
    for (INT_PTR i = 0; i < section->children.GetSize(); ++i) {
        auto* mfg = dynamic_cast<CQrvMemMfg*>(section->children.GetAt(i));
        if (mfg && mfg->name.Compare(name) == 0)
            return mfg;
    }
    return nullptr;
}

CQrvMemList* CQrvMemRoot::GetPropDefnList(const char* defId) const
{
    auto* defn = dynamic_cast<CQrvMemPropDefn*>(IndexGet(defId));
    if (!defn)
        return nullptr;
    // Goes through the index rather than the definition's resolved pointer, so it needs registered
    // ids but not resolved references.
    return dynamic_cast<CQrvMemList*>(IndexGet(defn->listREF));
}
