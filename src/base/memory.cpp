#include "base/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovu::memory {

std::size_t resident_anonymous_bytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t got = 0;
  do {
    got = ::read(fd, text, sizeof text - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  // Pages: the whole size, the resident ones, the resident ones a file or
  // shared memory backs.
  unsigned long long size = 0, resident = 0, shared = 0;
  if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) != 3 || shared > resident) return 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>((resident - shared) * static_cast<unsigned long long>(page)) : 0;
}

void release_free_pages() {
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

void keep_freed_pages() {
#if defined(__GLIBC__)
  // glibc's largest threshold for a mapped block; the trim threshold lies
  // above the size of a thread's arena heap (64 MiB), so only the main
  // arena's top returns by itself, past 256 MiB.
  (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
  (void)mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace tovu::memory
