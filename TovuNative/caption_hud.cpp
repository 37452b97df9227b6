/*
 * Turns caption JSON into a single on-screen caption, animates it and reports how it ended. The C
 * entry points decode or copy their input and queue the work on the main thread, where one
 * CaptionHud owns the current view, its window and the timer. Each timer pass hands the clock and
 * pointer state to CaptionView, which advances the reveal, the fade and the countdown. Ending
 * clicks travel the other way: the view calls on_action, and the HUD hides the caption and passes
 * action and id to the callback. The countdown starts once the caption is marked finished, by its
 * own duration or by CaptionHud::finished.
 */
#include "TovuNative/caption_hud.h"

#include <glib.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "TovuNative/main_queue.h"
#include "TovuNative/session.h"
#include "TovuNative/ui_text.h"
#include "base/json/parse.h"
#include "base/text/utf8.h"

namespace tovu::native {

namespace {

constexpr guint kTickMs = 33;
// Must equal the initial value of remaining_ in the header, so that the ring starts full at 1.
constexpr double kCountdown = 5;
constexpr Rect kFallbackVisible{0, 0, 1280, 800};
constexpr Font kBodyFont{15, 500};
// The fixed reminder choices, in seconds from now.
constexpr std::int64_t kChoiceSeconds[] = {300, 600, 1800};

double clamp01(double value) { return std::min(std::max(value, 0.0), 1.0); }

// A monotonic clock: setting the wall clock neither skips nor stretches the reveal or the
// countdown.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<CaptionPayload> decode_caption_payload(std::string_view json) {
  // Bytes are repaired before parsing, so the glyph ranges computed later index the repaired text,
  // not the caller's bytes.
  auto value = json::parse(text::to_valid_utf8(std::string(json)));
  if (!value || !value->is_object()) return std::nullopt;
  CaptionPayload payload;
  for (auto [key, field] : {std::pair{"id", &payload.id}, std::pair{"source", &payload.source},
                            std::pair{"text", &payload.text}}) {
    const json::Value* member = value->find(key);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    *field = *member->as_string();
  }
  for (auto [key, field] : {std::pair{"subtitle_only", &payload.subtitle_only},
                            std::pair{"is_reminder", &payload.is_reminder}}) {
    const json::Value* member = value->find(key);
    if (member == nullptr || !member->is_bool()) return std::nullopt;
    *field = *member->as_bool();
  }
  const json::Value* duration = value->find("duration_ms");
  if (duration == nullptr || !duration->as_u64() || !duration->is_integer()) return std::nullopt;
  payload.duration_ms = *duration->as_u64();
  // A missing notice and a null one both leave the field unset; a value of another type refuses
  // the whole payload.
  if (const json::Value* notice = value->find("notice"); notice != nullptr && !notice->is_null()) {
    if (!notice->is_string()) return std::nullopt;
    payload.notice = *notice->as_string();
  }
  return payload;
}

std::vector<Glyph> grapheme_ranges(std::string_view text) {
  std::vector<Glyph> glyphs;
  if (text.empty()) return glyphs;
  UErrorCode status = U_ZERO_ERROR;
  // Over a UTF-8 UText the iterator's positions are byte offsets, which is what Glyph stores. For
  // "a" followed by "e" plus a combining acute accent the result is {0, 1} and {1, 3}. The UText
  // refers to the caller's bytes, so it is closed after the iteration ends.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !breaks) {
    if (utext != nullptr) utext_close(utext);
    return glyphs;
  }
  breaks->setText(utext, status);
  std::int32_t start = breaks->first();
  for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
    glyphs.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
  }
  utext_close(utext);
  return glyphs;
}

CaptionView::CaptionView(CaptionPayload payload, double width, double max_height, double born)
    : payload_(std::move(payload)), born_(born), last_tick_(born), width_(width) {
  source_text_ = payload_.source.empty() ? "TOVU" : payload_.source;
  notice_text_ = payload_.notice.value_or("");
  titles_ = {ui_text("稍后提醒我"), ui_text("跳过"), ui_text("已处理"), ui_text("确定"), ui_text("取消"), ui_text("关闭"),
             {ui_text("5 分钟后"), ui_text("10 分钟后"), ui_text("30 分钟后"), ui_text("自定义")}};
  glyphs_ = grapheme_ranges(payload_.text);
  alpha_.assign(glyphs_.size(), 0.0);
  const TextSize body = measure_text(payload_.text, kBodyFont, width - 34);
  body_height_ = std::max(std::ceil(body.height) + 4, 24.0);
  // Of the text, at most 260 px shows, less on a low screen but not under 50. With max_height 736,
  // no notice and text measured 100 high, available is 736 - 38 - 54 = 644, the body 104, and the
  // view 38 + 104 + 50 = 192 high. body_height_ keeps the full text height even when the visible
  // part is cut.
  const double available = max_height - header() - 54;
  const double visible = std::min({body_height_, 260.0, std::max(available, 50.0)});
  height_ = header() + visible + 50;
}

bool CaptionView::tick(const TickInput& input) {
  const double now = input.now;
  const std::size_t n = glyphs_.size();
  // Glyphs start 42 ms apart, or closer for long texts so that the last one starts within 3 s: 100
  // glyphs give a step of 0.03. The max with 1 avoids dividing by zero for an empty text.
  const double step = std::min(3.0 / static_cast<double>(std::max<std::size_t>(n, 1)), 0.042);
  // With reduced motion, 100 s is far past the 3 s reveal plus the 0.19 s fade, so every glyph
  // becomes opaque in one pass.
  const double elapsed = input.reduce_motion ? 100 : now - born_;
  const std::size_t end = std::min(static_cast<std::size_t>(std::max(std::trunc(elapsed / step), 0.0)) + 1, n);
  // Ten glyphs at 0.1 s: end is trunc(0.1 / 0.042) + 1 = 3, and the alphas are about 0.53, 0.31
  // and 0.08. first_ moves past the leading glyphs that are fully opaque, so later ticks don't
  // compute them again.
  for (std::size_t i = first_; i < end; ++i) {
    const double alpha = clamp01((elapsed - step * static_cast<double>(i)) / 0.19);
    alpha_[i] = alpha;
    if (alpha >= 1 && first_ == i) first_ = i + 1;
  }
  if (input.in_window) {
    // The fade counts from the first tick in a window, not from birth. The cubic eases both ends:
    // halfway through, t = 0.5 gives opacity 0.5.
    if (!fade_started_) fade_started_ = now;
    const double t = std::min((now - *fade_started_) / (input.reduce_motion ? 0.22 : 0.48), 1.0);
    opacity_ = t * t * (3 - 2 * t);
  }
  // A duration of 0 sets no limit of its own; such a caption waits for mark_finished, as do those
  // that are not subtitle_only.
  if (payload_.subtitle_only && payload_.duration_ms != 0 && (now - born_) * 1000 >= static_cast<double>(payload_.duration_ms) &&
      !finished_at_) {
    finished_at_ = now;
    last_tick_ = now;
  }
  if (finished_at_) {
    // The countdown stands still while the pointer is over the shown panel or a reminder is being
    // chosen. last_tick_ still moves on below, so the paused time is not charged afterwards.
    if ((!input.in_window || !input.pointer_inside) && !editing_) remaining_ -= std::max(now - last_tick_, 0.0);
    ring_ = std::max(remaining_ / kCountdown, 0.0);
  }
  last_tick_ = now;
  return remaining_ <= 0;
}

// The first finish time wins. Resetting last_tick_ keeps the time before the finish out of the
// countdown.
void CaptionView::mark_finished(double now) {
  if (finished_at_) return;
  finished_at_ = now;
  last_tick_ = now;
}

void CaptionView::set_editing(bool editing) {
  editing_ = editing;
  if (on_editing) on_editing(editing);
}

void CaptionView::choose_time() { set_editing(true); }
void CaptionView::cancel_editing() { set_editing(false); }

// An index out of range leaves the choice as it was. Index 3 is the custom time, which has no
// entry in kChoiceSeconds.
void CaptionView::select_choice(int index) {
  if (index >= 0 && index < static_cast<int>(titles_.choices.size())) choice_ = index;
}

void CaptionView::schedule(std::int64_t now_ms) {
  if (choice_ == 3) {
    send("choose-reminder-time");
    return;
  }
  if (choice_ < 0 || choice_ > 2) return;
  // The reminder is sent as an absolute time in milliseconds: now_ms 1000000 with choice 1 (600 s)
  // gives "remind:1600000".
  const std::int64_t at = now_ms + kChoiceSeconds[choice_] * 1000;
  if (at <= now_ms) return;
  send("remind:" + std::to_string(at));
}

void CaptionView::send(const std::string& action) {
  if (on_action) on_action(action, payload_.id);
}

CaptionView::Layout CaptionView::layout() const {
  const double w = width_;
  const double h = height_;
  const double t = header();
  // The scroll height equals the visible text height chosen in the constructor, since both use the
  // header and a 50 px bottom strip. The editing controls share that strip with the normal buttons
  // and overlap them, so hit() must look at editing_ to pick the right set.
  return {.source = {16, 12, w - 65, 18},
          .notice = {16, 33, w - 32, 17},
          .close = {w - 40, 8, 28, 28},
          .scroll = {16, t, w - 32, h - t - 50},
          .later = {14, h - 38, 112, 26},
          .skip = {w - 166, h - 38, 69, 26},
          .handled = {w - 93, h - 38, 78, 26},
          .choices = {14, h - 38, 102, 26},
          .cancel = {w - 137, h - 38, 59, 26},
          .confirm = {w - 76, h - 38, 60, 26}};
}

std::string CaptionView::hit(double x, double y) const {
  const Layout l = layout();
  if (l.close.contains(x, y)) return "close";
  if (editing_) {
    if (l.choices.contains(x, y)) return "choices";
    if (l.cancel.contains(x, y)) return "cancel";
    if (l.confirm.contains(x, y)) return "confirm";
  } else {
    if (l.later.contains(x, y)) return "later";
    if (l.skip.contains(x, y)) return "skip";
    if (l.handled.contains(x, y)) return "handled";
  }
  return {};
}

void CaptionView::click(std::string_view control, std::int64_t now_ms) {
  if (control == "close") close();
  if (control == "later") choose_time();
  if (control == "skip") skip();
  if (control == "handled") handled();
  if (control == "cancel") cancel_editing();
  if (control == "confirm") schedule(now_ms);
  // Each click steps to the next choice and wraps from the last to the first: 0, 1, 2, 3, 0.
  if (control == "choices") select_choice((choice_ + 1) % static_cast<int>(titles_.choices.size()));
}

void CaptionHud::present(const CaptionPayload& payload) {
  // On a blocked session the caption already shown and the new one are both reported as dismissed,
  // each under its own id.
  if (tovu_user_session_blocked() != 0) {
    hide("dismissed");
    report("dismissed", payload.id);
    return;
  }
  stop_timer();
  const Rect visible = work_area_under_pointer().value_or(kFallbackVisible);
  const double now = uptime ? uptime() : steady_seconds();
  auto view = std::make_unique<CaptionView>(payload, std::min(visible.width - 32, 520.0), visible.height - 64, now);
  // Centred horizontally, 16 px below the top of the work area: the 1280 by 800 fallback gives
  // width 520 at x = 380.
  const Rect frame{visible.x + visible.width / 2 - view->width() / 2, visible.y + 16, view->width(), view->height()};
  CaptionView* shown = view.get();
  // The comparison ignores actions from a view that is no longer current, such as one hide() has
  // let go but not yet deleted.
  view->on_action = [this, shown](const std::string& action, const std::string&) {
    if (view_.get() == shown) hide(action);
  };
  view->on_editing = [this, shown](bool editing) {
    if (view_.get() == shown && window_) window_->set_focusable(editing);
  };
  view_ = std::move(view);  // the previous caption goes without a report
  frame_ = frame;
  // The window is kept between captions and asks for view_ through the lambda, so it draws
  // whichever view is current, or gets null.
  if (!window_ && windows_available()) window_ = make_caption_panel([this] { return view_.get(); });
  if (window_) {
    // Undoes the focus a previous caption may have gained while editing. Opacity is zeroed before
    // show(), so the panel fades in from nothing on the coming ticks.
    window_->set_focusable(false);
    window_->place(frame);
    window_->set_opacity(0);
    window_->show();
  }
  // tick() may end the caption and remove this very source; GLib then disregards the
  // G_SOURCE_CONTINUE answer.
  timer_ = g_timeout_add(
      kTickMs, [](gpointer data) -> gboolean { static_cast<CaptionHud*>(data)->tick(); return G_SOURCE_CONTINUE; },
      this);
}

void CaptionHud::tick() {
  if (!view_) return;
  CaptionView::TickInput input{.now = uptime ? uptime() : steady_seconds(), .reduce_motion = reduce_motion()};
  if (window_ && frame_) {
    input.in_window = true;
    if (auto pointer = pointer_position()) input.pointer_inside = frame_->contains(pointer->first, pointer->second);
  }
  const bool over = view_->tick(input);
  if (window_) {
    window_->set_opacity(view_->opacity());
    window_->redraw();
  }
  // Without a window nobody sees the countdown: a finished caption ends.
  if (over || (!window_ && view_->finished_at())) hide("dismissed");
}

void CaptionHud::stop_timer() {
  if (timer_ == 0) return;
  g_source_remove(timer_);
  timer_ = 0;
}

void CaptionHud::hide(const std::string& action) {
  stop_timer();
  if (window_) window_->hide();
  if (!view_) return;
  // The id is copied before the view is given up. report() comes last, so the callback runs with
  // the HUD already cleared, and without a view nothing is reported.
  const std::string id = view_->payload().id;
  // The view may be the one whose button called here: it goes once this
  // main-queue turn is over.
  CaptionView* gone = view_.release();
  post_main([gone] { delete gone; });
  frame_.reset();
  report(action, id);
}

void CaptionHud::finished(const std::string& id) {
  // A late finish for a caption that has been replaced or hidden does nothing.
  if (!view_ || view_->payload().id != id) return;
  view_->mark_finished(uptime ? uptime() : steady_seconds());
  // No caption window can be shown: nothing waits for its countdown.
  if (!window_) hide("dismissed");
}

void CaptionHud::report(const std::string& action, const std::string& id) {
  if (callback_ != nullptr) callback_(action.c_str(), id.c_str());
}

CaptionHud& caption_hud() {
  static CaptionHud* hud = new CaptionHud();  // lives as long as the process
  return *hud;
}

void hide_caption_dismissed() {
  post_main([] { caption_hud().hide("dismissed"); });
}

}  // namespace tovu::native

extern "C" {

// The answer 1 means decoded and queued, not shown: present() may still dismiss it on a blocked
// session. Exceptions are stopped here because they must not cross the C boundary.
int32_t tovu_caption_present(const char* json) {
  if (json == nullptr) return 0;
  try {
    auto payload = tovu::native::decode_caption_payload(json);
    if (!payload) return 0;
    tovu::native::post_main([payload = std::move(*payload)] { tovu::native::caption_hud().present(payload); });
    return 1;
  } catch (...) {
    return 0;
  }
}

void tovu_caption_hide(void) {
  try {
    tovu::native::hide_caption_dismissed();
  } catch (...) {
  }
}

void tovu_caption_set_action_callback(tovu_caption_action_fn callback) {
  try {
    tovu::native::post_main([callback] { tovu::native::caption_hud().set_callback(callback); });
  } catch (...) {
  }
}

void tovu_caption_finished(const char* caption_id) {
  if (caption_id == nullptr) return;
  try {
    // The id is copied into the task, since the caller's pointer need not outlive this call.
    tovu::native::post_main([id = std::string(caption_id)] { tovu::native::caption_hud().finished(id); });
  } catch (...) {
  }
}

}  // extern "C"
