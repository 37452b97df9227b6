/*
 * Accepts verification codes, shows them one at a time in a corner panel and copies each to the
 * clipboard before its panel appears. CodeAlerts::present checks an alert and queues it; show_next
 * takes the first queued alert that is still valid and builds its view and window. A 500 ms timer
 * drops what has expired or is no longer allowed and moves on to the next alert, and stops when
 * nothing is shown or waiting. A blocked session clears the panel and the queue. Panel state
 * belongs to the main thread, while the last copied code sits behind a mutex.
 */
#include "TovuNative/code_alerts.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "TovuNative/code_alert.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/session.h"
#include "TovuNative/ui_text.h"
#include "base/json/parse.h"

namespace tovu::native {

namespace {

constexpr std::int64_t kAcceptanceWindowMs = 301000;
constexpr guint kTickMs = 500;
constexpr double kInset = 16;
constexpr double kPanelWidth = 384;
constexpr Rect kFallbackVisible{0, 0, 1280, 720};

// Fonts of the panel (sizes in pixels).
constexpr Font kPurposeFont{14, 500};
constexpr Font kButtonFont{13, 500};
constexpr Font kStatusFont{13, 400};

// Main thread only.
bool sms_allowed = false;

// A code as its mail writes it: 4 to 10 ASCII letters and digits, in
// groups parted by single hyphens ("X7Q-2ZK9"), a letter prefix of up to
// three capitals before them ("G-482917"), no hyphen at either end.
bool code_form_ok(const std::string& code) {
  std::vector<std::string_view> groups;
  // Splitting keeps empty groups, so a hyphen at either end, a double hyphen or an empty code
  // yields an empty group and is refused below.
  for (std::size_t from = 0;;) {
    const std::size_t hyphen = code.find('-', from);
    groups.push_back(std::string_view(code).substr(from, hyphen == std::string::npos ? std::string::npos : hyphen - from));
    if (hyphen == std::string::npos) break;
    from = hyphen + 1;
  }
  std::size_t characters = 0;
  for (const std::string_view group : groups) {
    const bool alnum = !group.empty() && std::all_of(group.begin(), group.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!alnum) return false;
    characters += group.size();
  }
  // A prefix is not counted towards the length: "G-482917" counts 6, while "AB-123" counts 3 and
  // is refused. "X7Q-2ZK9" counts all 7, because the digit keeps its first group from being a
  // prefix. A lone group is not treated as a prefix, so "ABCD" counts 4.
  const bool prefix = groups.size() > 1 && groups.front().size() <= 3 &&
                      std::all_of(groups.front().begin(), groups.front().end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (prefix) characters -= groups.front().size();
  return groups.size() <= 4 && characters >= 4 && characters <= 10;
}

// Allocated and not freed, so that it outlives static destruction; the same goes for the string
// below, which may be touched only with this mutex held.
std::mutex& tracked_mutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::string& tracked_code() {
  static std::string* code = new std::string();
  return *code;
}

}  // namespace

std::optional<CodeAlert> decode_code_alert(std::string_view json) {
  auto value = json::parse(json);
  if (!value || !value->is_object()) return std::nullopt;
  CodeAlert alert;
  for (auto [key, field] : {std::pair{"id", &alert.id}, std::pair{"source", &alert.source},
                            std::pair{"subject", &alert.subject}, std::pair{"code", &alert.code}}) {
    const json::Value* member = value->find(key);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    *field = *member->as_string();
  }
  const json::Value* expires = value->find("expires_at");
  if (expires == nullptr || !expires->is_integer() || !expires->as_i64()) return std::nullopt;
  alert.expires_at = *expires->as_i64();
  return alert;
}

bool SystemCodeClipboard::write(const std::string& code) {
  {
    // The lock covers just the assignment and is released before the clipboard call. With no
    // display, recording the code counts as success.
    std::lock_guard lock(tracked_mutex());
    tracked_code() = code;
  }
  if (!windows_available()) return true;
  return set_clipboard_text(code);
}

std::string SystemCodeClipboard::last_code() {
  std::lock_guard lock(tracked_mutex());
  return tracked_code();
}

bool CodeCopyState::copy_to_clipboard() {
  // An empty code, as after wipe(), is a failed copy and leaves the clipboard alone.
  if (code.empty()) {
    copied = false;
    status = ui_text("复制失败，请重试");
    return false;
  }
  const bool ok = clipboard != nullptr && clipboard->write(code);
  copied = ok;
  status = ui_text(ok ? "已复制到剪贴板" : "复制失败，请重试");
  return ok;
}

void CodeCopyState::refresh_status() {
  // An empty status means no copy has been tried yet, and it stays empty; otherwise the text is
  // looked up again from the stored outcome.
  if (!status.empty()) status = ui_text(copied ? "已复制到剪贴板" : "复制失败，请重试");
}

CodeAlertView::CodeAlertView(const CodeAlert& alert, std::shared_ptr<CodeClipboard> clipboard)
    : model_{alert.code, std::move(clipboard)},
      original_source_(alert.source),
      original_subject_(alert.subject),
      text_message_(alert.is_text_message()) {
  apply_language();
}

// Reduces a mail sender to its display name: trailing part in angle brackets cut off, blanks
// trimmed, then one pair of double quotes removed. With no name, the text inside the brackets is
// used. A source that does not end in a closing bracket comes back unchanged.
std::string sender_shown(std::string_view source) {
  const std::size_t open = source.rfind('<');
  if (open == std::string_view::npos || source.empty() || source.back() != '>') return std::string(source);
  std::string_view name = source.substr(0, open);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty()) return std::string(source.substr(open + 1, source.size() - open - 2));
  return std::string(name);
}

// Rebuilds each text from the stored source, subject, copy outcome and count, so it can run again
// after a language change. A text message gets a fixed purpose line in place of its subject.
void CodeAlertView::apply_language() {
  const std::string sender = sender_shown(original_source_);
  source_text_ = ui_text("来自 {0} · 验证码", {sender.empty() ? ui_text("邮件") : sender});
  if (text_message_) {
    purpose_text_ = ui_text("登录或身份验证");
  } else {
    purpose_text_ = original_subject_.empty() ? ui_text("身份验证") : original_subject_;
  }
  model_.refresh_status();
  copy_title_ = ui_text(model_.status.empty() || model_.copied ? "复制" : "重试复制");
  set_pending_count(pending_count_);
}

bool CodeAlertView::copy_code() {
  // A refused copy leaves status and title untouched, unlike a failed one, which turns the button
  // into a retry.
  if (may_copy && !may_copy()) return false;
  const bool ok = model_.copy_to_clipboard();
  copy_title_ = ui_text(ok ? "复制" : "重试复制");
  return ok;
}

void CodeAlertView::wipe() {
  model_.code.clear();
  model_.status.clear();
  model_.copied = false;
}

void CodeAlertView::set_pending_count(int count) {
  pending_count_ = count;
  count_text_ = count == 0 ? std::string() : ui_text("还有 {0} 条新提醒", {std::to_string(count)});
}

void CodeAlertView::set_width(double width) { width_ = width; }

double CodeAlertView::purpose_height() const {
  const double content = std::max(width_ - 36, 1.0);
  const TextSize size = measure_text(purpose_text_, kPurposeFont, std::max(content - 4, 1.0));
  // Kept between 20 and 40 px: a measured height of 30 gives 32, and 57 gives 40.
  return std::min(std::max(std::ceil(size.height) + 2, 20.0), 40.0);
}

double CodeAlertView::copy_width() const {
  return std::max(std::ceil(measure_text(copy_title_, kButtonFont).width) + 44, 76.0);
}

// Matches layout() with an 18 px bottom margin. Without a count the status row ends at 154 +
// purpose; the count line ends at 176 + purpose, hence the extra 22. A 20 px purpose gives 192, or
// 214 with the count.
double CodeAlertView::preferred_height() const { return 172 + purpose_height() + (count_visible() ? 22 : 0); }

CodeAlertView::Layout CodeAlertView::layout() const {
  const double w = width_;
  const double content = std::max(w - 36, 1.0);
  Layout out;
  out.logo = {18, 18, 24, 24};
  out.source = {52, 22, content - 66, 18};
  out.close = {w - 42, 18, 24, 24};
  const double purpose = purpose_height();
  out.purpose = {18, 62, content, purpose};
  const double row = 62 + purpose + 10;
  const double button = copy_width();
  const double room = std::max(content - button - 16, 1.0);
  TextSize code{};
  out.code_size = 19;
  // Finds the largest font from 40 down to 19 at which the code fits beside the button. At width
  // 384 with a 76 px button, room is 348 - 76 - 16 = 256. If no size fits, 19 is used and the code
  // may be wider than room.
  for (int size = 40; size >= 19; --size) {
    code = measure_text(model_.code, Font{static_cast<double>(size), 500, true, 2});
    if (code.width + 4 <= room) {
      out.code_size = size;
      break;
    }
  }
  if (out.code_size == 19) code = measure_text(model_.code, Font{19, 500, true, 2});
  const double m = std::ceil(code.width) + 4;
  const double n = std::ceil(code.height);
  // Code, 16 px gap and button are centred as one group: w = 384, m = 200 and a 76 px button give
  // x = 46, the button at 262 and 46 px left on the right.
  const double x = (w - (button + m + 16)) * 0.5;
  out.code = {x, row + (48 - n) * 0.5, m, n};
  out.copy = {x + m + 16, row + 8, button, 32};
  const double z = row + 48 + 14;
  const TextSize status = measure_text(model_.status, kStatusFont);
  const double s = std::ceil(status.width) + 4;
  const double t = std::ceil(status.height);
  // The status text is centred together with its 18 px icon and the 8 px gap after it.
  const double q = (w - s - 26) * 0.5;
  out.status_icon = {q, z + 1, 18, 18};
  out.status = {q + 26, z + (20 - t) * 0.5, s, t};
  out.count = {18, z + 26, content, 16};
  return out;
}

CodeAlerts::CodeAlerts(Settings settings) : settings_(std::move(settings)) {}

CodeAlerts::~CodeAlerts() {
  *alive_ = false;
  // Removing the source also frees its Context through the destroy notify.
  if (timer_ != 0) g_source_remove(timer_);
}

// An id is remembered until its code expires, which keeps seen_ from growing without end.
void CodeAlerts::prune_seen(std::int64_t now) {
  std::erase_if(seen_, [now](const auto& entry) { return entry.second <= now; });
}

bool CodeAlerts::allowed(const CodeAlert& alert) const { return !alert.is_text_message() || sms_allowed; }

// Checked again at each copy, because a code can expire or the session become blocked between two
// timer ticks.
bool CodeAlerts::may_copy() const {
  if (settings_.blocked()) return false;
  if (!current_ || !allowed(*current_)) return false;
  return settings_.now() < current_->expires_at;
}

bool CodeAlerts::present(const CodeAlert& alert) {
  if (!on_main_thread()) return false;
  const std::int64_t now = settings_.now();
  // Pruning comes before the duplicate check, so an id whose earlier code has expired may be used
  // again.
  prune_seen(now);
  if (settings_.blocked()) return false;
  if (!allowed(alert)) return false;
  if (now >= alert.expires_at) return false;
  // With now = 1000000, an expiry of 1301000 is still accepted and 1301001 is refused.
  if (alert.expires_at > now + kAcceptanceWindowMs) return false;
  if (seen_.contains(alert.id)) return false;
  if (!code_form_ok(alert.code)) return false;
  // The id is recorded after all the checks, so a refused alert does not block a later one with
  // the same id.
  seen_.emplace(alert.id, alert.expires_at);
  pending_.push_back(alert);
  if (current_) {
    refresh_count();
  } else {
    show_next();
  }
  start_timer_if_needed();
  return true;
}

Rect CodeAlerts::frame_in(const Rect& visible) const {
  const double width = std::min(std::max(visible.width - 32, 0.0), kPanelWidth);
  // The width goes in first, because the purpose text wraps to it and so decides the preferred
  // height. On the 1280 by 720 fallback the panel is 384 wide at x = 880, y = 16; a 320 px area
  // narrows it to 288.
  if (view_) view_->set_width(width);
  const double wanted = view_ ? view_->preferred_height() : 192;
  const double height = std::min(std::max(visible.height - 32, 0.0), wanted);
  return {visible.x + visible.width - width - kInset, visible.y + kInset, width, height};
}

void CodeAlerts::show_next() {
  if (settings_.blocked()) {
    hide_all();
    return;
  }
  std::optional<CodeAlert> next;
  // Oldest first; alerts that expired or were forbidden while waiting are dropped on the way.
  while (!pending_.empty()) {
    CodeAlert alert = std::move(pending_.front());
    pending_.pop_front();
    if (settings_.now() < alert.expires_at && allowed(alert)) {
      next = std::move(alert);
      break;
    }
  }
  if (!next) return;
  current_ = std::move(next);
  view_ = std::make_unique<CodeAlertView>(*current_, settings_.clipboard);
  // The callbacks hold a weak reference and do nothing once this object's alive_ is gone.
  std::weak_ptr<bool> alive = alive_;
  view_->on_close = [this, alive] {
    if (!alive.expired()) dismiss_current();
  };
  view_->may_copy = [this, alive] { return !alive.expired() && may_copy(); };
  panel_frame_ = frame_in(work_area_under_pointer().value_or(kFallbackVisible));
  if (settings_.show_windows && windows_available()) window_ = make_code_panel(*view_);
  if (window_) window_->place(*panel_frame_);
  refresh_count();
  // A true answer means the panel was closed and show_next() may already have run again for the
  // following alert. view_ and window_ can then be null or belong to another alert, so this call
  // must return at once.
  if (closed_before_showing()) return;
  view_->copy_code();  // on the clipboard before the panel is seen
  if (closed_before_showing()) return;
  if (window_) {
    window_->redraw();
    window_->show();
    mapped_ = true;
  }
}

// Requires current_ to be set. It runs before and after the copy, since the session or the clock
// may change meanwhile.
bool CodeAlerts::closed_before_showing() {
  if (settings_.blocked()) {
    hide_all();
    return true;
  }
  if (settings_.now() >= current_->expires_at) {
    dismiss_current();
    return true;
  }
  return false;
}

void CodeAlerts::tick() {
  const std::int64_t now = settings_.now();
  prune_seen(now);
  if (settings_.blocked()) {
    hide_all();
    return;
  }
  // The queue is filtered before the current alert is judged, so the count shown covers waiting
  // alerts that are still valid.
  std::erase_if(pending_, [&](const CodeAlert& alert) { return now >= alert.expires_at || !allowed(alert); });
  if (!current_ || (now < current_->expires_at && allowed(*current_))) {
    refresh_count();
    stop_timer_if_idle();
    return;
  }
  dismiss_current();
}

// Does nothing harmful when no panel is open. The window was made from the view, so it is dropped
// before the view.
void CodeAlerts::close_panel() {
  if (view_) view_->wipe();
  if (window_) window_->hide();
  window_.reset();
  mapped_ = false;
  view_.reset();
  panel_frame_.reset();
  current_.reset();
}

void CodeAlerts::dismiss_current() {
  close_panel();
  // The next alert is shown before the timer is reconsidered, so the timer keeps running if there
  // is one.
  show_next();
  stop_timer_if_idle();
}

void CodeAlerts::hide_all() {
  // Cleared first, so nothing follows the closed panel. seen_ is kept: an id hidden here stays
  // refused until its code expires.
  pending_.clear();
  close_panel();
  stop_timer_if_idle();
}

void CodeAlerts::refresh_count() {
  if (view_) view_->set_pending_count(static_cast<int>(pending_.size()));
  // The count line changes the preferred height when it appears or vanishes, and the frame has to
  // follow.
  if (panel_frame_ && view_ && panel_frame_->height != view_->preferred_height()) reposition();
  if (window_) window_->redraw();
}

// Uses the work area under the pointer at this moment, so the panel can move to another screen.
void CodeAlerts::reposition() {
  if (!panel_frame_) return;
  Rect visible = kFallbackVisible;
  if (auto area = work_area_under_pointer()) visible = *area;
  panel_frame_ = frame_in(visible);
  if (window_) {
    window_->place(*panel_frame_);
    window_->redraw();
  }
}

void CodeAlerts::apply_language() {
  if (view_) view_->apply_language();
  reposition();
}

// Does nothing if a timer is already running, so repeated calls don't stack timers.
void CodeAlerts::start_timer_if_needed() {
  if (!settings_.automatically_tick || timer_ != 0 || (!current_ && pending_.empty())) return;
  struct Context {
    CodeAlerts* alerts;
    std::weak_ptr<bool> alive;
  };
  auto* context = new Context{this, alive_};
  timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kTickMs,
      [](gpointer data) -> gboolean {
        auto* context = static_cast<Context*>(data);
        if (context->alive.expired()) return G_SOURCE_REMOVE;
        CodeAlerts* alerts = context->alerts;
        alerts->tick();
        // tick() sets timer_ to 0 when it finds nothing left to do, and the source then ends
        // through this answer.
        return alerts->timer_ != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      context, [](gpointer data) { delete static_cast<Context*>(data); });
}

void CodeAlerts::stop_timer_if_idle() {
  if (timer_ == 0 || current_ || !pending_.empty()) return;
  // Inside the timer's own callback the source ends by its answer.
  GSource* source = g_main_context_find_source_by_id(nullptr, timer_);
  // Zeroed before the source is dealt with: the timer callback reads it to decide whether to
  // continue, and a later alert can start a new timer.
  timer_ = 0;
  if (source != nullptr && !g_source_is_destroyed(source) && g_main_current_source() != source) g_source_destroy(source);
}

CodeAlerts& code_alerts() {
  static CodeAlerts* shared = new CodeAlerts({
      .clipboard = std::make_shared<SystemCodeClipboard>(),
      .blocked = [] { return tovu_user_session_blocked() != 0; },
      .now =
          [] {
            // Wall-clock milliseconds since the epoch, the scale on which expires_at is compared.
            return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count());
          },
      .show_windows = true,
      .automatically_tick = true,
  });  // never released
  return *shared;
}

bool sms_code_alerts_allowed() { return sms_allowed; }

// Immediate on the main thread, queued from any other, where the alerts may still be visible when
// this returns.
void hide_all_code_alerts() {
  if (on_main_thread()) {
    code_alerts().hide_all();
    return;
  }
  post_main([] { code_alerts().hide_all(); });
}

}  // namespace tovu::native

extern "C" {

int32_t tovu_code_alert_present(const char* json) {
  try {
    using namespace tovu::native;
    if (!on_main_thread() || json == nullptr) return 0;
    auto alert = decode_code_alert(json);
    if (!alert) return 0;
    return code_alerts().present(*alert) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void tovu_code_alert_set_sms_allowed(int32_t allowed) {
  try {
    using namespace tovu::native;
    auto apply = [allowed] {
      // The flag changes inside the task because it belongs to the main thread. The tick right
      // after applies it at once: forbidden text messages leave the queue, and one on screen gives
      // way to the next alert.
      sms_allowed = allowed != 0;
      code_alerts().tick();
    };
    if (on_main_thread()) {
      apply();
      return;
    }
    post_main(apply);
  } catch (...) {
  }
}

}  // extern "C"
