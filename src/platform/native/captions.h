// The caption the service shows through the bridge's caption panel, and
// the one record of it: which job it belongs to, the caption id the panel
// reports back with, and whether it is finished (its speech is over, or it
// is text only), after which it only waits for the user or its countdown.
//
//   if (platform::native::show_caption({...})) ...;   // any thread
//   auto job = platform::native::take_caption(caption_id);  // the panel's report
//
// Every function holds the record's lock only for its own step and never
// while it calls the bridge, whose report callback takes it too.
#ifndef TOVU_PLATFORM_NATIVE_CAPTIONS_H_
#define TOVU_PLATFORM_NATIVE_CAPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovu::platform::native {

struct CaptionRequest {
  std::string job_id;
  std::string source;
  std::string text;
  bool subtitle_only = false;
  std::optional<std::string> notice;
  bool is_reminder = false;
  std::uint64_t duration_ms = 0;
};

// The payload as the panel takes it (compact, keys in byte order; a
// missing notice is null); the source and the notice in the UI language.
std::string caption_payload_json(const CaptionRequest& request, std::string_view caption_id);

// Records the caption under a new caption id and hands it to the panel;
// false (and the record emptied again) when the panel refused it.
bool show_caption(const CaptionRequest& request);
// Forgets the caption, then hides the panel (its "dismissed" report then
// finds nothing).
void hide_caption();
// Marks the caption of that job finished and tells the panel.
void finish_caption(std::string_view job_id);
// A caption is held and finished: the next item waits for it.
bool caption_pending();
// The job of the recorded caption when the id is its caption id (the
// record is then emptied); none otherwise.
std::optional<std::string> take_caption(std::string_view caption_id);

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_CAPTIONS_H_
