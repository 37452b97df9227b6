#include "TovuNative/banners.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>

#include "TovuNative/applications.h"
#include "TovuNative/banner_monitor.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"
#include "TovuNative/snapshot_rules.h"
#include "base/text/utf8.h"
#include "base/uuid.h"

namespace tovu::native {

namespace banners {

namespace {

// Guarded by the bridge state lock.
std::deque<json::Value>& queue() {
  static auto* records = new std::deque<json::Value>();  // never destroyed
  return *records;
}

// Main thread writes it; the bus thread reads it, so a notice that races a
// switch-off is not queued.
std::atomic<bool> capture_enabled{false};

constexpr std::string_view kDesktopSuffix = ".desktop";

std::string cut(std::string_view text) { return std::string(text::truncate_scalars(text, kTextLimit)); }

void deliver(Notice notice) {
  if (!capture_enabled.load()) return;
  enqueue(record(notice));
}

}  // namespace

json::Value record(const Notice& notice) {
  std::string id = "ax-";
  if (auto uuid = uuid::generate_v4_upper()) id += *uuid;
  std::string source(kNoSource);
  if (notice.desktop_entry && !notice.desktop_entry->empty()) {
    // Some senders name the file ("org.example.Mail.desktop"); the
    // application's id is the name without the extension.
    std::string_view entry = *notice.desktop_entry;
    if (entry.size() > kDesktopSuffix.size() && entry.ends_with(kDesktopSuffix)) entry.remove_suffix(kDesktopSuffix.size());
    source = std::string(entry);
  } else if (auto found = application_id_for_name(notice.app_name)) {
    source = *found;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  json::Object entry;
  entry["id"] = id;
  entry["source"] = cut(source);
  entry["title"] = cut(notice.summary);
  entry["body"] = cut(notice.body);
  entry["timestamp"] = static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  return json::Value(std::move(entry));
}

// Guarded by the bridge state lock.
std::uint64_t captured = 0;

void enqueue(json::Value record) {
  std::lock_guard lock(state_lock());
  ++captured;
  queue().push_back(std::move(record));
  while (queue().size() > kQueueLimit) queue().pop_front();
}

std::uint64_t captured_count() {
  std::lock_guard lock(state_lock());
  return captured;
}

void reattach() {
  if (capture_enabled.load()) attach_watch(deliver);
}

}  // namespace banners
}  // namespace tovu::native

extern "C" {

void tovu_notifications_enable(int32_t enabled) {
  try {
    tovu::native::post_main([on = enabled != 0] {
      using namespace tovu::native;
      banners::capture_enabled.store(on);
      if (on) {
        banners::attach_watch(banners::deliver);
        return;
      }
      banners::detach_watch();
      std::lock_guard lock(state_lock());
      banners::queue().clear();
    });
  } catch (...) {
  }
}

char* tovu_notifications_drain(void) {
  try {
    using namespace tovu;
    std::deque<json::Value> taken;
    {
      std::lock_guard lock(native::state_lock());
      taken.swap(native::banners::queue());
    }
    json::Array records(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    return native::duplicate_json(json::Value(std::move(records)));
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
