// The desktop pieces spoken delivery reaches through the native layer: the
// presence snapshot (lock and output mute) and the caption panel.
//
//   json::Value snapshot = core.native().snapshot();   // never fails
//   bool shown = core.native().show_caption({...});
//
// On a desktop the panel is a window; without a display (and in CI) the
// headless layer keeps the same state and answers from it, so the service
// runs unchanged and tests can read what was shown.
#ifndef TOVU_APP_HOST_NATIVE_UI_H_
#define TOVU_APP_HOST_NATIVE_UI_H_

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "base/json/value.h"

namespace tovu::app::host {

struct Caption {
  std::string id;  // the job's id
  std::string source;
  std::string text;
  bool subtitle_only = false;
  std::optional<std::string> notice{};
  bool is_reminder = false;
  std::optional<std::uint64_t> duration_ms{};  // none: stays until finished or hidden
};

class NativeUi {
 public:
  virtual ~NativeUi() = default;
  // A JSON object; "locked" is always a boolean, "output_muted" one when
  // the audio state is known.
  virtual json::Value snapshot() = 0;
  // True when the panel took the caption.
  virtual bool show_caption(const Caption& caption) = 0;
  // Hides the panel and forgets a caption waiting to be shown.
  virtual void hide_caption() = 0;
  // Marks the shown caption finished when it belongs to the job.
  virtual void finish_caption(const std::string& job_id) = 0;
  // A caption is on screen or waiting to be shown.
  virtual bool caption_pending() = 0;
};

// The layer without a display: unlocked, not muted, never idle; a caption with a
// duration is on screen until that time has passed, one without until it
// is finished or hidden.
class HeadlessUi final : public NativeUi {
 public:
  json::Value snapshot() override;
  bool show_caption(const Caption& caption) override;
  void hide_caption() override;
  void finish_caption(const std::string& job_id) override;
  bool caption_pending() override;

 private:
  std::mutex mutex_;
  std::optional<std::string> shown_job_;
  std::optional<std::int64_t> shown_until_ms_;  // steady clock, ms
};

// The desktop's layer over the native bridge: the snapshot is the bridge's
// (its fallback when the bridge gives none, which reads as locked);
// captions go to the bridge's caption panel (a window on a display, tracked
// without one). Its caption_pending means a caption is held and finished:
// the next item waits until the user acts on it or its countdown ends.
class DesktopUi final : public NativeUi {
 public:
  json::Value snapshot() override;
  bool show_caption(const Caption& caption) override;
  void hide_caption() override;
  void finish_caption(const std::string& job_id) override;
  bool caption_pending() override;
};

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_NATIVE_UI_H_
