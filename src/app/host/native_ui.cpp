#include "app/host/native_ui.h"

#include <chrono>

#include "platform/native/session_state.h"

namespace tovu::app::host {
namespace {

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

json::Value HeadlessUi::snapshot() {
  json::Value snapshot = json::Value::object();
  snapshot["locked"] = false;
  snapshot["output_muted"] = false;
  snapshot["idle_seconds"] = 0.0;  // no idle source: the machine counts as in use
  return snapshot;
}

json::Value DesktopUi::snapshot() { return platform::native::snapshot(); }

bool HeadlessUi::show_caption(const Caption& caption) {
  std::lock_guard lock(mutex_);
  shown_job_ = caption.id;
  shown_until_ms_.reset();
  if (caption.duration_ms) shown_until_ms_ = steady_ms() + static_cast<std::int64_t>(*caption.duration_ms);
  return true;
}

void HeadlessUi::hide_caption() {
  std::lock_guard lock(mutex_);
  shown_job_.reset();
  shown_until_ms_.reset();
}

void HeadlessUi::finish_caption(const std::string& job_id) {
  std::lock_guard lock(mutex_);
  if (shown_job_ == job_id) {
    shown_job_.reset();
    shown_until_ms_.reset();
  }
}

bool HeadlessUi::caption_pending() {
  std::lock_guard lock(mutex_);
  if (!shown_job_) return false;
  if (shown_until_ms_ && steady_ms() >= *shown_until_ms_) {
    shown_job_.reset();
    shown_until_ms_.reset();
    return false;
  }
  return true;
}

}  // namespace tovu::app::host
