#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/scheduler/delivery/active.h"
#include "base/json/parse.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/pass.h"
#include "app/scheduler/delivery/prefetch.h"
#include "app/scheduler/delivery/speak.h"
#include "storage/db/speech_audio.h"
#include "app/scheduler/delivery/storage_steps.h"
#include "app/scheduler/delivery/task.h"
#include "app/scheduler/job_writes.h"
#include "delivery_fixture.h"
#include "domain/model/clock.h"
#include "support/audio_fixtures.h"
#include "support/fakes/http_server.h"
#include "storage/db/jobs/store_fixture.h"
#include "storage/db/jobs_store.h"

namespace tovu::app::scheduler::delivery {
namespace {

using namespace std::chrono_literals;
using testing::DeliveryTest;

class PlaybackTest : public DeliveryTest {
 protected:
  Result<bool> pass() { return harness.run(run(harness.shared())); }
  Result<void> watch_playing() {
    std::string id;
    std::uint64_t revision = 0;
    {
      auto state = core.runtime().lock_anyway();
      id = state->playback.job_id.value_or("");
      revision = state->revision;
    }
    const auto settings = *core.settings().lock_anyway();
    const json::Value snapshot = core.native().snapshot();
    return harness.run(active::watch(core, settings, id, revision, snapshot));
  }
  // The job is on the player as if its part had just started.
  void playing(Job job) {
    job.status = "playing";
    put(job);
    auto state = core.runtime().lock_anyway();
    state->playback.job_id = job.id;
    state->playback.status = "playing";
  }
  // The source turns into a sender-only notification source, whose policy
  // allows only its own sender announcements.
  void make_sender_only(const std::string& source) {
    auto changed = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::execute(c,
                                  "UPDATE sources SET data=json_set(data,'$.kind','notification',"
                                  "'$.config.sender_only',json('true')) WHERE id='" + source + "'");
    });
    ASSERT_TRUE(changed) << changed.error().message;
  }
  bool cached(const std::string& job_id, const std::string& key) {
    auto audio = harness.run(core.db().cached_audio(job_id, key));
    return audio && *audio;
  }
};

// A welcome part and the text: the text is fetched ahead while the welcome
// plays, then played from the cache, and the job completes.
TEST_F(PlaybackTest, AJobGoesFromQueuedToCompletedWithItsNextPartFetchedAhead) {
  core.runtime().lock_anyway()->welcome_token = 7;
  put(job_of("two-parts", "speak", "今天下午三点开会。"));

  ASSERT_TRUE(pass());
  Job started = stored("two-parts");
  EXPECT_EQ(started.status, "playing");
  ASSERT_EQ(started.speech.parts.size(), 2u);
  EXPECT_TRUE(started.speech.parts[0].welcome);
  EXPECT_EQ(started.speech.parts[0].text, "欢迎回来，先生。");
  EXPECT_EQ(started.speech.next, 1u);  // the welcome is counted as spoken at its start
  EXPECT_FALSE(core.runtime().lock_anyway()->welcome_token);
  const std::string next_key = started.speech.parts[1].key;
  for (int i = 0; i < 400 && !cached("two-parts", next_key); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(cached("two-parts", next_key)) << "the next part was not fetched ahead";
  EXPECT_EQ(prefetch::take_inflight_receiver(core, "two-parts", next_key), nullptr);

  harness.backend->advance(60s);
  ASSERT_TRUE(pass());  // supervision: the welcome played out
  Job between = stored("two-parts");
  EXPECT_EQ(between.status, "queued");
  EXPECT_EQ(between.wait_reason, std::optional<std::string>(std::string(kNextPartWait)));
  EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);

  const int prepares = harness.output->prepares;
  ASSERT_TRUE(pass());  // the text part, from the cache
  EXPECT_EQ(stored("two-parts").status, "playing");
  EXPECT_EQ(harness.output->prepares, prepares + 1);

  harness.backend->advance(60s);
  ASSERT_TRUE(pass());
  const Job done = stored("two-parts");
  EXPECT_EQ(done.status, "completed");
  EXPECT_EQ(done.delivery_mode, std::optional<std::string>("audio"));
  EXPECT_TRUE(done.delivered_at);
  EXPECT_EQ(harness.ui->finished(), std::vector<std::string>{"two-parts"});
  EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);
}

TEST_F(PlaybackTest, APrefetchGivesUpOnceThePlaybackMovedOn) {
  put(job_of("moved", "speak", "你好。"));
  auto slot_before = prefetch::take_inflight_receiver(core, "moved", "k");
  EXPECT_EQ(slot_before, nullptr);
  // Revision 99 is not the runtime's: the task publishes the cancellation.
  prefetch::spawn_next_part_prefetch(harness.shared(), *core.settings().lock_anyway(), "fp", "moved", 99,
                                     {"再见。", "k", false});
  auto slot = prefetch::take_inflight_receiver(core, "moved", "k");
  if (slot) {
    EXPECT_FALSE(harness.run(prefetch::await_inflight(slot)));
  }
  for (int i = 0; i < 200 && prefetch::take_inflight_receiver(core, "moved", "k"); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(prefetch::take_inflight_receiver(core, "moved", "k"), nullptr);
}

// Mend: a job taken off the player is written on, never left "playing".
TEST_F(PlaybackTest, SupervisionWritesOnAJobItStops) {
  struct Case {
    std::string name;
    std::string kind;
    std::string language;
    bool replay;
    std::string status;
    std::optional<std::string> wait_reason;
  };
  const std::vector<Case> cases = {
      {"replay of a changed job", "speak", "", true, "cancelled", std::nullopt},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    Job job = job_of("stopped", each.kind, "一段话。");
    job.output_language = each.language;
    if (each.replay) {
      Job original = job_of("original", "speak", "原来的话。");
      original.status = "completed";
      put(original);
      job.replay_of = "original";
    }
    playing(job);
    ASSERT_TRUE(watch_playing());
    const Job after = stored("stopped");
    EXPECT_EQ(after.status, each.status);
    if (each.wait_reason) {
      EXPECT_EQ(after.wait_reason, each.wait_reason);
    }
    if (each.replay) {
      EXPECT_TRUE(after.deleted);
    }
    EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);
  }
}

// The window's language changes while an item plays: the item, a review
// summary among them, plays to its end in its language and voice, its
// greeting and the text after it alike; what is spoken next follows the
// new language. A job on the player in another language than the settings'
// is let play out under supervision, whatever its kind. A voice of the user's own
// choosing given with the new language is a change of the delivery rules,
// and cuts the item as any such change does.
TEST_F(PlaybackTest, ALanguageChangeLetsThePlayingItemPlayToItsEnd) {
  const auto apply = [&](const std::string& text) {
    auto applied = harness.run(core.apply_settings(*json::parse(text), std::nullopt));
    ASSERT_TRUE(applied) << applied.error().message;
  };
  // The fixture's settings, saved, so that a patch changes only what it names.
  const std::string chinese =
      R"({"presence_enabled":true,"quiet_schedule_enabled":false,"caption_mode":"off","output_language":"zh",)"
      R"("muted":false,"salutation":"先生","speech":{"provider":"system","volume":1.0}})";
  apply(chinese);
  const auto review_of = [&](std::string id, std::int64_t created_at) {
    Job job = job_of(std::move(id), "mail_review", "本次回顾共三封邮件。合同需要在周五前确认。");
    job.output_language = "zh";
    job.summary_mode = "ai";
    job.created_at = created_at;
    return job;
  };

  core.runtime().lock_anyway()->welcome_token = 7;
  put(review_of("review", 1));
  ASSERT_TRUE(pass());
  const Job started = stored("review");
  ASSERT_EQ(started.status, "playing");
  ASSERT_EQ(started.speech.parts.size(), 2u);  // the greeting plays, the text waits
  const std::string text_key = started.speech.parts[1].key;
  for (int i = 0; i < 400 && !cached("review", text_key); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(cached("review", text_key)) << "the text was not fetched ahead";
  put(review_of("next", 2));

  apply(R"({"output_language":"en"})");
  EXPECT_EQ(stored("review").status, "playing");
  EXPECT_EQ(core.runtime().lock_anyway()->playback.job_id, std::optional<std::string>("review"));
  harness.backend->advance(60s);
  ASSERT_TRUE(pass());  // the greeting played out
  EXPECT_EQ(stored("review").wait_reason, std::optional<std::string>(std::string(kNextPartWait)));
  const int prepares = harness.output->prepares;
  ASSERT_TRUE(pass());  // the text, in the voice and language it was made in
  const Job text = stored("review");
  EXPECT_EQ(text.status, "playing");
  ASSERT_EQ(text.speech.parts.size(), 2u);
  EXPECT_EQ(text.speech.parts[1].key, text_key);
  EXPECT_EQ(harness.output->prepares, prepares + 1);
  harness.backend->advance(60s);
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("review").status, "completed");
  // The summary not begun follows the new language.
  ASSERT_TRUE(pass());
  const Job next = stored("next");
  EXPECT_EQ(next.status, "queued");
  EXPECT_EQ(next.wait_reason, std::optional<std::string>(std::string(kOtherLanguageHold)));

  // Supervision of a job on the player in another language: the player
  // has played it out, and it completes.
  for (const char* kind : {"event", "speak", "mail_review"}) {
    SCOPED_TRACE(kind);
    Job job = job_of(std::string("other-") + kind, kind, "一段话。");
    job.output_language = "zh";
    playing(job);
    ASSERT_TRUE(watch_playing());
    EXPECT_EQ(stored(job.id).status, "completed");
    EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);
    reset_state();
    core.settings().lock_anyway()->output_language = "en";
  }

  reset_state();
  apply(chinese);
  put(review_of("cut", 3));
  ASSERT_TRUE(pass());
  ASSERT_EQ(stored("cut").status, "playing");
  apply(R"({"output_language":"en","speech":{"speed":1.5}})");
  const Job cut = stored("cut");
  EXPECT_EQ(cut.status, "queued");
  EXPECT_EQ(cut.wait_reason, std::optional<std::string>("播报规则已改变，等待条件满足"));
  apply(chinese);
}

// Mend, the policy case: a job the notification policy no longer allows is
// sent back to the queue, due now, so the pass applies the policy; a job
// that is gone, ended or handled is stopped and left as it is.
TEST_F(PlaybackTest, SupervisionQueuesAgainAJobThePolicyNoLongerAllows) {
  struct Case {
    std::string name;
    std::string status;  // stored while the player names the job
    bool handled;
    bool gone;
    bool written;
  };
  const std::vector<Case> cases = {
      {"open job", "playing", false, false, true},
      {"synthesizing job", "synthesizing", false, false, true},
      {"handled job", "playing", true, false, false},
      {"ended job", "completed", false, false, false},
      {"gone job", "playing", false, true, false},
  };
  int n = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    const std::string source = "policy-" + std::to_string(n++);
    ASSERT_TRUE(harness.run(core.db().save_source(testing::make_source(source, "webhook"), std::nullopt)));
    Job job = job_of("policy", "speak", "一段话。");
    job.source_id = source;
    job.handled = each.handled;
    job.updated_at = 5;
    playing(job);
    if (each.status != "playing") {
      job.status = each.status;
      put(job);
    }
    make_sender_only(source);
    if (each.gone) {
      ASSERT_TRUE(core.db().call_blocking(
          [](storage::db::Connection& c) { return storage::db::execute(c, "DELETE FROM jobs WHERE id='policy'"); }));
    }
    const std::int64_t before = domain::model::now_ms();
    auto watched = watch_playing();
    ASSERT_TRUE(watched) << watched.error().message;
    EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);
    if (each.gone) continue;
    const Job after = stored("policy");
    if (each.written) {
      EXPECT_EQ(after.status, "queued");
      EXPECT_EQ(after.wait_reason, std::optional<std::string>(std::string(kPolicyRecheck)));
      EXPECT_GE(after.ready_at, before);
    } else {
      EXPECT_EQ(after.status, each.status);
      EXPECT_EQ(after.updated_at, 5);
    }
  }
}

// The start of a part re-reads the job just before the audio starts: when
// the policy changed during synthesis the job goes back to the queue, and
// the next pass holds it under the policy.
TEST_F(PlaybackTest, APartWhosePolicyChangedDuringSynthesisGoesBackToTheQueue) {
  testing::fakes::clear_proxy_environment();
  testing::fakes::HttpServer server;
  const auto mp3 = testing::mp3_tone();
  ASSERT_FALSE(mp3.empty());
  ASSERT_TRUE(harness.run(core.db().save_source(testing::make_source("changing", "webhook"), std::nullopt)));
  server.set_handler([&](const testing::fakes::RecordedRequest&) {
    make_sender_only("changing");
    return testing::fakes::Reply::text(200, std::string(mp3.begin(), mp3.end()));
  });
  use_openai(server.base_url());
  Job job = job_of("changed", "speak", "一段话。");
  job.source_id = "changing";
  put(job);

  auto worked = pass();
  ASSERT_TRUE(worked) << worked.error().message;
  EXPECT_TRUE(*worked);
  EXPECT_EQ(server.requests().size(), 1u);
  Job after = stored("changed");
  EXPECT_EQ(after.status, "queued");
  EXPECT_EQ(after.wait_reason, std::optional<std::string>(std::string(kPolicyRecheck)));
  EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);

  ASSERT_TRUE(pass());
  after = stored("changed");
  EXPECT_EQ(after.status, "queued");
  EXPECT_EQ(after.wait_reason, std::optional<std::string>(std::string(kSenderOnlyHold)));
  EXPECT_EQ(server.requests().size(), 1u);
}

// Mend: a held pause does not rewrite the job at every pass.
TEST_F(PlaybackTest, AHeldPauseWritesTheJobOnce) {
  playing(job_of("paused", "speak", "一段话。"));
  core.runtime().lock_anyway()->paused = true;
  ASSERT_TRUE(watch_playing());
  const Job first = stored("paused");
  EXPECT_EQ(first.status, "paused");
  EXPECT_EQ(core.runtime().lock_anyway()->playback.status, "paused");
  const int pauses = harness.output->pauses;
  std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(watch_playing());
  EXPECT_EQ(harness.output->pauses, pauses + 1);  // the audio is paused again
  EXPECT_EQ(stored("paused").updated_at, first.updated_at);
}

TEST_F(PlaybackTest, ResumingWaitsForAnUnlockedScreen) {
  put(job_of("held", "speak", "一段话。"));
  ASSERT_TRUE(pass());
  ASSERT_EQ(stored("held").status, "playing");
  core.runtime().lock_anyway()->paused = true;
  ASSERT_TRUE(pass());
  ASSERT_EQ(stored("held").status, "paused");
  core.runtime().lock_anyway()->paused = false;  // the user resumed
  harness.ui->set_snapshot(json::Value::object());  // no lock state: counts as locked
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("held").status, "paused");
  harness.ui->reset();
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("held").status, "playing");
  EXPECT_EQ(core.runtime().lock_anyway()->playback.status, "playing");
}

TEST_F(PlaybackTest, ADisabledSourceSendsThePlayingJobBackWithTheBacklogMarked) {
  auto saved = harness.run(core.db().save_source(testing::make_source("off", "webhook"), std::nullopt));
  ASSERT_TRUE(saved);
  Job job = job_of("source-off", "speak", "一段话。");
  job.source_id = "off";
  playing(job);
  ASSERT_TRUE(core.db().call_blocking([](storage::db::Connection& c) {
    return storage::db::execute(c, "UPDATE sources SET data=json_set(data,'$.enabled',json('false')) WHERE id='off'");
  }));
  ASSERT_TRUE(watch_playing());
  const Job after = stored("source-off");
  EXPECT_EQ(after.status, "queued");
  EXPECT_EQ(after.wait_reason, std::optional<std::string>(std::string(active::kSourceGone)));
  auto pending = core.db().call_blocking([](storage::db::Connection& c) {
    return storage::db::query_text(c, "SELECT value FROM meta WHERE key='backlog_pending'");
  });
  ASSERT_TRUE(pending);
  EXPECT_EQ(*pending, std::optional<std::string>("true"));
}

// The runtime part of the interruption: stale callers change nothing; the
// user away requeues, present fails.
TEST_F(PlaybackTest, InterruptionRequeuesWhileAwayAndFailsOtherwise) {
  struct Case {
    std::string name;
    bool stale;
    json::Value snapshot;
    std::string status;
  };
  json::Value unlocked = json::Value::object();
  unlocked["locked"] = false;
  json::Value locked = json::Value::object();
  locked["locked"] = true;
  const std::vector<Case> cases = {
      {"stale revision", true, unlocked, "playing"},
      {"screen locked", false, locked, "queued"},
      {"no lock state", false, json::Value::object(), "queued"},
      {"present", false, unlocked, "failed"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    harness.ui->set_snapshot(each.snapshot);
    playing(job_of("cut", "speak", "一段话。"));
    const std::uint64_t revision = core.runtime().lock_anyway()->revision;
    auto done = harness.run(interrupt_active_job(core, "Audio worker did not respond", "cut",
                                                 each.stale ? revision - 1 : revision));
    ASSERT_TRUE(done) << done.error().message;
    const Job after = stored("cut");
    EXPECT_EQ(after.status, each.status);
    if (each.status == "queued") {
      EXPECT_EQ(after.wait_reason, std::optional<std::string>(std::string(kInterruptedWaitReason)));
    }
    if (each.status == "failed") {
      EXPECT_EQ(after.error, std::optional<std::string>("Audio worker did not respond"));
    }
    EXPECT_EQ(core.runtime().lock_anyway()->playback.job_id.has_value(), each.stale);
  }
}

TEST_F(PlaybackTest, CachedAudioThePlayerRejectsIsDroppedAndMadeAgain) {
  put(job_of("bad-cache", "speak", "你好。"));
  const auto settings = *core.settings().lock_anyway();
  const std::string key = speech_key(settings, "你好。", harness.run(core.speech_account_fingerprint()));
  const std::string part = storage::db::speech_audio::part_key(key, "你好。");
  const std::vector<std::uint8_t> garbage(64, 0x55);
  ASSERT_TRUE(harness.run(core.db().store_audio("bad-cache", part, garbage)));
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("bad-cache").status, "playing");
  auto audio = harness.run(core.db().cached_audio("bad-cache", part));
  ASSERT_TRUE(audio && *audio);
  EXPECT_NE(**audio, garbage);
}

TEST_F(PlaybackTest, AJobThatExpiresWhilePlayingStopsAsExpired) {
  Job job = job_of("short-lived", "speak", "一段话。");
  job.expires_at = 1;
  playing(job);
  ASSERT_TRUE(watch_playing());
  EXPECT_EQ(stored("short-lived").status, "expired");
  EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id);
}

TEST_F(PlaybackTest, TheWakeDelayFollowsTheDueTime) {
  EXPECT_EQ(idle_delay(std::nullopt, 1000, true), 5000ms);
  EXPECT_EQ(idle_delay(1000, 1000, true), 250ms);
  EXPECT_EQ(idle_delay(1000, 1000, false), 5000ms);
  EXPECT_EQ(idle_delay(1030, 1000, false), 100ms);
  EXPECT_EQ(idle_delay(13000, 1000, false), 5000ms);
  EXPECT_EQ(idle_delay(3000, 1000, false), 2000ms);
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
