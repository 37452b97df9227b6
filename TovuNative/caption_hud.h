// The caption behind TovuNative/caption.h: the payload, the view (texts,
// layout, reveal, countdown and the buttons' actions) and the one HUD that
// shows it, drives its 33 ms timer and reports what the user did. Main
// thread. The view's tick takes the time and what the desktop says, so it
// runs alone in tests:
//
//   CaptionView view(payload, 520, 800, /*born=*/0);
//   bool over = view.tick({.now = 3.2, .reduce_motion = false, .pointer_inside = false});
#ifndef TOVU_NATIVE_CAPTION_HUD_H_
#define TOVU_NATIVE_CAPTION_HUD_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TovuNative/caption.h"
#include "TovuNative/windows.h"

namespace tovu::native {

struct CaptionPayload {
  std::string id;
  std::string source;
  std::string text;
  bool subtitle_only = false;
  std::optional<std::string> notice;
  bool is_reminder = false;
  std::uint64_t duration_ms = 0;
};

// None when a required key is missing or of the wrong type; ill-formed
// UTF-8 reads as U+FFFD.
std::optional<CaptionPayload> decode_caption_payload(std::string_view json);

// One user-perceived character: its UTF-8 byte range in the text.
struct Glyph {
  std::size_t start = 0;
  std::size_t length = 0;
};
std::vector<Glyph> grapheme_ranges(std::string_view text);

class CaptionView {
 public:
  // Width, the most height the screen leaves, and the uptime now (s).
  CaptionView(CaptionPayload payload, double width, double max_height, double born);

  struct TickInput {
    double now = 0;             // uptime, s
    bool reduce_motion = false;
    bool in_window = false;     // the view is on screen
    bool pointer_inside = false;  // the pointer is over the panel
  };
  // Advances the reveal, the fade-in and the countdown; true when the
  // countdown is over.
  bool tick(const TickInput& input);
  void mark_finished(double now);

  // The buttons' actions.
  void choose_time();
  void cancel_editing();
  void select_choice(int index);
  void schedule(std::int64_t now_ms);
  void skip() { send("skip"); }
  void handled() { send("handled"); }
  void close() { send("close"); }

  struct Layout {
    Rect source, notice, close, scroll, later, skip, handled, choices, cancel, confirm;
  };
  Layout layout() const;
  // The control under a point of the view, by the name of its action:
  // "later", "skip", "handled", "close", "choices", "cancel", "confirm".
  std::string hit(double x, double y) const;
  // Runs the action of that control.
  void click(std::string_view control, std::int64_t now_ms);

  std::function<void(const std::string& action, const std::string& id)> on_action;
  std::function<void(bool editing)> on_editing;  // the panel may take focus

  const CaptionPayload& payload() const { return payload_; }
  const std::string& source_text() const { return source_text_; }
  const std::string& notice_text() const { return notice_text_; }
  const std::vector<Glyph>& glyphs() const { return glyphs_; }
  // The alpha of each glyph's text colour, 0 until revealed.
  const std::vector<double>& glyph_alpha() const { return alpha_; }
  std::size_t first() const { return first_; }
  bool editing() const { return editing_; }
  int choice() const { return choice_; }
  double remaining() const { return remaining_; }
  double ring() const { return ring_; }
  double opacity() const { return opacity_; }
  std::optional<double> finished_at() const { return finished_at_; }
  double body_height() const { return body_height_; }
  double width() const { return width_; }
  double height() const { return height_; }
  double header() const { return notice_text_.empty() ? 38 : 56; }
  // The titles, read when the view was built.
  struct Titles {
    std::string later, skip, handled, confirm, cancel, close;
    std::vector<std::string> choices;
  };
  const Titles& titles() const { return titles_; }

 private:
  void send(const std::string& action);
  void set_editing(bool editing);

  CaptionPayload payload_;
  std::string source_text_;
  std::string notice_text_;
  Titles titles_;
  std::vector<Glyph> glyphs_;
  std::vector<double> alpha_;
  std::size_t first_ = 0;
  double born_ = 0;
  std::optional<double> finished_at_;
  double last_tick_ = 0;
  double remaining_ = 5;
  std::optional<double> fade_started_;
  double opacity_ = 0;
  double ring_ = 0;
  double body_height_ = 24;
  double width_ = 0;
  double height_ = 120;
  bool editing_ = false;
  int choice_ = 0;
};

// The one caption HUD. Its clock (uptime in seconds) and wall clock can be
// replaced for tests.
class CaptionHud {
 public:
  void present(const CaptionPayload& payload);
  void hide(const std::string& action);
  void finished(const std::string& id);
  void set_callback(tovu_caption_action_fn callback) { callback_ = callback; }
  // One pass of the timer.
  void tick();

  CaptionView* view() const { return view_.get(); }
  std::optional<Rect> frame() const { return frame_; }
  bool timer_running() const { return timer_ != 0; }
  Window* window() const { return window_.get(); }

  std::function<double()> uptime;
  std::function<std::int64_t()> wall_ms;

 private:
  void report(const std::string& action, const std::string& id);
  void stop_timer();

  std::unique_ptr<Window> window_;  // made once, on a display
  std::unique_ptr<CaptionView> view_;
  std::optional<Rect> frame_;
  unsigned timer_ = 0;
  tovu_caption_action_fn callback_ = nullptr;
};

CaptionHud& caption_hud();

// The block reaction's step: a queued hide reported "dismissed".
void hide_caption_dismissed();

}  // namespace tovu::native

#endif  // TOVU_NATIVE_CAPTION_HUD_H_
