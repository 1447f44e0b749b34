// globalmem.h: global memory handles, the blocks the clipboard and drag and drop hand around.
//
// A handle names a block of its own (fixed and moveable blocks behave alike: a block never
// moves); GlobalLock gives its address and counts the lock, GlobalUnlock counts it down.
// Handles are checked: a call with a handle that is not a live block fails with
// ERROR_INVALID_HANDLE instead of touching memory. Thread-safe.
//
// Error contract: GlobalAlloc returns null (ERROR_NOT_ENOUGH_MEMORY, or ERROR_INVALID_PARAMETER
// for a size no block can have). GlobalLock returns null for a bad handle. GlobalUnlock returns
// TRUE while the block stays locked, FALSE with ERROR_SUCCESS when the last lock went and FALSE
// with ERROR_NOT_LOCKED for a block that was not locked. GlobalFree returns null on success and
// the handle itself on failure. GlobalSize returns 0 for a bad handle.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

typedef HANDLE HGLOBAL;
typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);

namespace vt::win32 {

// Number of live global blocks (a test checks that nothing leaked).
size_t GlobalBlockCount();
// Makes the next `count` GlobalAlloc calls of the process fail with ERROR_NOT_ENOUGH_MEMORY,
// so that a test can reach its callers' failure paths.
void FailNextGlobalAllocs(int count);

} // namespace vt::win32
