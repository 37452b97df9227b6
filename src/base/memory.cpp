#include "base/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovu::memory {

std::size_t free_bytes() {
#if defined(__GLIBC__)
  return mallinfo2().fordblks;
#else
  return 0;
#endif
}

void release_free_pages() {
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

}  // namespace tovu::memory
