// ArxDbgRbList.cpp: the owned result-buffer chain.
#include "cad/AcadUtils/ArxDbgRbList.h"

// Keeps a chain of result buffers by its head and tail, so that appending needs no walk, and frees
// it with the object. The constructor and adoptChain share one path that releases the old chain
// before taking the new one. An empty list has both pointers null.
ArxDbgRbList::ArxDbgRbList(resbuf* chain)
{
    adoptChain(chain);
}

ArxDbgRbList::~ArxDbgRbList()
{
    releaseAll();
}

void ArxDbgRbList::appendItem(resbuf* newItem)
{
    if (!newItem) return;
    if (!m_head) {
        m_head = m_tail = newItem;
    } else {
        m_tail->rbnext = newItem;
        m_tail = newItem;
    }
}

void ArxDbgRbList::adoptChain(resbuf* chain)
{
    releaseAll();
    m_head = chain;
    m_tail = chain;
    while (m_tail && m_tail->rbnext) m_tail = m_tail->rbnext;
}

resbuf* ArxDbgRbList::detachRange(resbuf* first, resbuf* last)
{
    if (!m_head || !first || !last) return nullptr;
    resbuf* before = nullptr;
    resbuf* rb = m_head;
    while (rb && rb != first) {
        before = rb;
        rb = rb->rbnext;
    }
    if (!rb) return nullptr; // first is not in the list
    // last must follow first (or be first): otherwise the list would be cut wrongly.
    for (rb = first; rb && rb != last; rb = rb->rbnext) {}
    if (!rb) return nullptr;
    resbuf* after = last->rbnext;
    // With A, B, C, D and the range B to C, A is linked to D. With the range A to B, no item comes
    // before it and C becomes the head.
    if (before)
        before->rbnext = after;
    else
        m_head = after;
    // Cutting off the end moves the tail back to the item before the range.
    if (m_tail == last) m_tail = before;
    if (!m_head) m_tail = nullptr;
    last->rbnext = nullptr;
    return first;
}

void ArxDbgRbList::releaseAll()
{
    if (m_head) acutRelRb(m_head);
    m_head = m_tail = nullptr;
}
