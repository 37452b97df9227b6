// From an item handed to Core::ingest (kind "speak", source "local-ui") on
// a started core with its delivery worker to the first audio sample given
// to the null output, with the system voice: the item-to-first-audio goal
// is 300 ms. Counters split the time: `ingest_ms` (the intake's storage
// call), `first_sample_ms` (the whole way, mean) and `median_ms` (its
// median), `commits_to_audio` (committed SQLite transactions, each a sync
// of the write-ahead log) and `snapshots_to_audio` (native snapshots taken)
// from the intake of the second item to its first sample. With `backlog`
// jobs waiting in the return backlog (event jobs of a webhook source
// waiting for their summary), the delivery worker gathers them into the
// return briefing's timeline while the items come: an item waits for the
// window of the gathering under way, not for the pass's whole slice
// (`max_ms`, the longest item; `gathering_at_end` 1 when the gathering
// still went on at the last item). `system_voice` alone is the synthesis
// of the same sentence.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "app/core/player_output.h"
#include "app/core/workers.h"
#include "app/host/core_options.h"
#include "app/core/playback/player.h"
#include "app/host/native_ui.h"
#include "storage/db/connection.h"
#include "base/runtime/runtime.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/job.h"
#include "platform/speech/audio_player.h"
#include "platform/speech/null_backend.h"
#include "storage/db/job_actions.h"
#include "storage/db/job_rows.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "TovuNative/speech.h"

namespace {

namespace app = tovu::app;
using Clock = std::chrono::steady_clock;

const std::string kSentence = "您好先生，您有一封来自项目组的新邮件，明天上午的评审会议改到下午三点。";

struct FirstSample {
  std::mutex mutex;
  std::condition_variable arrived;
  bool seen = false;
  Clock::time_point at;
  void mark() {
    std::lock_guard lock(mutex);
    seen = true;
    at = Clock::now();
    arrived.notify_all();
  }
  Clock::time_point await_and_reset() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return seen; });
    seen = false;
    return at;
  }
};

// The headless layer, counting the snapshots asked of it.
class CountingUi final : public app::host::NativeUi {
 public:
  tovu::json::Value snapshot() override {
    ++snapshots;
    return inner_.snapshot();
  }
  bool show_caption(const app::host::Caption& caption) override { return inner_.show_caption(caption); }
  void hide_caption() override { inner_.hide_caption(); }
  void finish_caption(const std::string& job_id) override { inner_.finish_caption(job_id); }
  bool caption_pending() override { return inner_.caption_pending(); }
  std::atomic<long> snapshots{0};

 private:
  app::host::HeadlessUi inner_;
};

std::atomic<long> commits{0};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void ingest_to_first_sample(benchmark::State& state) {
  char pattern[] = "/tmp/tovu-bench-delivery-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  (void)tovu::storage::paths::set_service_data_dir(dir);
  auto env = tovu::storage::env_file::EnvStore::open(dir, {}, {});
  (void)tovu::storage::env_file::set_global(*env);
  (void)tovu::storage::private_files::directory(dir / "logs");
  auto runtime = std::move(*tovu::runtime::Runtime::create());

  auto backend = std::make_shared<tovu::platform::speech::NullBackend>();
  FirstSample first;
  backend->on_first_samples([&] { first.mark(); });
  auto player = tovu::platform::speech::AudioPlayer::create(backend);
  app::host::CoreOptions options;
  options.data_dir = dir;
  options.resources_dir = dir;
  options.log_dir = dir / "logs";
  options.audio = std::make_shared<app::core::PlayerOutput>(std::move(*player));
  auto ui = std::make_shared<CountingUi>();
  options.native = ui;
  auto started = tovu::runtime::block_on(*runtime, app::core::Core::start(std::move(options)));
  if (!started) {
    state.SkipWithError(started.error().message.c_str());
    return;
  }
  auto core = *started;
  (void)core->db().call_blocking([](tovu::storage::db::Connection& c) -> tovu::Result<void> {
    ::sqlite3_commit_hook(c.raw(), [](void*) { ++commits; return 0; }, nullptr);
    return {};
  });
  auto workers = app::core::spawn_workers(core);
  {
    // What the presence worker and the settings would give on a desktop.
    auto settings = core->settings().lock_anyway();
    settings->presence_enabled = true;
    settings->quiet_schedule_enabled = false;
    settings->caption_mode = "off";
    settings->speech.provider = "system";
    auto runtime_state = core->runtime().lock_anyway();
    runtime_state->presence.state = "present";
  }
  auto source = tovu::runtime::block_on(*runtime, core->db().source("local-ui"));
  if (!source || !*source) {
    state.SkipWithError("no local source");
    return;
  }
  if (const int backlog = static_cast<int>(state.range(0)); backlog > 0) {
    auto held = core->db().call_blocking([backlog](tovu::storage::db::Connection& c) {
      return tovu::storage::db::transaction(c, [&]() -> tovu::Result<void> {
        if (auto flood = tovu::storage::db::execute(
                c,
                "INSERT OR REPLACE INTO sources(id,token_hash,data) VALUES('flood',NULL,'{\"revision\":1,\"id\":"
                "\"flood\",\"name\":\"Flood\",\"kind\":\"webhook\",\"enabled\":true,\"sensitivity\":"
                "\"normal\",\"summary_enabled\":true,\"token_hint\":null,\"config\":{},\"created_at\":1}')");
            !flood) {
          return flood;
        }
        for (int i = 0; i < backlog; ++i) {
          tovu::domain::model::jobs::Job job;
          job.id = "held-" + std::to_string(i);
          job.source_id = "flood";
          job.source_name = "Flood";
          job.kind = "event";
          job.status = "pending_summary";
          job.priority = job.sensitivity = "normal";
          job.title = "Held " + std::to_string(i);
          job.original_text = "A held item, number " + std::to_string(i) + ".";
          job.event_ids = {job.id + "-e"};
          job.created_at = job.updated_at = job.ready_at = 1 + i;
          if (auto put = tovu::storage::db::write_job(c, job); !put) return put;
        }
        return {};
      });
    });
    if (!held || !tovu::runtime::block_on(*runtime, core->db().set_backlog_pending())) {
      state.SkipWithError("backlog");
      return;
    }
  }
  double ingest_total = 0;
  double first_total = 0;
  std::vector<double> firsts;
  int round = 0;
  long first_snapshots = 0;
  long first_commits = 0;
  for (auto _ : state) {
    const long commits_from = commits.load();
    const long snapshots_from = ui->snapshots.load();
    tovu::domain::model::jobs::Incoming item;
    item.text = kSentence;
    const Clock::time_point begin = Clock::now();
    auto stored = tovu::runtime::block_on(
        *runtime, core->ingest(**source, item, "speak", std::string("bench-") + std::to_string(round++)));
    const Clock::time_point ingested = Clock::now();
    if (!stored) {
      state.SkipWithError(stored.error().message.c_str());
      break;
    }
    const Clock::time_point heard = first.await_and_reset();
    state.SetIterationTime(std::chrono::duration<double>(heard - begin).count());
    ingest_total += ms(ingested - begin);
    first_total += ms(heard - begin);
    firsts.push_back(ms(heard - begin));
    // The next item must not wait behind this one's five seconds of speech.
    const std::string id = stored->job.id;
    if (round == 2) {  // the first had the welcome greeting
      first_snapshots = ui->snapshots.load() - snapshots_from;
      first_commits = commits.load() - commits_from;
    }
    (void)tovu::runtime::block_on(*runtime, core->db().update_job(id, tovu::storage::db::job_actions::mark_status("skipped")));
    (void)tovu::runtime::block_on(*runtime, app::core::playback::stop_current(*core, id));
  }
  state.counters["gathering_at_end"] = core->runtime().lock_anyway()->return_briefing ? 1 : 0;
  if (round > 0) {
    state.counters["ingest_ms"] = ingest_total / round;
    state.counters["first_sample_ms"] = first_total / round;
    state.counters["commits_to_audio"] = static_cast<double>(first_commits);
    state.counters["snapshots_to_audio"] = static_cast<double>(first_snapshots);
    std::sort(firsts.begin(), firsts.end());
    if (!firsts.empty()) state.counters["median_ms"] = firsts[firsts.size() / 2];
    if (!firsts.empty()) state.counters["max_ms"] = firsts.back();
  }
  tovu::runtime::block_on(*runtime, core->stop());
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void system_voice(benchmark::State& state) {
  std::vector<std::uint8_t> out(20 * 1024 * 1024);
  for (auto _ : state) {
    const std::int32_t written =
        tovu_system_speech(kSentence.c_str(), 0, out.data(), static_cast<std::int32_t>(out.size()));
    benchmark::DoNotOptimize(written);
  }
}

BENCHMARK(ingest_to_first_sample)
    ->ArgName("backlog")
    ->Arg(0)
    ->Arg(50'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(system_voice)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
