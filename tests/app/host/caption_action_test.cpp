// What a caption's report does to its job, on the test core.
#include "app/host/caption_action.h"

#include <mutex>
#include <string>
#include <vector>

#include "TovuNative/testing.h"
#include "app/core/playback/playback_fixture.h"
#include "base/log.h"

namespace tovu::app::host {
namespace {

using testing::PlaybackTest;

std::mutex lines_mutex;
// Kept at namespace scope because the sink is a plain function with no state of its own.
std::vector<std::string> lines;

void keep_line(log::Level, std::string_view line) noexcept {
  std::lock_guard lock(lines_mutex);
  lines.emplace_back(line);
}

// Gives the markers in the order logged, repeats included, so its size counts failures. Other log
// lines are ignored.
std::vector<std::string> logged_markers() {
  std::lock_guard lock(lines_mutex);
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    for (const char* marker : {"CAPTION_REMINDER_FAILED", "CAPTION_PICKER_OPEN_FAILED"}) {
      if (line.find(marker) != std::string::npos) found.emplace_back(marker);
    }
  }
  return found;
}

class CaptionActionTest : public PlaybackTest {
 protected:
  // The lines are emptied before the sink is set, so nothing logged by an earlier test is counted.
  void SetUp() override {
    PlaybackTest::SetUp();
    native::testing::use_fake();
    {
      std::lock_guard lock(lines_mutex);
      lines.clear();
    }
    log::set_sink(keep_line);
  }
  void TearDown() override { log::set_sink(nullptr); }

  void report(const std::string& action, const std::string& id) {
    run(caption_action(testing::CoreHarness::get().shared(), action, id));
  }
};

// Skip acts when the job is playing or has a caption, close only when a caption is there and
// nothing plays, and handled in either case.
TEST_F(CaptionActionTest, EachReportActsOnTheJobAsItsCaptionAllows) {
  struct Case {
    std::string name;
    std::string action;
    bool playing;
    bool captioned;
    std::string status;  // the job's status afterwards; empty: unchanged
    bool handled = false;
  };
  const std::vector<Case> cases = {
      {"skip while playing", "skip", true, false, "skipped"},
      {"skip a text caption", "skip", false, true, "skipped"},
      {"skip neither", "skip", false, false, ""},
      {"close a text caption", "close", false, true, "completed"},
      {"close a spoken caption", "close", true, true, ""},
      {"handled", "handled", false, false, "interrupted", true},
      {"an unknown action", "shrug", false, true, ""},
      {"a remind that does not parse", "remind:soon", false, true, ""},
  };
  for (const Case& c : cases) {
    // Clears the current job and caption of the row before, which would otherwise decide this
    // row's result.
    reset();
    const std::string id = make_job();
    // Read before the report, as rows with an empty status expect exactly this value afterwards.
    const std::string before = stored(id).status;
    if (c.playing) set_current(id);
    if (c.captioned) runtime()->caption_job = id;
    report(c.action, id);
    const auto job = stored(id);
    EXPECT_EQ(job.status, c.status.empty() ? before : c.status) << c.name;
    EXPECT_EQ(job.handled, c.handled) << c.name;
    EXPECT_FALSE(runtime()->caption_job) << c.name;  // a text caption's job is let go
  }
  // An unknown action and a reminder time that does not parse are ignored without a failure
  // marker.
  EXPECT_TRUE(logged_markers().empty());
}

TEST_F(CaptionActionTest, RemindersAndThePickerAreRefusedWhileLockedAndFailuresLogged) {
  const std::string id = make_job();
  // Unlike "soon", "+12" does parse, as 12 milliseconds after the epoch, so making the reminder
  // fails and is logged.
  report("remind:+12", id);  // 1970: outside the window
  EXPECT_EQ(logged_markers(), std::vector<std::string>{"CAPTION_REMINDER_FAILED"});

  native::testing::use_fake().set([](native::testing::FakeReadings& r) { r.blocked = true; });
  // Ten minutes ahead is a time the last test shows to be accepted, so only the blocked session
  // can stop it.
  report("remind:" + std::to_string(domain::model::now_ms() + 600'000), id);
  report("choose-reminder-time", id);
  EXPECT_FALSE(runtime()->caption_time_picker);
  // Still the one marker from before: a refusal while blocked is not logged as a failure.
  EXPECT_EQ(logged_markers().size(), 1u);

  // A new fake replaces the blocked one.
  native::testing::use_fake();
  report("choose-reminder-time", id);
  const json::Value first = *runtime()->caption_time_picker;
  report("choose-reminder-time", id);
  const json::Value second = *runtime()->caption_time_picker;
  ASSERT_TRUE(second.is_array());
  EXPECT_EQ(*(*second.as_array())[0].as_string(), id);
  // Both hold the same job id, so the difference lies in what is made anew for each request, such
  // as the 36-character second element.
  EXPECT_NE(first, second);  // the second request replaced the first
  EXPECT_EQ((*second.as_array())[1].as_string()->size(), 36u);
  EXPECT_EQ(logged_markers(), (std::vector<std::string>{"CAPTION_REMINDER_FAILED", "CAPTION_PICKER_OPEN_FAILED",
                                                        "CAPTION_PICKER_OPEN_FAILED"}));
}

TEST_F(CaptionActionTest, AFixedReminderChoiceMakesAReminderAtThatMoment) {
  const std::string id = make_job();
  const std::int64_t at = domain::model::now_ms() + 600'000;
  report("remind:" + std::to_string(at), id);
  EXPECT_TRUE(logged_markers().empty());
  // Matches ready_at exactly, so the chosen millisecond must be stored unrounded.
  EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE json_extract(data,'$.kind')='reminder' AND "
                  "json_extract(data,'$.ready_at')=" + std::to_string(at)),
            1);
}

}  // namespace
}  // namespace tovu::app::host
