// The Dock decision without a Dock: shown while either flag holds; hidden,
// and hidden once more after the re-check, when both are clear.
#include "desktop/dock.h"

#include <gtest/gtest.h>

#include "support/service_process.h"

namespace tovu::desktop {
namespace {

using namespace std::chrono_literals;

TEST(Dock, HidesWhenBothFlagsAreClearAndChecksAgainLater) {
  auto runtime = std::move(*runtime::Runtime::create());
  auto dock = std::make_shared<DockState>();
  dock->show_in_dock = false;
  dock->window_open = false;
  apply_dock_visibility(dock, *runtime, 100ms);
  EXPECT_FALSE(dock->icon_shown.load());
  EXPECT_EQ(dock->applied.load(), 1);
  ASSERT_TRUE(testing::eventually([&] { return dock->applied.load() == 2; }, 5s));
  EXPECT_FALSE(dock->icon_shown.load());
  // Shown again before the re-check: it leaves the icon alone.
  apply_dock_visibility(dock, *runtime, 100ms);
  dock->window_open = true;
  apply_dock_visibility(dock, *runtime, 100ms);
  EXPECT_TRUE(dock->icon_shown.load());
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(dock->icon_shown.load());
  EXPECT_EQ(dock->applied.load(), 4);
}

}  // namespace
}  // namespace tovu::desktop
