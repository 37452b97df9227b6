// The shortcuts on a real X server (Xvfb), pressed with xdotool; another
// client's grab stands for a program that took a combination first.
#include <gtest/gtest.h>

#include <thread>

#include "app/shortcuts/shortcuts.h"
#include "tests/native/desktop_servers.h"

// Last: Xlib defines macros (None, Bool) that clash with other headers.
#include <X11/Xlib.h>

namespace tovu::app::shortcuts {
namespace {

namespace desktop = testing::desktop;
using namespace std::chrono_literals;

void while_serving(const std::function<void()>& work) {
  EXPECT_TRUE(desktop::serve_while(work));
  // Events the server sent before the work ended are read.
  (void)desktop::run_until([] { return false; }, 200ms);
}

TEST(ShortcutsOnX, AHeldCombinationActsOnceAndAGrabOfAnotherClientGivesTheConflictCode) {
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  set_manager_factory({});
  std::vector<std::size_t> actions;
  ASSERT_TRUE(start([&actions](std::size_t action) { actions.push_back(action); }));

  // Another client holds Control+Alt+Shift+P.
  Display* other = XOpenDisplay(std::getenv("DISPLAY"));
  ASSERT_NE(other, nullptr);
  const KeyCode p = XKeysymToKeycode(other, XStringToKeysym("p"));
  XGrabKey(other, p, ControlMask | Mod1Mask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  auto refused = apply(*validate(domain::model::settings::ShortcutSettings{}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "shortcut_conflict_toggle_pause");
  XCloseDisplay(other);

  auto applied = apply(*validate(domain::model::settings::ShortcutSettings{}));
  ASSERT_TRUE(applied) << applied.error().message;
  while_serving([&] {
    EXPECT_TRUE(x.xdotool({"keydown", "ctrl+alt+shift+m"}).exit.success());
    std::this_thread::sleep_for(1500ms);  // held well past the auto-repeat delay
    EXPECT_TRUE(x.xdotool({"keyup", "ctrl+alt+shift+m"}).exit.success());
  });
  EXPECT_EQ(actions, (std::vector<std::size_t>{1}));
  while_serving([&] { EXPECT_TRUE(x.xdotool({"key", "ctrl+alt+shift+Left"}).exit.success()); });
  EXPECT_EQ(actions, (std::vector<std::size_t>{1, 4}));
  stop();
}

}  // namespace
}  // namespace tovu::app::shortcuts
