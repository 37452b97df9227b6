// The verification-code alerts behind TovuNative/code_alert.h: the alert,
// the clipboard it is copied to, the panel's content (texts and layout) and
// the controller that checks, queues, shows and closes alerts. All of it
// runs on the main thread. A controller built with its own settings runs
// with a fake clock and clipboard and without windows or timer:
//
//   CodeAlerts alerts({.clipboard = fake, .now = [&] { return now; },
//                      .show_windows = false, .automatically_tick = false});
//   alerts.present(alert);
#ifndef TOVU_NATIVE_CODE_ALERTS_H_
#define TOVU_NATIVE_CODE_ALERTS_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "TovuNative/windows.h"

namespace tovu::native {

struct CodeAlert {
  std::string id;
  std::string source;
  std::string subject;
  std::string code;
  std::int64_t expires_at = 0;  // ms since the epoch

  bool is_text_message() const { return id.starts_with("sms:"); }
};

// None unless the text is a JSON object with the five members in their types.
std::optional<CodeAlert> decode_code_alert(std::string_view json);

class CodeClipboard {
 public:
  virtual ~CodeClipboard() = default;
  virtual bool write(const std::string& code) = 0;
};

// The CLIPBOARD selection on a display; without one the code is kept here
// (last_code) and the copy counts as done.
class SystemCodeClipboard final : public CodeClipboard {
 public:
  bool write(const std::string& code) override;
  static std::string last_code();
};

// The code and the outcome of its last copy.
struct CodeCopyState {
  std::string code;
  std::shared_ptr<CodeClipboard> clipboard;
  std::string status;
  bool copied = false;

  bool copy_to_clipboard();
  void refresh_status();
};

// The sender as the panel's header names it: the display name of
// "Name <address>" (unquoted), the address of "<address>", else the text.
std::string sender_shown(std::string_view source);

// The panel's content: its texts, what the controller set, and the layout
// of its parts for the present width.
class CodeAlertView {
 public:
  CodeAlertView(const CodeAlert& alert, std::shared_ptr<CodeClipboard> clipboard);

  bool copy_code();
  void wipe();
  void set_pending_count(int count);
  void apply_language();
  double preferred_height() const;
  void set_width(double width);
  void copy_clicked() { copy_code(); }
  void close_clicked() {
    if (on_close) on_close();
  }

  // Positions of the parts, y downwards from the view's top.
  struct Layout {
    Rect logo, source, close, purpose, code, copy, status_icon, status, count;
    double code_size = 40;
  };
  Layout layout() const;

  // Read by the panel's drawing.
  const CodeCopyState& model() const { return model_; }
  const std::string& source_text() const { return source_text_; }
  const std::string& purpose_text() const { return purpose_text_; }
  const std::string& copy_title() const { return copy_title_; }
  const std::string& count_text() const { return count_text_; }
  bool count_visible() const { return pending_count_ > 0; }
  int pending_count() const { return pending_count_; }
  double width() const { return width_; }

  std::function<void()> on_close;
  std::function<bool()> may_copy;

 private:
  double purpose_height() const;
  double copy_width() const;

  CodeCopyState model_;
  std::string original_source_;
  std::string original_subject_;
  bool text_message_ = false;
  int pending_count_ = 0;
  std::string source_text_;
  std::string purpose_text_;
  std::string copy_title_;
  std::string count_text_;
  double width_ = 384;
};

class CodeAlerts {
 public:
  struct Settings {
    std::shared_ptr<CodeClipboard> clipboard;
    std::function<bool()> blocked;
    std::function<std::int64_t()> now;
    bool show_windows = true;
    bool automatically_tick = true;
  };
  explicit CodeAlerts(Settings settings);
  ~CodeAlerts();
  CodeAlerts(const CodeAlerts&) = delete;
  CodeAlerts& operator=(const CodeAlerts&) = delete;

  bool present(const CodeAlert& alert);
  void tick();
  void dismiss_current();
  void hide_all();
  void reposition();
  void apply_language();

  // What tests and the panel read.
  const std::optional<CodeAlert>& current() const { return current_; }
  const std::deque<CodeAlert>& pending() const { return pending_; }
  const std::map<std::string, std::int64_t>& seen() const { return seen_; }
  CodeAlertView* view() const { return view_.get(); }
  // The panel's frame while one is there.
  std::optional<Rect> panel_frame() const { return panel_frame_; }
  bool timer_running() const { return timer_ != 0; }
  bool panel_on_screen() const { return window_ != nullptr && mapped_; }

 private:
  void show_next();
  // A blocked desktop hides everything, an expired code closes its panel:
  // true when one of them did.
  bool closed_before_showing();
  void refresh_count();
  void close_panel();
  void start_timer_if_needed();
  void stop_timer_if_idle();
  void prune_seen(std::int64_t now);
  bool allowed(const CodeAlert& alert) const;
  bool may_copy() const;
  Rect frame_in(const Rect& visible) const;

  Settings settings_;
  std::deque<CodeAlert> pending_;
  std::map<std::string, std::int64_t> seen_;
  std::optional<CodeAlert> current_;
  unsigned timer_ = 0;
  std::optional<Rect> panel_frame_;
  std::unique_ptr<CodeAlertView> view_;
  std::unique_ptr<Window> window_;
  bool mapped_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The process's controller, made at first use on the main thread.
CodeAlerts& code_alerts();

// Text-message alerts are let through (main thread only).
bool sms_code_alerts_allowed();

// Drops every alert: at once on the main thread, else queued there.
void hide_all_code_alerts();

}  // namespace tovu::native

#endif  // TOVU_NATIVE_CODE_ALERTS_H_
