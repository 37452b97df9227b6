#include "platform/native/captions.h"

#include <mutex>

#include "TovuNative/caption.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "domain/model/jobs/source.h"
#include "domain/ui_language/message.h"
#include "platform/native/language.h"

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

// The caption draws one run of text: a line break, with the blanks and
// further breaks around it, becomes one space, so that items never run
// together.
std::string caption_text(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t brk = text.find_first_of("\r\n", at);
    if (brk == std::string_view::npos) {
      line.append(text.substr(at));
      break;
    }
    std::size_t start = brk;
    while (start > at && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    line.append(text.substr(at, start - at));
    std::size_t end = brk;
    while (end < text.size() && (text[end] == '\r' || text[end] == '\n' || text[end] == ' ' || text[end] == '\t')) ++end;
    if (!line.empty() && end < text.size()) line.push_back(' ');
    at = end;
  }
  return line;
}

}  // namespace

std::string caption_payload_json(const CaptionRequest& request, std::string_view caption_id) {
  json::Value payload = json::Value::object();
  payload["duration_ms"] = request.duration_ms;
  payload["id"] = caption_id;
  payload["is_reminder"] = request.is_reminder;
  // The notice is the service's own text (a wait or fallback reason); it
  // reads as the page shows it.
  payload["notice"] = request.notice ? json::Value(domain::ui_language::translate_message(ui_language(), *request.notice))
                                     : json::Value(nullptr);
  // The source's name as the page shows it: the name of a source the
  // service made itself (its manual source, the sources of .env) in the
  // interface language, a name the user gave as it is.
  payload["source"] = domain::model::jobs::is_service_source_name(request.source)
                          ? domain::ui_language::translate_message(ui_language(), request.source)
                          : request.source;
  payload["subtitle_only"] = request.subtitle_only;
  payload["text"] = caption_text(request.text);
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
