/*
 * Holds one downloaded document in a process-wide slot behind a mutex; storing replaces whatever
 * was there, so two addresses are never cached together.
 */
#include "integrations/calendar_ics/cache.h"

#include <mutex>

namespace tovu::integrations::calendar_ics {

namespace {

struct Entry {
  std::string key;
  std::string document;
  std::chrono::steady_clock::time_point fetched_at;
};

struct Cache {
  std::mutex mutex;
  std::optional<Entry> entry;
};

Cache& cache() {
  static Cache* shared = new Cache();  // used by tasks up to the end
  return *shared;
}

}  // namespace

void store_cached(std::string key, std::string document, std::chrono::steady_clock::time_point fetched_at) {
  auto& shared = cache();
  std::lock_guard lock(shared.mutex);
  shared.entry = Entry{std::move(key), std::move(document), fetched_at};
}

// The age limit is exclusive: a document stored 299 seconds ago is returned, one of exactly 300 is
// not. The caller gets a copy, made under the lock, so a later store cannot change it.
std::optional<std::string> cached(std::string_view key, std::chrono::steady_clock::time_point now) {
  auto& shared = cache();
  std::lock_guard lock(shared.mutex);
  if (!shared.entry || shared.entry->key != key || now - shared.entry->fetched_at >= kCacheLifetime) {
    return std::nullopt;
  }
  return shared.entry->document;
}

void clear_cache() {
  auto& shared = cache();
  std::lock_guard lock(shared.mutex);
  shared.entry.reset();
}

}  // namespace tovu::integrations::calendar_ics
