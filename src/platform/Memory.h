#pragma once

#include <cstddef>

namespace platform {

// Maps every page of a fresh buffer in one call, as if each had been written (the contents
// stay as they are). Touching fresh memory page by page costs a fault per page, which in a
// virtual machine adds up to tens of milliseconds for a screen-sized buffer. Best effort:
// does nothing where the system cannot do it.
void populatePages(void *address, std::size_t size);

// Gives the memory the allocator holds free back to the system. A screen-sized capture leaves
// tens of megabytes free but mapped in the allocator's arenas (one per thread that used it),
// and without this the resident size stays at its peak. Costs a few milliseconds: call it once
// a large piece of work is over, not on a hot path.
void returnFreedMemory();

} // namespace platform
