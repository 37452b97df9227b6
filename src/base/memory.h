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
// Leaves the pages freed memory held with the allocator until
// release_free_pages gives them back, for a process that releases them
// itself when it is idle. Otherwise glibc maps each block of more than
// 128 KiB anew and returns the top of an arena at every free past a small
// threshold, and a call that handles a long text faults all of its pages
// in again each time.
void keep_freed_pages();

}  // namespace tovu::memory

#endif  // TOVU_BASE_MEMORY_H_
