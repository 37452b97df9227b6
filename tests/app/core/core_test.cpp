/*
 * Drives a running core through a shared harness and checks what calls answer as well as what they
 * leave in the store, the runtime state, the wake signals and the logs. The harness runs
 * coroutines to their end, either plainly or under a call that carries a session and an expected
 * settings revision. Because the tests share one core, they read the current revision, language or
 * caption mode before changing it, and some put the old value back. Settings exist twice, as the
 * stored document and as the effective copy with launch overrides applied, so a test has to pick
 * the one it means.
 */
#include <gtest/gtest.h>

#include "base/context/context.h"
#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/core/environment_sources.h"
#include "app/core/summary_guard.h"
#include "app/history.h"
#include "base/json/parse.h"
#include "core_fixture.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/mail_config.h"
#include "storage/config_file.h"
#include "storage/db/job_rows.h"
#include "storage/db/settings_store.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "../../support/capture.h"

namespace tovu::app::core {
namespace {

using testing::CoreHarness;

// The parse result is dereferenced unchecked, so the text must be valid JSON. It need not be an
// object: the refusal test passes null, an array, a string and a number.
json::Value patch(std::string_view text) { return *json::parse(text); }

// A new random session id is drawn on every call, so two requests stand for two sessions. The
// history test depends on this to tell the owner from the other session.
context::Call request(std::optional<std::uint64_t> expected = std::nullopt, bool gui = false) {
  context::Call call;
  call.expected_revision = expected;
  call.session.id = *uuid::generate_v4();
  call.session.gui = gui;
  return call;
}

// Asks the database rather than the settings in memory, so a save that never reached the store
// shows up. A failed read is reported with EXPECT, since ASSERT cannot be used in a function that
// returns a value, and the caller goes on with 0.
std::uint64_t stored_revision() {
  auto& h = CoreHarness::get();
  auto revision = h.run(h.core().db().settings_revision());
  EXPECT_TRUE(revision);
  return revision.value_or(0);
}

TEST(CoreStart, ASeededDataDirectoryIsRecoveredAndGetsItsBuiltInSources) {
  auto& h = CoreHarness::get();
  auto& db = h.core().db();
  auto local = h.run(db.source("local-ui"));
  // Two layers are checked: the outer one is false when the read failed, the inner one when there
  // is no such source.
  ASSERT_TRUE(local && *local);
  EXPECT_EQ((*local)->name, "手动播报");
  EXPECT_EQ((*local)->kind, "local");

  auto client = h.run(db.source("env-client"));
  ASSERT_TRUE(client && *client);
  EXPECT_EQ((*client)->kind, "webhook");
  EXPECT_EQ(*(*client)->config.find("token_env")->as_string(), "TOVU_LOCAL_API_TOKEN");
  EXPECT_EQ(*(*client)->config.find("token_mode")->as_string(), "reference");
  EXPECT_EQ((*client)->token_hint, std::optional<std::string>("ocal"));

  auto mail = h.run(db.source("mail-env"));
  ASSERT_TRUE(mail && *mail);
  EXPECT_TRUE((*mail)->enabled);             // "true"
  EXPECT_FALSE((*mail)->summary_enabled);    // "yes" is no switch
  auto config = domain::model::jobs::MailConfig::from_value((*mail)->config);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->port, 1143);  // "+1143"
  EXPECT_EQ(config->mailbox, "INBOX");
  EXPECT_EQ(config->secret_env, "TOVU_IMAP_PASSWORD");

  // The playing job of the last run is interrupted; queued work marks the backlog.
  auto playing = h.run(db.job(h.seeded_jobs[1]));
  ASSERT_TRUE(playing) << playing.error().message;
  EXPECT_EQ(playing->status, "interrupted");
  // A failed read and a missing key both collapse to an empty optional here, and neither equals
  // "true".
  EXPECT_EQ(h.run(db.meta_value("backlog_pending")).value_or(std::nullopt), std::optional<std::string>("true"));

  // The bare mail-test proof of the current configuration is now keyed.
  auto proof = h.run(db.meta_value("mail_test:mail-env"));
  ASSERT_TRUE(proof && *proof);
  EXPECT_NE(**proof, h.legacy_mail_proof);
  // The expected proof is recomputed from this database's revision key and the stored mail
  // configuration, so it follows whatever key the seeded directory holds.
  EXPECT_EQ(**proof, sources::mail_test_signature(db.config_files()->revision_key(), (*mail)->config, ""));

  // The launch environment's override is in force.
  EXPECT_EQ(h.core().settings().lock_anyway()->summary.model, "locked-model");
}

TEST(CoreSettings, ARevisionMismatchIsAConflictAndChangesNothing) {
  auto& h = CoreHarness::get();
  const std::uint64_t before = stored_revision();
  // With revision 7 stored, this call expects 10 and is refused. The patch asks for a mute because
  // that would show in the runtime state at once if the revision were checked too late.
  auto stale = h.run_in(request(before + 3), h.core().update_settings(patch(R"({"muted": true})")));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, storage::db::settings_store::kSettingsConflict);
  EXPECT_FALSE(h.core().runtime().lock_anyway()->muted);  // the mute step did not run
  EXPECT_EQ(stored_revision(), before);

  auto saved = h.run_in(request(before), h.core().update_settings(patch(R"({"salutation": "老师"})")));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->salutation, "老师");
  EXPECT_EQ(stored_revision(), before + 1);
  // The same expected revision that just succeeded is now one behind: the save moved 7 to 8, so a
  // second writer still holding 7 gets the conflict instead of overwriting the first.
  auto again = h.run_in(request(before), h.core().update_settings(patch(R"({"salutation": "先生"})")));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, storage::db::settings_store::kSettingsConflict);
}

TEST(CoreSettings, APatchThatIsNoObjectIsRefusedWithoutASave) {
  auto& h = CoreHarness::get();
  const std::uint64_t before = stored_revision();
  // All four texts parse, so the refusal comes from the shape of the value and not from the JSON
  // parser.
  for (std::string_view text : {"null", "[]", "\"muted\"", "1"}) {
    auto refused = h.run(h.core().update_settings(patch(text)));
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error().message, "设置更改必须是 JSON 对象");
    // The second entry point takes the patch without going through update_settings, so it has to
    // refuse non-objects itself.
    auto applied = h.run(h.core().apply_settings(patch(text), std::nullopt));
    EXPECT_FALSE(applied) << text;
  }
  EXPECT_EQ(stored_revision(), before);
  // Neither copy may have moved: the effective salutation still has to match the stored one.
  EXPECT_EQ(h.core().settings().lock_anyway()->salutation, h.run(h.core().db().load_settings())->salutation);
}

TEST(CoreSettings, FieldsOverriddenByTheLaunchEnvironmentAreLocked) {
  auto& h = CoreHarness::get();
  auto refused = h.run(h.core().update_settings(patch(R"({"summary": {"model": "other"}})")));
  ASSERT_FALSE(refused);
  // The message must name the variable that holds the field, so the user can tell where the value
  // is fixed.
  EXPECT_NE(refused.error().message.find("TOVU_SUMMARY_MODEL"), std::string::npos);
  // Sending the effective value back is no change and passes. A client that returns the whole
  // settings object is therefore not refused for a locked field it left alone.
  auto same = h.run(h.core().update_settings(patch(R"({"summary": {"model": "locked-model"}})")));
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_EQ(same->summary.model, "locked-model");
  // The stored document keeps its own value.
  EXPECT_NE(h.run(h.core().db().load_settings())->summary.model, "locked-model");
}

TEST(CoreSettings, AFailingStepAfterTheSaveStillAnswersTheSavedSettingsAndSignals) {
  auto& h = CoreHarness::get();
  testing::LogCapture logs;
  int interrupted = 0;
  // Both hooks fail with different texts, so the test can see that the first failure does not stop
  // the second step and that each failure is logged under its own category.
  h.core().set_settings_hooks({
      .requeue_translations = [] { return Result<void>(fail("database is locked")); },
      .interrupt_playback =
          [&](std::string_view reason) {
            ++interrupted;
            EXPECT_EQ(reason, "播报规则已改变，等待条件满足");
            return Result<void>(fail("permission denied"));
          },
  });
  // The version is read before the update, because the later check can only show a signal by
  // comparing the two.
  const auto woken = h.core().session_wake().version();
  const std::uint64_t before = stored_revision();
  const std::string was = h.core().settings().lock_anyway()->output_language;
  // The target is chosen as the opposite of the current value, since patching in the same language
  // would change nothing and would not reach the requeue hook.
  const std::string other = was == "en" ? "zh" : "en";
  // A new language requeues the translations; a new caption mode is a
  // change of the delivery rules, which interrupts the playback.
  const std::string was_captions = h.core().settings().lock_anyway()->caption_mode;
  const std::string captions = was_captions == "always" ? "off" : "always";
  // The raw string pieces join to a plain object, for example {"output_language": "zh",
  // "caption_mode": "off"} when the settings were "en" and "always".
  auto saved = h.run(h.core().update_settings(
      patch(R"({"output_language": ")" + other + R"(", "caption_mode": ")" + captions + R"("})")));
  // The hooks are cleared before the first ASSERT after the update. One of them refers to the
  // local counter, and an early return would otherwise leave the shared core holding a reference
  // to a dead variable.
  h.core().set_settings_hooks({});
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->output_language, other);
  EXPECT_EQ(saved->speech.voice_id, saved->speech.profile_for(other).voice_id);  // the language's profile
  EXPECT_EQ(h.core().settings().lock_anyway()->output_language, other);
  EXPECT_EQ(stored_revision(), before + 1);
  EXPECT_GT(h.core().session_wake().version(), woken);
  EXPECT_EQ(interrupted, 1);
  const auto lines = logs.lines();
  // Whole lines are compared, so the hook's own error text must not appear: "database is locked"
  // is reduced to category=storage and "permission denied" to category=permission.
  auto has = [&](std::string_view text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == text; });
  };
  EXPECT_TRUE(has("SETTINGS_APPLY_STEP_FAILED step=requeue_translations category=storage; detail=redacted"));
  EXPECT_TRUE(has("SETTINGS_APPLY_STEP_FAILED step=interrupt_playback category=permission; detail=redacted"));
  // Puts language and caption mode back for the tests that follow on the same core.
  ASSERT_TRUE(h.run(h.core().update_settings(
      patch(R"({"output_language": ")" + was + R"(", "caption_mode": ")" + was_captions + R"("})"))));
}

TEST(CoreSettings, MuteTakesEffectBeforeTheSaveAndUnmuteOnlyAfterIt) {
  auto& h = CoreHarness::get();
  // The older switch is translated on the way in: the answer has muted set and paused cleared, so
  // readers need to look at muted alone.
  auto muted = h.run(h.core().update_settings(patch(R"({"paused": true})")));  // the older switch
  ASSERT_TRUE(muted) << muted.error().message;
  EXPECT_TRUE(muted->muted);
  EXPECT_FALSE(muted->paused);
  EXPECT_TRUE(h.core().runtime().lock_anyway()->muted);
  EXPECT_TRUE(h.core().audio().muted());
  // A negative duration is raised to one minute rather than refused, so the deadline lies about
  // 60,000 ms ahead; the 5,000 ms tolerance covers the time the call takes.
  auto timed = h.run(h.core().mute_for_minutes(-5));
  ASSERT_TRUE(timed) << timed.error().message;
  // A timed mute replaces the open-ended one. It is carried by muted_until, while the muted flag
  // in the settings, the runtime state and the audio all go back to false.
  EXPECT_FALSE(timed->muted);
  ASSERT_TRUE(timed->muted_until);
  EXPECT_NEAR(static_cast<double>(*timed->muted_until - domain::model::now_ms()), 60'000.0, 5'000.0);
  EXPECT_FALSE(h.core().runtime().lock_anyway()->muted);
  EXPECT_FALSE(h.core().audio().muted());
  auto cleared = h.run(h.core().update_settings(patch(R"({"muted": false})")));
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->muted_until);  // muted false without muted_until ends the timed mute
}

TEST(CoreIntake, ItemsBecomeJobsInTheStoreAndRefusalsLeaveNoTrace) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  auto spoken = h.run(core.submit_speech("请在三点开会"));
  ASSERT_TRUE(spoken) << spoken.error().message;
  EXPECT_TRUE(spoken->created);
  auto stored = h.run(core.db().job(spoken->job.id));
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ(stored->text, "请在三点开会");
  EXPECT_EQ(stored->kind, "speak");
  EXPECT_EQ(stored->source_id, "local-ui");

  // This is a local copy of the stored source; the change to its enabled flag further down does
  // not touch the row.
  auto source = *h.run(core.db().source("env-client"));
  domain::model::jobs::Incoming item;
  item.text = "构建完成";
  auto first = h.run(core.ingest(*source, item, "event", std::string("key-1")));
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_TRUE(first->created);
  // Taken between the two deliveries, so the signal of the first one is not counted against the
  // repeat.
  const auto woken = core.delivery_wake().version();
  // A repeated key is a success, not an error: the caller gets the job of the first delivery with
  // created false, which makes a retry harmless.
  auto repeated = h.run(core.ingest(*source, item, "event", std::string("key-1")));
  ASSERT_TRUE(repeated) << repeated.error().message;
  EXPECT_FALSE(repeated->created);
  EXPECT_EQ(repeated->job.id, first->job.id);
  EXPECT_EQ(core.delivery_wake().version(), woken);  // nothing new, no signal

  source->enabled = false;
  // The source passed in decides, as the stored row is still enabled. No key is given, so the
  // answer cannot come from the earlier job.
  auto refused = h.run(core.ingest(*source, item, "event", std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "来源已停用");
}

TEST(CoreIntake, AFinishedCheckCountsOnlyInTheRunItStartedIn) {
  auto& core = CoreHarness::get().core();
  const std::uint64_t old_generation = core.check_generation();
  {
    // The guard is confined to this block so that the runtime lock is free again before the core
    // changes the same refresh state.
    auto state = core.runtime().lock_anyway();
    state->refresh.pending = {"a", "b"};
    state->refresh.running = true;
  }
  // Raising the generation makes results of older checks stale. Pending goes from {a, b} unchanged
  // past the old result, to {b} after the first valid one, and is empty after the last.
  const std::uint64_t generation = core.raise_check_generation();
  core.finish_activity("检查失败：x", "a", old_generation, true);  // a check of the run before
  EXPECT_EQ(core.runtime().lock_anyway()->refresh.pending.size(), 2u);
  core.finish_activity("检查失败：x", "a", generation, true);
  // A second result for "a" is dropped, so the first text and its error mark stay in place.
  core.finish_activity("again", "a", generation, false);  // no longer pending
  {
    auto state = core.runtime().lock_anyway();
    EXPECT_EQ(state->refresh.results.at("a"), "检查失败：x");
    EXPECT_TRUE(state->refresh.errors.contains("a"));
    // "b" is still pending, so the run goes on and has no completion time yet.
    EXPECT_TRUE(state->refresh.running);
    EXPECT_FALSE(state->refresh.completed_at);
  }
  core.finish_activity("短信状态已检查", "b", generation, false);
  auto state = core.runtime().lock_anyway();
  EXPECT_FALSE(state->refresh.running);
  EXPECT_TRUE(state->refresh.completed_at);
}

TEST(CoreSources, CredentialStatesCoverTheEightSlotsWithoutTheMailMark) {
  auto& h = CoreHarness::get();
  auto states = h.run(sources::list_sources(h.core()));
  ASSERT_TRUE(states) << states.error().message;
  const auto* object = states->as_object();
  ASSERT_TRUE(object);
  // The mail mark is for internal use and must be stripped before the list is answered.
  EXPECT_FALSE(object->contains("_mail_changed"));
  for (const char* slot : {"minimax", "minimax_cn", "minimax_global", "minimax_custom", "tts_openai", "summary",
                           "summary_fallback", "calendar_ics"}) {
    EXPECT_TRUE(object->contains(slot)) << slot;
  }
  // A slot without a credential is still listed, with configured false and the origin "missing",
  // so a reader need not treat an absent key as a state of its own.
  const auto& custom = object->at("minimax_custom");
  EXPECT_EQ(custom.find("configured")->as_bool(), std::optional<bool>(false));
  EXPECT_EQ(*custom.find("origin")->as_string(), "missing");
}

TEST(CoreHistory, PasswordLockUnlockAndTheThrottleAfterFiveWrongPasswords) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  const context::Call owner = request(std::nullopt, true);
  const context::Call other = request();
  // Seven characters, one below the minimum of eight.
  auto too_short = h.run_in(owner, history::configure_password(core, "1234567"));
  ASSERT_FALSE(too_short);
  EXPECT_EQ(too_short.error().message, "密码须为 8–256 个字符，留空可移除密码");
  auto configured = h.run_in(owner, history::configure_password(core, "正确的密码-123"));
  ASSERT_TRUE(configured) << configured.error().message;
  auto stored = h.run(core.db().meta_value(std::string(storage::db::kHistoryPasswordHashKey)));
  ASSERT_TRUE(stored && *stored);
  // The stored value is an Argon2id string that carries its own parameters: 19456 KiB of memory,
  // two passes, one lane. Changing them changes this prefix.
  EXPECT_TRUE((*stored)->starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));

  // Whether the history is locked depends on the session of the current call, so the call is put
  // in scope before asking. The shared pointer is declared first and so outlives the scope.
  auto locked_for = [&](const context::Call& call) {
    auto shared = std::make_shared<const context::Call>(call);
    context::Scope scope(shared);
    return core.runtime().lock_anyway()->history.is_locked();
  };
  EXPECT_FALSE(locked_for(owner));  // the session that set it stays unlocked
  EXPECT_TRUE(locked_for(other));
  // require_unlocked is a plain function; wrapping it in a coroutine lets the harness run it under
  // the other session's call.
  EXPECT_FALSE(h.run_in(other, [](Core& c) -> boost::asio::awaitable<Result<void>> {
                 co_return history::require_unlocked(c);
               }(core)));

  // The fifth wrong attempt still answers "wrong password"; the pause shows from the sixth on.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    auto wrong = h.run_in(other, history::unlock_with_password(core, "错误的密码"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message, "密码不正确") << attempt;
  }
  // Even the right password is turned away during the pause, so an answer here tells nothing about
  // whether a guess was correct.
  auto throttled = h.run_in(other, history::unlock_with_password(core, "正确的密码-123"));
  ASSERT_FALSE(throttled);
  EXPECT_EQ(throttled.error().message, "尝试过于频繁，请稍后重试");
  EXPECT_TRUE(locked_for(other));

  // A lock with the same hash and no pause yet (grants end with it): the right password unlocks.
  {
    auto state = core.runtime().lock_anyway();
    // The assignment below replaces the whole lock, revision included, so the revision is read
    // first and set again afterwards.
    const auto revision = state->history.revision();
    state->history = history::HistoryLock(state->history.password_hash());
    state->history.set_revision(revision);
  }
  ASSERT_TRUE(h.run_in(other, history::unlock_with_password(core, "正确的密码-123")));
  // The owner has to unlock again too, because its grant went with the replaced lock.
  ASSERT_TRUE(h.run_in(owner, history::unlock_with_password(core, "正确的密码-123")));
  EXPECT_FALSE(locked_for(other));
  {
    // lock_history takes no session argument; it finds the one to lock through the call in scope.
    auto shared = std::make_shared<const context::Call>(other);
    context::Scope scope(shared);
    history::lock_history(core);
  }
  EXPECT_TRUE(locked_for(other));
  EXPECT_FALSE(locked_for(owner));  // only the requesting session was locked

  ASSERT_TRUE(h.run_in(owner, history::configure_password(core, "")));  // removes it
  EXPECT_FALSE(locked_for(other));
}

}  // namespace
}  // namespace tovu::app::core

namespace tovu::app::core {
namespace {

// A store of launch variables alone; its directory is removed at once
// (a missing .env reads as empty).
std::shared_ptr<storage::env_file::EnvStore> store_with(storage::env_file::Variables launch) {
  // mkdtemp writes the generated name into its argument, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/tovu-env-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  auto store = storage::env_file::EnvStore::open(dir, launch, launch);
  EXPECT_TRUE(store);
  std::filesystem::remove_all(dir);
  return *store;
}

TEST(CoreEnvironmentSources, TheLocalTokenNeedsThirtyTwoBytesAndTheCodexTokenIsChecked) {
  auto& h = testing::CoreHarness::get();
  // 31 characters, one short of the minimum.
  auto short_token = store_with({{"TOVU_LOCAL_API_TOKEN", std::string(31, 'x')}});
  auto refused = h.run(write_builtin_sources(h.core(), *short_token));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "TOVU_LOCAL_API_TOKEN 至少需要 32 个字符");

  // Capturing starts after the first refusal, so the exact comparison below sees the lines of the
  // Codex call alone.
  testing::LogCapture logs;
  // 31 letters and a tab make 32 characters, so the tab is what differs from a plain token of that
  // length.
  auto invalid = store_with({{"TOVU_CODEX_HOOK_TOKEN", std::string(31, 'c') + "\t"}});
  // Unlike the local token, a bad Codex token does not fail the call: it is logged without its
  // value and no source is written.
  ASSERT_TRUE(h.run(write_codex_hook_source(h.core(), *invalid)));
  EXPECT_EQ(logs.lines(), std::vector<std::string>{"Codex hook token is invalid"});
  EXPECT_FALSE(h.run(h.core().db().source("codex-hook")).value_or(std::nullopt));

}

TEST(CoreSummaryGuard, WorkStartedBeforeASettingsChangeGetsNoTargets) {
  auto& h = testing::CoreHarness::get();
  auto& core = h.core();
  const std::string before = h.run(summary_fingerprint(core));
  EXPECT_EQ(before.size(), 64u);
  // Repeatable while nothing changes; otherwise work would look stale without any change of
  // settings.
  EXPECT_EQ(h.run(summary_fingerprint(core)), before);
  ASSERT_TRUE(h.run(core.update_settings(*json::parse(R"({"summary": {"style": "detailed"}})"))));
  EXPECT_NE(h.run(summary_fingerprint(core)), before);
  // Work that began under the old fingerprint is refused as a configuration failure and gets no
  // target, so it cannot run with settings it was not started for.
  auto stale = h.run(checked_summary_target(core, before));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, kSummaryCredentialsChanged);
  EXPECT_EQ(stale.error().kind, domain::summary_retry::SummaryFailureKind::configuration);
  auto current = h.run(checked_summary_target(core, h.run(summary_fingerprint(core))));
  ASSERT_TRUE(current) << current.error().message;
  // The target is built from the effective settings, so the launch override wins over the stored
  // model.
  EXPECT_EQ(current->settings.model, "locked-model");
  EXPECT_EQ(current->api_key, "sk-test-0123456789abcdef");
}

}  // namespace
}  // namespace tovu::app::core

namespace tovu::app::core {
namespace {

TEST(CoreSettings, ANewOutputLanguagePutsUnfinishedTranslationsBackInLine) {
  auto& h = testing::CoreHarness::get();
  auto& core = h.core();
  domain::model::jobs::Job job;
  job.id = "translation-requeue";
  job.source_id = "local-ui";
  job.kind = "event";
  job.status = "queued";
  job.priority = "normal";
  job.sensitivity = "normal";
  // A job that has used up three attempts and failed; a new language must give it a fresh start.
  job.content.translation_state = "failed";
  job.content.translation_attempts = 3;
  // The job is written straight to the store, past intake, because intake would not produce a
  // translation that has already failed.
  auto written = core.db().call_blocking(
      [&](storage::db::Connection& c) { return storage::db::write_job(c, job); });
  ASSERT_TRUE(written) << written.error().message;
  const std::string language = core.settings().lock_anyway()->output_language;
  const std::string other = language == "en" ? "zh" : "en";
  ASSERT_TRUE(h.run(core.update_settings(*json::parse(R"({"output_language": ")" + other + R"("})"))));
  auto after = core.db().call_blocking(
      [&](storage::db::Connection& c) { return storage::db::job_from(c, "translation-requeue"); });
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(after->content.translation_state, "pending");
  // The count is reset along with the state, so the failures in the old language do not count
  // against the new one.
  EXPECT_EQ(after->content.translation_attempts, 0u);
  ASSERT_TRUE(h.run(core.update_settings(*json::parse(R"({"output_language": ")" + language + R"("})"))));
}

}  // namespace
}  // namespace tovu::app::core
