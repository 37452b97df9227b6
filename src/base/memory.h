// The memory the allocator keeps for the process: what it holds free, and
// giving that back to the system. glibc keeps the pages that large pieces
// of work freed (a history read whole, a long rebuild) in its arenas, so
// the process stays as large as its busiest moment; elsewhere the
// allocator returns them itself and both calls do nothing.
#ifndef TOVU_BASE_MEMORY_H_
#define TOVU_BASE_MEMORY_H_

#include <cstddef>

namespace tovu::memory {

// The bytes the allocator holds free in its arenas (0 where it cannot tell).
std::size_t free_bytes();
// Gives the allocator's free pages back to the system.
void release_free_pages();

}  // namespace tovu::memory

#endif  // TOVU_BASE_MEMORY_H_
