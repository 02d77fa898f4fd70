#include "platform/Memory.h"

#include <cstdint>

#include <malloc.h>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and nothing happens
#endif

namespace platform {

void populatePages(void *address, std::size_t size)
{
    // madvise wants a page-aligned start: widen the range to the pages that hold the buffer.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = std::uintptr_t(address) & ~(page - 1);
    const auto end = std::uintptr_t(address) + size;
    if (size == 0 || page == 0)
        return;
    madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
}

void returnFreedMemory()
{
    malloc_trim(0); // every arena, and the free pages inside the heap, not just its top
}

} // namespace platform
