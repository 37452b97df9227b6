// The built GUI (its fixture build) on a bare virtual display, no window
// manager and no compositor, against a scripted service: the script
// chooser's wrong paths, cancel and accept, repeated, while the page keeps
// being served; the quit; the screen after a caption and a code panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

#include "TovuNative/caption.h"
#include "TovuNative/code_alert.h"
#include "TovuNative/code_alerts.h"
#include "gui_session.h"
#include "native/desktop_servers.h"
#include "x_window.h"

namespace tovu::desktop {
namespace {

using namespace std::chrono_literals;
using testing::RunningGui;
using testing::run_tool;

constexpr const char* kInside = "TOVU_GUI_SESSION";
constexpr const char* kChooserTitle = "Choose a script or program to run|选择要运行的脚本或程序";

// The chooser's window id, empty while there is none.
std::string chooser_window() {
  std::string found;
  if (run_tool("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", kChooserTitle}, &found) != 0) return {};
  return found.substr(0, found.find('\n'));
}

// Types a path into the chooser's location field and confirms it.
void enter_path(const std::string& window, const std::string& path) {
  EXPECT_EQ(run_tool("/usr/bin/xdotool", {"windowfocus", "--sync", window}), 0);
  EXPECT_EQ(run_tool("/usr/bin/xdotool", {"key", "--window", window, "ctrl+l"}), 0);
  EXPECT_EQ(run_tool("/usr/bin/xdotool", {"key", "--window", window, "ctrl+a"}), 0);
  EXPECT_EQ(run_tool("/usr/bin/xdotool", {"type", "--window", window, "--delay", "15", path}), 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(run_tool("/usr/bin/xdotool", {"key", "--window", window, "Return"}), 0);
}

TEST(DesktopGui, TheScriptChooserAnswersWrongPathsCancelAndAcceptWhileThePageIsServed) {
  if (!testing::in_gui_session(kInside, "DesktopGui.TheScriptChooser*")) return;
  RunningGui gui;
  ASSERT_TRUE(gui.start()) << gui.gui_log();
  const std::filesystem::path script = gui.home.path() / "job.sh";
  {
    std::ofstream(script) << "#!/bin/sh\necho job\n";
  }
  auto& service = *gui.service;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t told = service.texts().size();
    service.push("choose");
    std::string window;
    ASSERT_TRUE(::tovu::testing::eventually([&] { return !(window = chooser_window()).empty(); }, 20s))
        << gui.gui_log();
    // While the chooser is open the page's requests are answered.
    service.push("ping");
    EXPECT_TRUE(::tovu::testing::eventually([&] { return service.texts().size() > told; }, 20s)) << gui.gui_log();
    EXPECT_EQ(service.texts().size() > told ? service.texts()[told] : "", "pong 1");
    if (round == 2) {
      EXPECT_EQ(run_tool("/usr/bin/xdotool", {"windowfocus", "--sync", window}), 0);
      ASSERT_EQ(run_tool("/usr/bin/xdotool", {"key", "--window", window, "Escape"}), 0);
      EXPECT_TRUE(::tovu::testing::eventually([&] { return service.was_told(R"(chosen {"path":null})"); }, 20s))
          << gui.gui_log();
      service.forget_told();
      continue;
    }
    // Two wrong paths leave the chooser open; the right one is the answer.
    for (const std::string& wrong : {std::string("/no/such/folder/first.sh"), gui.home.path().string() + "/missing.sh"}) {
      ASSERT_TRUE(::tovu::testing::eventually([&] { return !(window = chooser_window()).empty(); }, 10s)) << wrong;
      enter_path(window, wrong);
      std::this_thread::sleep_for(500ms);
    }
    // A message about the wrong path may stand in front of the chooser.
    std::string front;
    if (run_tool("/usr/bin/xdotool", {"getactivewindow"}, &front) == 0 && !front.empty() &&
        front.substr(0, front.find('\n')) != window) {
      (void)run_tool("/usr/bin/xdotool", {"key", "Escape"});
    }
    const auto texts = service.texts();
    EXPECT_EQ(texts, std::vector<std::string>{"pong 1"}) << "a wrong path was an answer";
    ASSERT_TRUE(::tovu::testing::eventually([&] { return !(window = chooser_window()).empty(); }, 10s));
    enter_path(window, script.string());
    const std::string chosen = R"(chosen {"path":")" + script.string() + R"("})";
    const bool answered = ::tovu::testing::eventually([&] { return service.was_told(chosen); }, 20s);
    if (!answered) {
      (void)run_tool("/usr/bin/import", {"-window", "root", ::tovu::testing::program_path("gui-chooser.png")});
      const auto seen = service.texts();
      ADD_FAILURE() << "not answered " << chosen << "; told:\n"
                    << json::write_compact(json::Value(json::Array(seen.begin(), seen.end()))) << "\n"
                    << gui.gui_log();
    }
    EXPECT_TRUE(::tovu::testing::eventually([&] { return chooser_window().empty(); }, 10s));
    service.forget_told();
  }
  // The GUI still runs and answers.
  auto alive = gui.gui->try_wait();
  ASSERT_TRUE(alive.has_value());
  EXPECT_FALSE(alive->has_value()) << gui.gui_log();
  ASSERT_TRUE(gui.quit());
  auto ended = gui.gui->wait(process::Clock::now() + 30s);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit.code, std::optional<int>(0)) << gui.gui_log();
}

// "Quit TOVU" hides the window before the service has even answered the
// stop, and the process is gone soon after the service let go.
TEST(DesktopGui, QuitHidesTheWindowAtOnceAndLeavesSoonAfterTheServiceStopped) {
  if (!testing::in_gui_session(kInside, "DesktopGui.QuitHides*")) return;
  RunningGui gui;
  gui.service->stop_answer = 1500ms;
  ASSERT_TRUE(gui.start()) << gui.gui_log();
  ASSERT_TRUE(::tovu::testing::window_shown("TOVU"));
  ASSERT_TRUE(gui.quit());
  ASSERT_TRUE(gui.fake.wait_for("service.stop", 1, 20s)) << gui.gui_log();
  // The stop is still unanswered here.
  EXPECT_TRUE(::tovu::testing::eventually([&] { return !::tovu::testing::window_shown("TOVU"); }, 1000ms));
  auto ended = gui.gui->wait(process::Clock::now() + 30s);
  const auto gone = std::chrono::steady_clock::now();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit.code, std::optional<int>(0)) << gui.gui_log();
  std::lock_guard hold(gui.service->mutex);
  ASSERT_TRUE(gui.service->released.has_value());
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(gone - *gui.service->released);
  std::printf("gone %lld ms after the lock was free\n", static_cast<long long>(after.count()));
  EXPECT_LT(after, 1000ms);
}

// The part of the screen that differs from `before` (pixels whose colour
// moved by more than a little).
double changed_share(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
  if (before.size() != after.size() || before.empty()) return 1;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((before[i] >> shift) & 0xff), b = static_cast<int>((after[i] >> shift) & 0xff);
      most = std::max(most, std::abs(a - b));
    }
    if (most > 24) ++changed;
  }
  return static_cast<double>(changed) / static_cast<double>(before.size());
}

// Without a compositor, what lay beneath a caption or a code panel shows
// again at once when it goes.
TEST(DesktopGui, TheWindowBeneathShowsAgainOnceACaptionOrACodePanelIsGone) {
  if (!testing::in_gui_session(kInside, "DesktopGui.TheWindowBeneath*")) return;
  // The application's own page: the fixture's draws nothing accelerated.
  RunningGui gui;
  gui.program = "TOVUClient";
  ASSERT_TRUE(gui.start()) << gui.gui_log();
  std::this_thread::sleep_for(1500ms);  // the page has drawn
  struct Case {
    const char* name;
    int x, y, width, height;  // where the panel stands on the 1280 x 900 screen
    std::function<void()> show;
    std::function<void()> hide;
  };
  const std::int64_t now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const Case cases[] = {
      {"caption", 380, 16, 520, 140,
       [] {
         EXPECT_EQ(tovu_caption_present(R"({"id":"c1","source":"Mail","text":"Lunch at noon","subtitle_only":true,)"
                                        R"("notice":null,"is_reminder":false,"duration_ms":4000})"),
                   1);
       },
       [] { tovu_caption_hide(); }},
      {"code panel", 1280 - 384 - 16, 16, 384, 180,
       [now_ms] {
         const std::string alert = R"({"id":"mail:9","source":"Example Login <login@example.com>","subject":"Sign in",)"
                                   R"("code":"482913","expires_at":)" + std::to_string(now_ms + 120000) + "}";
         EXPECT_EQ(tovu_code_alert_present(alert.c_str()), 1);
       },
       [] { native::hide_all_code_alerts(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = ::tovu::testing::screen_pixels(c.x, c.y, c.width, c.height);
    ASSERT_FALSE(before.empty());
    bool shown = false;
    ::tovu::testing::desktop::run_until([&] {
      if (!std::exchange(shown, true)) c.show();
      return false;
    }, 1200ms);
    const auto during = ::tovu::testing::screen_pixels(c.x, c.y, c.width, c.height);
    EXPECT_GT(changed_share(before, during), 0.2) << "the panel did not show";
    ::tovu::testing::desktop::run_until([&] {
      c.hide();
      return true;
    }, 1000ms);
    // Give the window beneath a moment to draw what the panel uncovered.
    ::tovu::testing::desktop::run_until([] { return false; }, 400ms);
    const auto after = ::tovu::testing::screen_pixels(c.x, c.y, c.width, c.height);
    EXPECT_LT(changed_share(before, after), 0.01) << "a box stayed where the panel was";
    std::string picture = std::string("gui-after-") + c.name + ".png";
    std::replace(picture.begin(), picture.end(), ' ', '-');
    (void)run_tool("/usr/bin/import", {"-window", "root", ::tovu::testing::program_path(picture)});
  }
  ASSERT_TRUE(gui.quit());
  auto ended = gui.gui->wait(process::Clock::now() + 30s);
  ASSERT_TRUE(ended.has_value());
}

}  // namespace
}  // namespace tovu::desktop
