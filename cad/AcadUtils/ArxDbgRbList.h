// ArxDbgRbList.h: an owned chain of result buffers (linked through rbnext), released with the
// list.
//
// The chain handed in or appended belongs to the list; detachRange hands a sub-chain back to
// the caller, who releases it.
#pragma once

#include "platform/arx/resbuf.h"

class ArxDbgRbList {
public:
    // Adopts the chain (null: empty).
    explicit ArxDbgRbList(resbuf* chain = nullptr);
    virtual ~ArxDbgRbList();
    ArxDbgRbList(const ArxDbgRbList&) = delete;
    ArxDbgRbList& operator=(const ArxDbgRbList&) = delete;

    resbuf* data() const { return m_head; }
    resbuf* tail() const { return m_tail; }
    bool isEmpty() const { return m_head == nullptr; }

    // Appends one new item (its rbnext null) at the end.
    void appendItem(resbuf* newItem);
    // Releases the chain held and adopts another.
    void adoptChain(resbuf* chain);
    // Unlinks the items from `first` to `last` (last reached from first) and returns them, last's
    // rbnext cleared. Null, with the list unchanged, when the list is empty, an argument is null,
    // `first` is not in the list or `last` does not follow it.
    resbuf* detachRange(resbuf* first, resbuf* last);
    void releaseAll();

private:
    resbuf* m_head = nullptr;
    resbuf* m_tail = nullptr;
};
