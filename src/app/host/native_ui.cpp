/*
 * Provides the presence and caption layer in two forms. DesktopUi forwards its calls to the
 * platform's native functions and keeps no state, while HeadlessUi holds one job id and an
 * optional deadline under a mutex. No timer runs in the headless form: an expired caption is
 * cleared when caption_pending next looks.
 */
#include "app/host/native_ui.h"

#include <chrono>

#include "platform/native/captions.h"
#include "platform/native/session_state.h"

namespace tovu::app::host {
namespace {

// A steady clock keeps deadlines unaffected by changes to the wall clock.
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

bool DesktopUi::show_caption(const Caption& caption) {
  // A caption without a duration is handed on with 0.
  return platform::native::show_caption({.job_id = caption.id,
                                         .source = caption.source,
                                         .text = caption.text,
                                         .subtitle_only = caption.subtitle_only,
                                         .notice = caption.notice,
                                         .is_reminder = caption.is_reminder,
                                         .duration_ms = caption.duration_ms.value_or(0)});
}

void DesktopUi::hide_caption() { platform::native::hide_caption(); }

void DesktopUi::finish_caption(const std::string& job_id) { platform::native::finish_caption(job_id); }

bool DesktopUi::caption_pending() { return platform::native::caption_pending(); }

bool HeadlessUi::show_caption(const Caption& caption) {
  std::lock_guard lock(mutex_);
  shown_job_ = caption.id;
  // Cleared first, so an untimed caption does not inherit its predecessor's deadline.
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
  // A late finish for an earlier job leaves a newer caption alone.
  if (shown_job_ == job_id) {
    shown_job_.reset();
    shown_until_ms_.reset();
  }
}

bool HeadlessUi::caption_pending() {
  std::lock_guard lock(mutex_);
  if (!shown_job_) return false;
  // Shown at 1000 for 500 ms, a caption is pending at 1499 and gone at 1500.
  if (shown_until_ms_ && steady_ms() >= *shown_until_ms_) {
    shown_job_.reset();
    shown_until_ms_.reset();
    return false;
  }
  return true;
}

}  // namespace tovu::app::host
