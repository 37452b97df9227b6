// The core beside the desktop session: the screen lock, the face unlock of
// history, the UI language, and the calendar address older versions kept
// in the settings.
#include <gtest/gtest.h>

#include <chrono>

#include "base/context/context.h"
#include "app/core/core.h"
#include "app/core/legacy_calendar.h"
#include "app/core/workers.h"
#include "app/history.h"
#include "base/json/parse.h"
#include "core_fixture.h"
#include "integrations/calendar_ics/cache.h"
#include "platform/native/language.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "support/capture.h"

namespace tovu::app::core {
namespace {

using testing::CoreHarness;

// Each call gets a new random ID, so two calls of this helper stand for two separate sessions.
context::Call session(bool gui = false) {
  context::Call call;
  call.session.id = *uuid::generate_v4();
  call.session.gui = gui;
  return call;
}

bool locked_for(Core& core, const context::Call& call) {
  auto shared = std::make_shared<const context::Call>(call);
  // History answers for the session in the current scope, so the call is put in force on this
  // thread before asking. The same core can be locked for one session and open for another.
  context::Scope scope(shared);
  return core.runtime().lock_anyway()->history.is_locked();
}

// The shape of a face check's answer: unlocking asks for outcome owner and applied true together.
json::Value face(std::string_view outcome, bool applied) {
  json::Object answer;
  answer.emplace("outcome", std::string(outcome));
  answer.emplace("applied", applied);
  return json::Value(std::move(answer));
}

history::FaceCheck answering(json::Value answer) {
  // The closure owns the answer and the coroutine reads it from there, so the FaceCheck must live
  // until the coroutine has ended.
  return [answer]() -> boost::asio::awaitable<json::Value> { co_return answer; };
}

TEST(CoreSession, TheScreenLockLocksPresenceAndHistoryAndRequeuesThePlayback) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  std::vector<std::string> interrupted;
  SettingsHooks hooks;
  hooks.interrupt_playback = [&interrupted](std::string_view reason) -> Result<void> {
    interrupted.emplace_back(reason);
    return {};
  };
  core.set_settings_hooks(hooks);
  // The revision is noted, and the camera check and backlog flag are given values, so that the
  // lock has something visible to change in each.
  const auto revision = core.runtime().lock_anyway()->history.revision();
  core.runtime().lock_anyway()->last_camera_check = std::pair{std::chrono::steady_clock::now(), true};
  ASSERT_TRUE(h.run(core.db().set_meta_value("backlog_pending", "false")));

  install_native_callbacks(h.shared());
  on_screen_locked();
  // The lock callback leaves part of its work to the core's tasks; the checks below hold only when
  // those are done.
  h.run(core.tasks().wait_until_empty());
  {
    // One lock for all these reads, released at the closing brace before the database is asked.
    auto state = core.runtime().lock_anyway();
    EXPECT_TRUE(state->presence.locked);
    EXPECT_EQ(state->presence.state, "locked");
    EXPECT_EQ(state->presence.reason, "电脑已锁屏或休眠");
    // Exactly one step: one screen lock locks history once.
    EXPECT_EQ(state->history.revision(), revision + 1);
    EXPECT_FALSE(state->last_camera_check);
    state->presence.locked = false;  // the other tests run unlocked
  }
  EXPECT_EQ(interrupted, std::vector<std::string>{"锁屏或休眠中断，恢复后从头播报"});
  auto backlog = h.run(core.db().meta_value("backlog_pending"));
  ASSERT_TRUE(backlog);
  EXPECT_EQ(*backlog, std::optional<std::string>("true"));
  // The hook refers to the local interrupted, so it must not stay in the shared core.
  core.set_settings_hooks({});
}

TEST(CoreSession, FaceUnlockGrantsOnlyTheOwnerWhileNothingLockedHistory) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  const context::Call owner = session(true);
  const context::Call other = session();
  ASSERT_TRUE(h.run_in(owner, history::configure_password(core, "密码-12345678")));
  // Setting the password in the owner's session leaves the other session locked, which the cases
  // below start from.
  ASSERT_TRUE(locked_for(core, other));

  struct Case {
    const char* name;
    history::FaceCheck check;
    bool screen_locked;
    bool grants;
  };
  // The granting case has to be last: once it opens history for the other session, a later refusal
  // would find it open and fail. A null check makes the core use its own, which refuses without an
  // enrolled profile.
  const std::vector<Case> cases{
      {"the core's check without a profile", nullptr, false, false},
      {"someone else", answering(face("stranger", true)), false, false},
      {"not applied", answering(face("owner", false)), false, false},
      {"screen locked", answering(face("owner", true)), true, false},
      {"the owner", answering(face("owner", true)), false, true},
  };
  for (const auto& c : cases) {
    core.runtime().lock_anyway()->presence.locked = c.screen_locked;
    auto answer = h.run_in(other, history::unlock_with_face(core, c.check));
    // Cleared before the checks, so the shared core is not left with a locked screen.
    core.runtime().lock_anyway()->presence.locked = false;
    EXPECT_EQ(answer.has_value(), c.grants) << c.name;
    if (!answer) {
      EXPECT_EQ(answer.error().message, "未完成本人识别，请重试或使用密码") << c.name;
    }
    EXPECT_EQ(locked_for(core, other), !c.grants) << c.name;
  }

  // A lock that comes in while the face check runs voids its result.
  auto overtaken = [&core]() -> boost::asio::awaitable<json::Value> {
    // Comes between the start of the unlock and its result, so even the owner's face with applied
    // true opens nothing.
    core.runtime().lock_anyway()->history.lock();
    co_return face("owner", true);
  };
  auto answer = h.run_in(other, history::unlock_with_face(core, overtaken));
  EXPECT_FALSE(answer);
  // The last case had opened history for this session, so this also shows that the new lock closed
  // it.
  EXPECT_TRUE(locked_for(core, other));

  ASSERT_TRUE(h.run_in(owner, history::unlock_with_password(core, "密码-12345678")));
  ASSERT_TRUE(h.run_in(owner, history::configure_password(core, "")));
}

TEST(CoreSession, TheUiLanguageFollowsTheSettings) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  // Any setting other than en shows as zh.
  const std::string start = core.settings().lock_anyway()->output_language == "en" ? "en" : "zh";
  EXPECT_EQ(platform::native::ui_language(), start);
  // Whichever language is in force, at least one of the two is a real change, and the loop ends on
  // zh.
  for (const char* language : {"en", "zh"}) {
    auto updated = h.run(core.update_settings(*json::parse(std::string(R"({"output_language":")") + language + "\"}")));
    ASSERT_TRUE(updated) << updated.error().message;
    EXPECT_EQ(platform::native::ui_language(), language);
  }
}

TEST(CoreSession, TheFaceProfileStatusIsInThePresence) {
  auto& h = CoreHarness::get();
  auto state = h.core().runtime().lock_anyway();
  EXPECT_FALSE(state->presence.enrolled);  // no identity/owner.bin in the test directory
  EXPECT_EQ(state->presence.identity_samples, 0u);
  EXPECT_FALSE(state->presence.identity_storage_error);
}

TEST(CoreLegacyCalendar, TheDecisionTable) {
  struct Case {
    const char* url;
    bool launch;
    std::optional<std::string> file;
    IcsMigration action;
    const char* moved;
  };
  // A value in the file decides first, even an empty one: the copy is dropped. Otherwise a launch
  // value leaves things alone, and only with neither is the address moved. On the way it is
  // trimmed and webcal becomes https, while http is not accepted and stays where it is.
  const std::vector<Case> cases{
      {"   ", false, std::nullopt, IcsMigration::nothing, ""},
      {"https://a.example/c.ics", false, std::string(""), IcsMigration::drop_copy, ""},  // an empty file value counts
      {"https://a.example/c.ics", true, std::string("x"), IcsMigration::drop_copy, ""},
      {"https://a.example/c.ics", true, std::nullopt, IcsMigration::nothing, ""},
      {" webcal://a.example/c.ics ", false, std::nullopt, IcsMigration::migrate, "https://a.example/c.ics"},
      {"http://a.example/c.ics", false, std::nullopt, IcsMigration::nothing, ""},  // refused by the normaliser
  };
  for (const auto& c : cases) {
    const auto decision = decide_legacy_ics_migration(c.url, c.launch, c.file);
    EXPECT_EQ(decision.action, c.action) << c.url;
    EXPECT_EQ(decision.url, c.moved) << c.url;
  }
}

TEST(CoreLegacyCalendar, ASettingsSaveMovesTheAddressIntoTheEnvironmentFileAndEmptiesTheCache) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  const auto env = core.db().config_files()->env();
  // With a value in the file the save would only drop the copy, so the moving path needs it to be
  // absent.
  ASSERT_FALSE(env->file_value("TOVU_CALENDAR_ICS_URL"));
  core.settings().lock_anyway()->calendar_ics_url = "webcal://calendar.example.test/team.ics";
  // One entry in the cache, to see it gone after the save.
  integrations::calendar_ics::store_cached("key", "BEGIN:VCALENDAR", std::chrono::steady_clock::now());
  testing::LogCapture log;
  // The save asks for a different address, yet the old one is what reaches the file, and the
  // settings keep neither.
  auto applied = h.run(core.update_settings(*json::parse(R"({"calendar_ics_url":"https://other.example/x.ics"})")));
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_EQ(applied->calendar_ics_url, "");
  EXPECT_EQ(core.settings().lock_anyway()->calendar_ics_url, "");
  EXPECT_EQ(env->file_value("TOVU_CALENDAR_ICS_URL"),
            std::optional<std::string>("https://calendar.example.test/team.ics"));
  EXPECT_FALSE(integrations::calendar_ics::cached("key", std::chrono::steady_clock::now()));
  // Read back from the database, since the settings in force could be empty while the stored ones
  // are not.
  auto stored = h.run(core.db().load_settings());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->calendar_ics_url, "");
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("LEGACY_CALENDAR_ICS_MIGRATED") != std::string::npos; }));

  // With .env holding an address, a copy in the settings is only dropped.
  core.settings().lock_anyway()->calendar_ics_url = "https://calendar.example.test/old.ics";
  // An empty change is enough to run the step: old.ics is dropped and the file keeps team.ics.
  applied = h.run(core.update_settings(json::Value::object()));
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_EQ(applied->calendar_ics_url, "");
  EXPECT_EQ(env->file_value("TOVU_CALENDAR_ICS_URL"),
            std::optional<std::string>("https://calendar.example.test/team.ics"));
}

}  // namespace
}  // namespace tovu::app::core
