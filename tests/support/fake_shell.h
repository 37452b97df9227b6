// A window shell without a display: it records page events, exit requests
// and show calls, and answers the window state the test sets.
#ifndef TOVU_TESTS_SUPPORT_FAKE_SHELL_H_
#define TOVU_TESTS_SUPPORT_FAKE_SHELL_H_

#include <mutex>
#include <string>
#include <vector>

#include "app/gui_client/gui_client.h"
#include "base/json/write.h"

namespace tovu::testing {

// The code under test calls the overrides, possibly from threads of its own, while the test reads
// the records; one mutex guards it all. The getters hand out copies, so a list already fetched
// does not grow with later calls. Nothing acts on a request: an exit is only noted, and a show is
// only counted, leaving the window state as the test set it.
class FakeShell : public app::gui_client::Shell {
 public:
  void emit(std::string_view event, json::Value payload) override {
    std::lock_guard lock(mutex_);
    // Kept as one string, the name, a space and the compact JSON, so `saved` with {"id":1} reads
    // `saved {"id":1}`.
    events_.push_back(std::string(event) + " " + json::write_compact(payload));
  }
  std::optional<app::gui_client::WindowState> window_state() override {
    std::lock_guard lock(mutex_);
    return window_;
  }
  void show_and_focus() override {
    std::lock_guard lock(mutex_);
    ++shown_;
  }
  void request_exit(int code) override {
    std::lock_guard lock(mutex_);
    exits_.push_back(code);
  }

  void set_window(std::optional<app::gui_client::WindowState> window) {
    std::lock_guard lock(mutex_);
    window_ = window;
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<int> exits() const {
    std::lock_guard lock(mutex_);
    return exits_;
  }
  int shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  mutable std::mutex mutex_;
  // What window_state() answers until set_window() is called.
  std::optional<app::gui_client::WindowState> window_ =
      app::gui_client::WindowState{.visible = true, .focused = true, .minimized = false};
  std::vector<std::string> events_;
  std::vector<int> exits_;
  int shown_ = 0;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_FAKE_SHELL_H_
