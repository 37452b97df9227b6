// A started delivery worker with captions on the headless bridge: the next
// item waits until the panel reports the shown caption gone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "TovuNative/caption_hud.h"
#include "TovuNative/testing.h"
#include "app/core/playback/playback_fixture.h"
#include "app/host/caption_action.h"
#include "app/host/native_ui.h"
#include "app/host/session_host.h"
#include "app/scheduler/delivery/task.h"
#include "native/desktop_servers.h"

namespace tovu::app::host {
namespace {

using namespace std::chrono_literals;
using testing::PlaybackTest;
using CaptionFlow = PlaybackTest;

// The text of the caption on the panel, if any (main thread).
std::string shown_text() {
  native::CaptionView* view = native::caption_hud().view();
  return view != nullptr ? view->payload().text : "";
}

TEST_F(CaptionFlow, TheNextItemStartsOnlyAfterTheCaptionIsReportedGone) {
  native::testing::use_fake();
  auto [sender, receiver] = app::make_shutdown();
  auto host = std::make_shared<SessionHost>(platform::launch::LaunchSpec{}, sender, false);
  host->attach_core(testing::CoreHarness::get().shared());
  install_caption_callback(host);
  core().set_native(std::make_shared<DesktopUi>());
  core().settings().lock_anyway()->caption_mode = "only";

  // Only these two items wait (a run before may have left others).
  auto emptied = run(core().db().call(
      [](storage::db::Connection& connection) { return storage::db::execute(connection, "DELETE FROM jobs"); }));
  ASSERT_TRUE(emptied) << emptied.error().message;
  // Two items of the local page.
  auto source = run(core().db().source("local-ui"));
  ASSERT_TRUE(source && *source);
  auto local_item = [&](const std::string& text) {
    domain::model::jobs::Incoming item;
    item.text = text;
    auto stored_item = run(core().ingest(**source, item, "speak", "caption-flow-" + text + std::to_string(domain::model::now_ms())));
    EXPECT_TRUE(stored_item) << stored_item.error().message;
    return stored_item ? stored_item->job.id : std::string();
  };
  const std::string first = local_item("第一条");
  const std::string second = local_item("第二条");
  runtime::TaskHandle worker =
      testing::CoreHarness::get().runtime().spawn(scheduler::delivery::task(testing::CoreHarness::get().shared()),
                                                  "delivery-captions");

  namespace desktop = tovu::testing::desktop;
  ASSERT_TRUE(desktop::run_until([] { return shown_text() == "第一条"; }, 10s));
  // Shown and finished: the second item waits for the panel's report.
  EXPECT_FALSE(desktop::run_until([] { return shown_text() == "第二条"; }, 1s));
  EXPECT_EQ(stored(second).status, "queued");
  // The countdown ends, the panel reports "dismissed", the second follows.
  EXPECT_TRUE(desktop::run_until([] { return shown_text() == "第二条"; }, 15s))
      << "first " << stored(first).status << ", second " << stored(second).status;
  worker.abort();
  EXPECT_NE(stored(first).status, "queued");

  clear_caption_callback();
  desktop::run_until([] { return shown_text().empty(); }, 2s);
  core().set_native(ui);
  core().settings().lock_anyway()->caption_mode = "always";
}

}  // namespace
}  // namespace tovu::app::host
