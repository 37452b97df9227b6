#include "platform/native/captions.h"

#include <mutex>

#include "TovuNative/caption.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/uuid.h"

namespace tovu::platform::native {

namespace {

struct PendingCaption {
  std::string job_id;
  std::string caption_id;
  bool finished = false;
};

struct Slot {
  std::mutex mutex;
  std::optional<PendingCaption> caption;  // guarded by mutex
};

Slot& slot() {
  static Slot* instance = new Slot();  // the bridge's callback may run up to the end
  return *instance;
}

}  // namespace

std::string caption_payload_json(const CaptionRequest& request, std::string_view caption_id) {
  json::Value payload = json::Value::object();
  payload["duration_ms"] = request.duration_ms;
  payload["id"] = caption_id;
  payload["is_reminder"] = request.is_reminder;
  payload["notice"] = request.notice ? json::Value(*request.notice) : json::Value(nullptr);
  payload["source"] = request.source;
  payload["subtitle_only"] = request.subtitle_only;
  payload["text"] = request.text;
  return json::write_compact(payload);
}

bool show_caption(const CaptionRequest& request) {
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return false;
  {
    std::lock_guard lock(slot().mutex);
    slot().caption = PendingCaption{request.job_id, *id, request.subtitle_only};
  }
  const std::string payload = caption_payload_json(request, *id);
  if (tovu_caption_present(payload.c_str()) == 1) return true;
  take_caption(*id);
  return false;
}

void hide_caption() {
  {
    std::lock_guard lock(slot().mutex);
    slot().caption.reset();
  }
  tovu_caption_hide();
}

void finish_caption(std::string_view job_id) {
  std::optional<std::string> caption_id;
  {
    std::lock_guard lock(slot().mutex);
    if (slot().caption && slot().caption->job_id == job_id) {
      slot().caption->finished = true;
      caption_id = slot().caption->caption_id;
    }
  }
  if (caption_id) tovu_caption_finished(caption_id->c_str());
}

bool caption_pending() {
  std::lock_guard lock(slot().mutex);
  return slot().caption && slot().caption->finished;
}

std::optional<std::string> take_caption(std::string_view caption_id) {
  std::lock_guard lock(slot().mutex);
  if (!slot().caption || slot().caption->caption_id != caption_id) return std::nullopt;
  std::string job = std::move(slot().caption->job_id);
  slot().caption.reset();
  return job;
}

}  // namespace tovu::platform::native
