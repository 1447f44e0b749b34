// HeapInUse.h: the bytes the test process holds allocated, for tests that bound the memory a
// reader keeps by the size of what it read.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace vt::testing {

// Under the address checker the count comes from its allocator: the resident size there holds
// shadow memory and quarantine as well.
inline size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Blocks malloc maps on their own (large ones) are counted apart from the heap's.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

} // namespace vt::testing
