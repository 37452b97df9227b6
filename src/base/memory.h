// The memory the allocator keeps for the process: how much of it is
// resident, and giving its free pages back to the system. glibc keeps the
// pages that large pieces of work freed (a history read whole, a long
// rebuild) in its arenas, so the process stays as large as its busiest
// moment; elsewhere the allocator returns them itself and the release does
// nothing.
#ifndef TOVU_BASE_MEMORY_H_
#define TOVU_BASE_MEMORY_H_

#include <cstddef>

namespace tovu::memory {

// The process's resident memory that no file backs (the heap, the stacks),
// in bytes: one read of /proc/self/statm, which costs the same whatever
// the heap holds (0 where it cannot be read).
std::size_t resident_anonymous_bytes();
// Gives the allocator's free pages back to the system.
void release_free_pages();

}  // namespace tovu::memory

#endif  // TOVU_BASE_MEMORY_H_
