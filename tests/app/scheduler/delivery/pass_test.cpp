#include "app/scheduler/delivery/pass.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/core/playback/player.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/storage_steps.h"
#include "app/scheduler/pass_reads.h"
#include "app/core/player_calls.h"
#include "base/wav.h"
#include "integrations/services/speech/system.h"
#include "delivery_fixture.h"
#include "storage/db/jobs/store_fixture.h"

namespace tovu::app::scheduler::delivery {
namespace {

using testing::DeliveryTest;
namespace speech = integrations::services::speech;

class PassTest : public DeliveryTest {
 protected:
  using Settings = domain::model::settings::Settings;
  PassTest() {
    auto saved = harness.run(core.db().save_source(testing::make_source("hooks", "webhook"), std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    hooks.show_caption = [this](core::Core&, Job job, std::string notice) -> boost::asio::awaitable<Result<bool>> {
      shown.emplace_back(job.id, notice);
      co_return accept_caption;
    };
  }

  Job event_job(std::string id) {
    Job job = job_of(std::move(id), "event", "一条事件。");
    job.source_id = "hooks";
    job.output_language = "zh";
    job.summary_mode = "ai";
    return job;
  }

  Result<bool> pass() { return harness.run(run(harness.shared(), hooks)); }

  PassHooks hooks;
  bool accept_caption = true;
  std::vector<std::pair<std::string, std::string>> shown;  // (job, notice)
};

// The commits that wrote a job, a playback run or cached audio, counted by
// the storage connection's hooks while the counter lives.
class WriteCommits {
 public:
  explicit WriteCommits(const storage::db::Database& db) : db_(db) {
    auto set = db_.call_blocking([this](storage::db::Connection& c) -> Result<void> {
      ::sqlite3_update_hook(c.raw(), &WriteCommits::updated, this);
      ::sqlite3_commit_hook(c.raw(), &WriteCommits::committed, this);
      ::sqlite3_rollback_hook(c.raw(), &WriteCommits::rolled_back, this);
      return {};
    });
    EXPECT_TRUE(set);
  }
  ~WriteCommits() {
    (void)db_.call_blocking([](storage::db::Connection& c) -> Result<void> {
      ::sqlite3_update_hook(c.raw(), nullptr, nullptr);
      ::sqlite3_commit_hook(c.raw(), nullptr, nullptr);
      ::sqlite3_rollback_hook(c.raw(), nullptr, nullptr);
      return {};
    });
  }
  int count() const { return commits_.load(); }

 private:
  static void updated(void* self, int, const char*, const char* table, sqlite3_int64) {
    const std::string_view name(table);
    if (name == "jobs" || name == "playback_runs" || name == "speech_audio") static_cast<WriteCommits*>(self)->dirty_ = true;
  }
  static int committed(void* self) {
    auto* counter = static_cast<WriteCommits*>(self);
    if (std::exchange(counter->dirty_, false)) ++counter->commits_;
    return 0;
  }
  static void rolled_back(void* self) { static_cast<WriteCommits*>(self)->dirty_ = false; }

  const storage::db::Database& db_;
  bool dirty_ = false;  // on the database thread only
  std::atomic<int> commits_{0};
};

// A pass that starts a spoken item writes the job's states in the order the
// separate steps wrote them (planned, playback run, claimed, playing), in
// three commits (plan and claim, start, audio), taking one native snapshot.
// The system voice's part plays while it is made, so its audio is cached
// after the start: the whole of it, as long as the sound that played.
TEST_F(PassTest, StartingASpokenItemWritesItsStatesInThreeCommitsWithOneSnapshot) {
  auto traced = core.db().call_blocking([](storage::db::Connection& c) {
    return c.execute_batch(
        "CREATE TEMP TABLE job_writes(n INTEGER PRIMARY KEY, id TEXT, status TEXT, parts INTEGER,"
        " has_run INTEGER, audio INTEGER);"
                "CREATE TEMP TRIGGER job_inserted AFTER INSERT ON main.jobs BEGIN"
        " INSERT INTO job_writes(id,status,parts,has_run,audio) VALUES(new.id,new.status,"
        " ifnull(json_array_length(new.data,'$.speech.parts'),0),json_extract(new.data,'$.playback_run_id')<>'',"
        " (SELECT count(*) FROM main.speech_audio WHERE job_id=new.id)); END;"
        "CREATE TEMP TRIGGER job_updated AFTER UPDATE ON main.jobs BEGIN"
        " INSERT INTO job_writes(id,status,parts,has_run,audio) VALUES(new.id,new.status,"
        " ifnull(json_array_length(new.data,'$.speech.parts'),0),json_extract(new.data,'$.playback_run_id')<>'',"
        " (SELECT count(*) FROM main.speech_audio WHERE job_id=new.id)); END;");
  });
  ASSERT_TRUE(traced) << traced.error().message;
  put(job_of("spoken-1", "speak", "你好。"));
  harness.ui->reset();
  int commits = 0;
  {
    WriteCommits counter(core.db());
    auto worked = pass();
    ASSERT_TRUE(worked) << worked.error().message;
    EXPECT_TRUE(*worked);
    commits = counter.count();
  }
  EXPECT_EQ(commits, 3);
  EXPECT_EQ(harness.ui->snapshots(), 1);
  EXPECT_EQ(stored("spoken-1").status, "playing");

  auto writes = core.db().call_blocking([](storage::db::Connection& c) -> Result<std::vector<std::string>> {
    auto statement = storage::db::Statement::prepare(
        c, "SELECT status||' parts='||parts||' run='||ifnull(has_run,0)||' audio='||audio FROM job_writes"
           " WHERE id='spoken-1' ORDER BY n");
    if (!statement) return std::unexpected(std::move(statement.error()));
    std::vector<std::string> rows;
    for (;;) {
      auto row = statement->step();
      if (!row) return std::unexpected(std::move(row.error()));
      if (!*row) break;
      auto text = statement->text(0);
      if (!text) return std::unexpected(std::move(text.error()));
      rows.push_back(*text);
    }
    return rows;
  });
  ASSERT_TRUE(writes) << writes.error().message;
  const std::vector<std::string> expected = {
      "queued parts=0 run=0 audio=0",        // the test's own write
      "synthesizing parts=1 run=1 audio=0",  // the plan, the playback run and the claim, in one write
      "playing parts=1 run=1 audio=0",       // the start, before the audio is cached
  };
  EXPECT_EQ(*writes, expected);
  auto cached = harness.run(core.db().cached_audio("spoken-1", stored("spoken-1").speech.parts.at(0).key));
  ASSERT_TRUE(cached && *cached);
  const std::vector<std::uint8_t>& wav = **cached;
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  std::uint32_t rate = 0;
  std::uint32_t bytes = 0;
  std::memcpy(&rate, wav.data() + 24, 4);
  std::memcpy(&bytes, wav.data() + 40, 4);
  EXPECT_EQ(bytes, wav.size() - 44);
  auto played = harness.run(core::player::status(core));
  ASSERT_TRUE(played) << played.error().message;
  ASSERT_TRUE(played->duration_ms);
  EXPECT_EQ(*played->duration_ms, std::uint64_t{bytes} / 2 * 1000 / rate);
  (void)harness.run(core::playback::stop_current(core, "spoken-1"));
  auto dropped = core.db().call_blocking([](storage::db::Connection& c) {
    return c.execute_batch("DROP TRIGGER temp.job_inserted; DROP TRIGGER temp.job_updated; DROP TABLE temp.job_writes;");
  });
  EXPECT_TRUE(dropped) << dropped.error().message;
}

// A start that is stopped, skipped or whose synthesis fails while the rest
// of the part is still being made: the job ends as the action decides, and
// the cache holds the part's whole audio or nothing of it, never the part
// that had played.
TEST_F(PassTest, APartEndedWhileItIsMadeLeavesNoPartOfItsAudioStored) {
  struct Case {
    std::string name;
    std::string action;  // player action while the part plays; empty: none
    bool fails = false;  // the synthesis fails after the first block
    std::string status;
    bool cached;
  };
  const std::vector<Case> cases = {
      {"stopped", "stop", false, "interrupted", true},
      {"skipped", "skip", false, "skipped", false},
      {"synthesis fails", "", true, "failed", false},
  };
  const std::vector<std::int16_t> first(2205, 3000);
  const std::vector<std::int16_t> rest(4410, -3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    struct Gate {
      std::mutex mutex;
      std::condition_variable opened;
      bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    hooks.system_voice = speech::system::SystemVoice::in_blocks(
        [&, gate, fails = c.fails](const char*, std::int32_t, std::uint8_t* out, std::int32_t,
                                   const speech::system::Blocks& blocks) -> std::int32_t {
          if (!blocks(first, 22050)) return 0;
          {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
          }
          if (fails || !blocks(rest, 22050)) return 0;
          const auto bytes = static_cast<std::uint32_t>((first.size() + rest.size()) * 2);
          wav::write_mono16_header(out, 22050, bytes);
          std::memcpy(out + 44, first.data(), first.size() * 2);
          std::memcpy(out + 44 + first.size() * 2, rest.data(), rest.size() * 2);
          return static_cast<std::int32_t>(44 + bytes);
        });
    put(job_of("streamed-1", "speak", "你好。"));
    std::string status_while_made;
    std::thread user([&] {
      for (int i = 0; i < 1000 && stored("streamed-1").status != "playing"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      status_while_made = stored("streamed-1").status;
      if (!c.action.empty()) {
        auto acted = harness.run(core::playback::player_action(core, c.action));
        EXPECT_TRUE(acted) << acted.error().message;
      }
      {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
      }
      gate->opened.notify_all();
    });
    auto worked = pass();
    user.join();
    ASSERT_TRUE(worked) << worked.error().message;
    EXPECT_EQ(status_while_made, "playing");
    const Job after = stored("streamed-1");
    EXPECT_EQ(after.status, c.status);
    EXPECT_NE(after.status, "playing");
    EXPECT_NE(after.status, "completed");
    EXPECT_FALSE(core.runtime().lock_anyway()->playback.job_id.has_value());
    auto cached = harness.run(core.db().cached_audio("streamed-1", after.speech.parts.at(0).key));
    ASSERT_TRUE(cached) << cached.error().message;
    ASSERT_EQ(cached->has_value(), c.cached);
    if (c.cached) {
      const std::vector<std::uint8_t>& wav = **cached;
      ASSERT_EQ(wav.size(), 44 + (first.size() + rest.size()) * 2);
      EXPECT_EQ(std::memcmp(wav.data() + 44 + first.size() * 2, rest.data(), rest.size() * 2), 0);
    }
    hooks.system_voice.reset();
    (void)harness.run(core::playback::stop_current(core, "streamed-1"));
  }
}

// One row per use of the gates: what the pass does with one ready job.
TEST_F(PassTest, GatesDecideSpeechCaptionHoldOrBacklog) {
  struct Case {
    std::string name;
    std::function<void(Settings&, core::runtime::Runtime&, Job&, bool& accept)> setup;
    bool event = false;
    bool backlog = false;
    bool worked;
    std::string status;
    std::optional<std::string> wait_reason;
    std::optional<std::string> notice;  // the caption asked for
  };
  using Runtime = core::runtime::Runtime;
  const std::vector<Case> cases = {
      {"deliverable: spoken", [](Settings&, Runtime&, Job&, bool&) {}, false, false, true, "playing", std::nullopt,
       std::nullopt},
      {"muted, captions off: held", [](Settings&, Runtime& r, Job&, bool&) { r.muted = true; }, false, false, false,
       "queued", "已静音，消息继续积累", std::nullopt},
      {"muted, caption fallback taken",
       [](Settings& s, Runtime& r, Job&, bool&) {
         r.muted = true;
         s.caption_mode = "when_muted_or_unavailable";
       },
       false, false, true, "queued", std::nullopt, "当前静音或处于防打扰保护，已切换为纯字幕显示"},
      {"muted, caption fallback refused: held with the gate",
       [](Settings& s, Runtime& r, Job&, bool& accept) {
         r.muted = true;
         s.caption_mode = "when_muted_or_unavailable";
         accept = false;
       },
       false, false, false, "queued", "已静音，消息继续积累", "当前静音或处于防打扰保护，已切换为纯字幕显示"},
      {"caption-only mode", [](Settings& s, Runtime&, Job&, bool&) { s.caption_mode = "only"; }, false, false, true,
       "queued", std::nullopt, "纯字幕模式"},
      {"caption-only mode, caption refused",
       [](Settings& s, Runtime&, Job&, bool& accept) {
         s.caption_mode = "only";
         accept = false;
       },
       false, false, false, "queued", "桌面字幕暂不可用，等待重试", "纯字幕模式"},
      {"screen locked", [](Settings&, Runtime& r, Job&, bool&) { r.presence.locked = true; }, false, false, false,
       "queued", "电脑已锁屏或休眠", std::nullopt},
      {"backlog holds an event job", [](Settings&, Runtime& r, Job&, bool&) { r.manual_grant = "elsewhere"; }, true,
       true, false, "queued", std::nullopt, std::nullopt},
      {"backlog does not hold a speak job", [](Settings&, Runtime& r, Job&, bool&) { r.manual_grant = "elsewhere"; },
       false, true, true, "playing", std::nullopt, std::nullopt},
      {"event job without backlog: spoken", [](Settings&, Runtime&, Job&, bool&) {}, true, false, true, "playing",
       std::nullopt, std::nullopt},
      {"urgent event bypasses the backlog through its caption fallback",
       [](Settings& s, Runtime& r, Job& j, bool&) {
         r.manual_grant = "elsewhere";
         r.muted = true;
         s.caption_mode = "when_muted_or_unavailable";
         j.priority = "urgent";
       },
       true, true, true, "queued", std::nullopt, "当前静音或处于防打扰保护，已切换为纯字幕显示"},
      {"speak job in another language: held", [](Settings&, Runtime&, Job& j, bool&) { j.output_language = "en"; },
       false, false, false, "queued", std::string(kOtherLanguageHold), std::nullopt},
      {"event job in another language: summarised again",
       [](Settings&, Runtime&, Job& j, bool&) { j.output_language = "en"; }, true, false, false, "pending_summary",
       std::string(kSummaryRequeueReason), std::nullopt},
      {"blank text fails", [](Settings&, Runtime&, Job& j, bool&) { j.text = "  \n"; }, false, false, false, "failed",
       std::nullopt, std::nullopt},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    shown.clear();
    accept_caption = true;
    Job job = each.event ? event_job("j-" + each.name) : job_of("j-" + each.name, "speak", "你好。");
    {
      auto settings = core.settings().lock_anyway();
      auto state = core.runtime().lock_anyway();
      each.setup(*settings, *state, job, accept_caption);
    }
    put(job);
    if (each.backlog) {
      ASSERT_TRUE(harness.run(core.db().set_backlog_pending()));
    }
    auto worked = pass();
    ASSERT_TRUE(worked) << worked.error().message;
    EXPECT_EQ(*worked, each.worked);
    const Job after = stored(job.id);
    EXPECT_EQ(after.status, each.status);
    if (each.status != "failed") {
      EXPECT_EQ(after.wait_reason, each.wait_reason);
    }
    if (each.status == "failed") {
      EXPECT_EQ(after.error, std::optional<std::string>(std::string(kNothingToSay)));
    }
    if (each.notice) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].second, *each.notice);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(PassTest, BecomingUnreachableMarksTheBacklogOnce) {
  ASSERT_TRUE(pass());  // deliverable: the latch is set
  core.runtime().lock_anyway()->presence.locked = true;
  ASSERT_TRUE(pass());
  auto pending = core.db().call_blocking([](storage::db::Connection& c) { return storage::db::query_text(c, "SELECT value FROM meta WHERE key='backlog_pending'"); });
  ASSERT_TRUE(pending);
  EXPECT_EQ(*pending, std::optional<std::string>("true"));
  ASSERT_TRUE(core.db().call_blocking([](storage::db::Connection& c) { return storage::db::execute(c, "DELETE FROM meta WHERE key='backlog_pending'"); }));
  ASSERT_TRUE(pass());  // still unreachable: not marked again
  pending = core.db().call_blocking([](storage::db::Connection& c) { return storage::db::query_text(c, "SELECT value FROM meta WHERE key='backlog_pending'"); });
  ASSERT_TRUE(pending);
  EXPECT_FALSE(*pending);
}

TEST_F(PassTest, APendingCaptionEndsThePassUnworked) {
  put(job_of("waiting", "speak", "你好。"));
  harness.ui->set_caption_pending(true);
  auto worked = pass();
  ASSERT_TRUE(worked);
  EXPECT_FALSE(*worked);
  EXPECT_EQ(stored("waiting").status, "queued");
}

// With nothing held back, the return briefing closes the backlog period.
TEST_F(PassTest, AReachablePassClosesAnEmptyBacklog) {
  ASSERT_TRUE(harness.run(core.db().set_backlog_pending()));
  ASSERT_TRUE(pass());
  auto left = core.db().call_blocking([](storage::db::Connection& c) {
    return storage::db::query_bool(c, "SELECT EXISTS(SELECT 1 FROM meta WHERE key IN ('backlog_pending','backlog_episode'))");
  });
  ASSERT_TRUE(left) << left.error().message;
  EXPECT_EQ(*left, std::optional<bool>(false));
}

// A return briefing larger than a pass builds in its slice of time goes on
// in the passes after it, and the jobs that need not wait for it take their
// turn in between: the item to speak plays in the first pass, while the
// backlog is still being gathered; in the end it is gathered whole.
TEST_F(PassTest, ALargeReturnBriefingLeavesAnItemToSpeakItsTurn) {
  constexpr int kHeld = 1500;
  auto written = core.db().call_blocking([&](storage::db::Connection& c) {
    return storage::db::transaction(c, [&]() -> Result<void> {
      for (int i = 0; i < kHeld; ++i) {
        Job held = event_job("held-" + std::to_string(i));
        held.status = "pending_summary";
        held.text.clear();
        held.created_at = 1 + i;
        held.event_ids = {"held-e" + std::to_string(i)};
        if (auto put = storage::db::write_job(c, held); !put) return put;
      }
      return {};
    });
  });
  ASSERT_TRUE(written) << written.error().message;
  put(job_of("say", "speak", "你好。"));
  ASSERT_TRUE(harness.run(core.db().set_backlog_pending()));
  const auto members = [&] {
    auto counted = core.db().call_blocking([](storage::db::Connection& c) {
      return storage::db::query_text(c, "SELECT CAST(COUNT(*) AS TEXT) FROM briefing_members");
    });
    return counted && *counted ? std::stoi(**counted) : -1;
  };
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("say").status, "playing");
  EXPECT_LT(members(), kHeld);
  EXPECT_TRUE(core.runtime().lock_anyway()->return_briefing);
  (void)harness.run(core::playback::stop_current(core, "say"));
  for (int passes = 0; passes < 200 && core.runtime().lock_anyway()->return_briefing; ++passes) ASSERT_TRUE(pass());
  EXPECT_FALSE(core.runtime().lock_anyway()->return_briefing);
  EXPECT_EQ(members(), kHeld);
  auto left = core.db().call_blocking([](storage::db::Connection& c) {
    return storage::db::query_bool(c, "SELECT EXISTS(SELECT 1 FROM meta WHERE key LIKE 'backlog%')");
  });
  ASSERT_TRUE(left) << left.error().message;
  EXPECT_EQ(*left, std::optional<bool>(false));
}

// An item that comes while the return briefing is gathered (its intake
// wakes the delivery), during a pass's slice or between two passes, ends
// the slice after the window under way, so the walk speaks it in that pass
// after no more than one window; with nothing new the slice runs its
// windows.
TEST_F(PassTest, AnItemThatComesWhileTheReturnBriefingIsGatheredWaitsForOneWindowAtMost) {
  struct Case {
    const char* name;
    int comes_after;  // the window after which the item is submitted; -1 before the pass, 0 none
  };
  for (const Case& each : {Case{"after the first window", 1}, Case{"after the third", 3},
                           Case{"between two passes", -1}, Case{"no item", 0}}) {
    SCOPED_TRACE(each.name);
    reset_state();
    auto written = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::transaction(c, [&]() -> Result<void> {
        for (int i = 0; i < 1500; ++i) {
          Job held = event_job("held-" + std::to_string(each.comes_after) + "-" + std::to_string(i));
          held.status = "pending_summary";
          held.text.clear();
          held.created_at = 1 + i;
          held.event_ids = {held.id + "-e"};
          if (auto put = storage::db::write_job(c, held); !put) return put;
        }
        return {};
      });
    });
    ASSERT_TRUE(written) << written.error().message;
    ASSERT_TRUE(harness.run(core.db().set_backlog_pending()));
    int windows = 0;
    int windows_after = -1;  // windows run once the item was in
    std::string item;
    if (each.comes_after < 0) {
      // A first pass leaves the build to the next; the item comes before it.
      ASSERT_TRUE(pass());
      ASSERT_TRUE(core.runtime().lock_anyway()->return_briefing);
      auto made = harness.run(core.submit_speech("你好。"));
      ASSERT_TRUE(made) << made.error().message;
      item = made->job.id;
      windows_after = 0;
    }
    hooks.after_briefing_window = [&](core::Core& owner) -> boost::asio::awaitable<void> {
      ++windows;
      if (windows_after >= 0) ++windows_after;
      if (windows != each.comes_after) co_return;
      auto made = co_await owner.submit_speech("你好。");
      EXPECT_TRUE(made) << made.error().message;
      if (made) item = made->job.id;
      windows_after = 0;
    };
    ASSERT_TRUE(pass());
    hooks.after_briefing_window = nullptr;
    EXPECT_TRUE(core.runtime().lock_anyway()->return_briefing);  // still being gathered
    if (each.comes_after == 0) {
      EXPECT_GE(windows, 4);
      continue;
    }
    ASSERT_FALSE(item.empty());
    EXPECT_LE(windows_after, 1);
    EXPECT_EQ(stored(item).status, "playing");
    (void)harness.run(core::playback::stop_current(core, item));
  }
}

// The passes of the task share what they read, and skip a walk that
// settled; along a random walk of store changes and of the user's state
// (away, muted, paused: every ready job is held), a plain pass right after
// each shared one finds nothing left to do (it writes nothing), so the
// shared pass held every job with the reason a plain pass gives it.
TEST_F(PassTest, APassWithTheLastPassesAnswersDoesWhatAPlainPassDoes) {
  auto source = testing::make_source("hooks", "webhook");
  std::mt19937 random(64);
  PassReads reads;
  int replayed = 0;
  const auto stamp = [&] {
    auto read = harness.run(storage::db::store_stamp(core.db()));
    EXPECT_TRUE(read);
    return read ? *read : storage::db::StoreStamp{};
  };
  const auto exists = [&](const std::string& id) {
    auto found = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_bool(c, "SELECT EXISTS(SELECT 1 FROM jobs WHERE id=?1)", {id});
    });
    return found && found->value_or(false);
  };
  std::vector<std::string> made;  // the walk's jobs, written as the store writes them
  for (int step = 0; step < 120; ++step) {
    const std::string n = std::to_string(step);
    const std::string some = made.empty() ? std::string() : made[random() % made.size()];
    const bool there = !some.empty() && exists(some);
    switch (random() % 12) {
      case 0: {
        Job job = event_job("walk-e" + n);
        if (random() % 3 == 0) job.output_language = "en";
        put(job);
        made.push_back(job.id);
        break;
      }
      case 1: put(job_of("walk-s" + n, "speak", "说一句。")); made.push_back("walk-s" + n); break;
      case 2: case 3: {
        if (!there) break;
        Job job = stored(some);
        if (random() % 2) job.wait_reason = "other"; else job.handled = true;
        put(job);
        break;
      }
      case 4: {
        if (!there) break;
        Job job = stored(some);
        job.deleted = true;
        put(job);
        break;
      }
      case 5: {
        source.enabled = !source.enabled;
        ASSERT_TRUE(harness.run(core.db().save_source(source, std::nullopt)));
        break;
      }
      case 8: {
        source.summary_enabled = !source.summary_enabled;
        ASSERT_TRUE(harness.run(core.db().save_source(source, std::nullopt)));
        break;
      }
      case 6: case 7: {
        auto state = core.runtime().lock_anyway();
        const int held = static_cast<int>(random() % 3);
        state->presence.state = held == 0 ? "away" : "present";
        state->presence.reason = "away " + std::to_string(random() % 2);
        state->muted = held == 1;
        state->paused = held == 2;
        break;
      }
      default: break;  // the store and the user as they were
    }
    {
      auto state = core.runtime().lock_anyway();
      if (state->presence.state == "present" && !state->muted && !state->paused) state->paused = true;
    }
    auto shared = harness.run(run(harness.shared(), hooks, reads));
    ASSERT_TRUE(shared) << shared.error().message;
    const storage::db::StoreStamp after = stamp();
    ASSERT_TRUE(pass());
    EXPECT_EQ(stamp().changes, after.changes) << "step " << step;
    replayed += reads.reused() > 0;
  }
  EXPECT_GT(replayed, 10);
  EXPECT_GT(reads.skipped(), 0u);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
