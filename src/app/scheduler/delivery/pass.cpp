#include "app/scheduler/delivery/pass.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/core/gates.h"
#include "app/core/log_sync.h"
#include "app/scheduler/delivery/active.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/rules.h"
#include "app/scheduler/delivery/storage_steps.h"
#include "app/scheduler/delivery/subtitle.h"
#include "app/scheduler/job_writes.h"
#include "app/scheduler/pass_reads.h"
#include "base/text/unicode.h"
#include "domain/model/clock.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/notification_policy.h"
#include "storage/db/notification_startup.h"
#include "storage/db/policy_apply.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace db = storage::db;
namespace gates = core::gates;
using domain::model::jobs::Job;
using domain::model::jobs::Source;
using domain::model::settings::Settings;

std::int64_t wall_now() { return std::max<std::int64_t>(domain::model::now_ms(), 0); }

// How long a pass builds a return briefing before it walks on, and the
// windows it builds in any case (a small backlog's whole build) unless the
// delivery is woken meanwhile.
constexpr auto kBriefingSlice = std::chrono::milliseconds(150);
constexpr int kBriefingWindows = 4;


template <class F>
boost::asio::awaitable<Result<void>> in_transaction(core::Core& core, F body,
                                                    db::CommitWait wait = db::CommitWait::disk) {
  auto work = [body = std::move(body), wait](db::Connection& connection) mutable {
    return db::transaction(connection, wait, [&] { return body(connection); });
  };
  co_return co_await core.db().call(std::move(work));
}

bool output_muted_in(const json::Value& snapshot) {
  const json::Value* muted = snapshot.is_object() ? snapshot.find("output_muted") : nullptr;
  return muted != nullptr && muted->as_bool() == std::optional<bool>(true);
}

// Speech or caption may start now (the job-independent part of the gates).
bool deliverable_now(const Settings& settings, const core::runtime::Runtime& state) {
  if (!gates::hold_reason(settings, state, false)) return true;
  if (settings.caption_mode == "only" && gates::subtitle_fallback_notice(settings, state, false)) return true;
  return state.grant_pending && !state.muted && !state.presence.locked && !state.presence.output_muted &&
         settings.speech.volume > 0 && !state.paused;
}

void end_stale_refresh(core::runtime::Runtime& state, std::int64_t now) {
  auto& refresh = state.refresh;
  if (!refresh.running || !refresh.started_at) return;
  if (std::chrono::steady_clock::now() - *refresh.started_at < std::chrono::seconds(60)) return;
  for (const std::string& key : refresh.pending) refresh.results[key] = std::string(kRefreshTimedOut);
  refresh.pending.clear();
  refresh.completed_at = now;
  refresh.running = false;
}

// Ready for speech in the settings' language (else held or summarised again).
bool language_ready(const Job& job, const Source& source, const Settings& settings) {
  if ((job.kind == "speak" || job.kind == "caption_test" || job.kind == "reminder") && job.output_language.empty()) {
    return true;
  }
  if (job.output_language != settings.output_language) return false;
  if (job.summary_mode == "original" || job.summary_mode == "fallback") return false;
  return !(job.kind == "event" && source.kind == "mail" && job.mail_presentations.empty());
}


struct Pass {
  std::shared_ptr<core::Core> shared;
  core::Core& core;
  const PassHooks& hooks;
  PassReads& reads;
  Settings settings;
  // The native snapshot, taken once at the start of the pass.
  json::Value snapshot;
  bool changed = false;

  boost::asio::awaitable<Result<bool>> show(Job job, std::string notice) {
    if (hooks.show_caption) co_return co_await hooks.show_caption(core, std::move(job), std::move(notice));
    co_return co_await subtitle::show(core, settings, std::move(job), std::move(notice));
  }

  // A caption in place of speech; not delivered, the job waits with `hold`.
  boost::asio::awaitable<Result<bool>> caption_or_hold(Job job, std::string notice, std::string hold) {
    std::string id = job.id;
    auto shown = co_await show(std::move(job), std::move(notice));
    if (!shown) co_return std::unexpected(std::move(shown.error()));
    if (*shown) co_return true;
    co_await set_wait_reason(core, std::move(id), std::move(hold));
    co_return false;
  }

  // The job waits with `reason`; a pass over an unchanged store that set
  // the same reason last time writes nothing and is not asked again.
  boost::asio::awaitable<void> hold(std::string id, std::string reason) {
    std::string kept = pass_key("wait", id, reason);
    auto step = set_wait_reason(core, std::move(id), std::move(reason));
    co_await reads.run(std::move(kept), std::move(step));
  }

  boost::asio::awaitable<Result<std::optional<bool>>> examine(const Job& job, bool backlog, bool timeline) {
    using Next = std::optional<bool>;
    const std::int64_t now = domain::model::now_ms();
    // Only a replay may have lost what it plays; any other job may be played.
    if (job.replay_of) {
      const auto load = [this, &job] { return core.db().load_playback_job(job); };
      auto playable = co_await reads.get(pass_key("playable", job.id), load);
      if (!playable) co_return std::unexpected(std::move(playable.error()));
      if (!*playable) {
        reads.writing();
        auto cancel = [id = job.id](db::Connection& c) { return cancel_replay_in(c, id, wall_now()); };
        auto cancelled = co_await in_transaction(core, std::move(cancel));
        if (!cancelled) co_return std::unexpected(std::move(cancelled.error()));
        co_return Next{};
      }
    }
    if (job.status != "queued" || job.handled) co_return Next{};
    if (job.ready_at > now) {
      reads.turns_at(job.ready_at);
      co_return Next{};
    }
    reads.holds_from(job.ready_at);
    if (job.kind == "briefing") {
      reads.writing();  // a stale briefing is dissolved
      auto valid = co_await core.db().validate_briefing(job.id);
      if (!valid) co_return std::unexpected(std::move(valid.error()));
      if (!*valid) co_return Next{};
    }
    if (job.expires_at && now >= *job.expires_at) {
      reads.writing();
      if (auto expired = co_await expire_edit(core, job.id); !expired) co_return std::unexpected(std::move(expired.error()));
      co_return Next{};
    }
    if (job.expires_at) reads.turns_at(*job.expires_at);
    auto stored = core.db().source(job.source_id);
    auto found = co_await reads.get(pass_key("source", job.source_id), std::move(stored));
    if (!found) co_return std::unexpected(std::move(found.error()));
    if (!*found || !(*found)->enabled) co_return Next{};
    const Source source = std::move(**found);
    if (job.kind == "event" && (backlog || (timeline && job.priority != "urgent"))) {
      bool bypass = false;
      {
        auto state = core.runtime().lock_anyway();
        bypass = gates::job_bypasses_backlog(settings, *state, job, source, true);
      }
      reads.rechecks().keep(job, source, bypass);
      if (!bypass) co_return Next{};
    }
    if (!source_allows_speech(source, job.kind)) {
      co_await hold(job.id, std::string(kNoSummaryHold));
      co_return Next{};
    }
    // A job between the parts of its speech goes on in its own language.
    std::optional<Settings> own;
    if (between_parts(job)) own = settings_in_its_language(settings, job);
    const Settings& spoken = own ? *own : settings;
    if (!language_ready(job, source, spoken)) {
      if (job.kind == "mail_notice" || job.kind == "mail_review" || job.kind == "speak") {
        co_await hold(job.id, std::string(kOtherLanguageHold));
      } else {
        reads.writing();
        auto requeue = [id = job.id, language = settings.output_language](db::Connection& c) {
          return requeue_summary_in(c, id, language, wall_now());
        };
        auto requeued = co_await in_transaction(core, std::move(requeue));
        if (!requeued) co_return std::unexpected(std::move(requeued.error()));
      }
      co_return Next{};
    }
    // From here on the job's way rests on the speech account, the settings
    // and the runtime state.
    reads.unsettled();
    const std::string fingerprint = co_await core.speech_account_fingerprint();
    const auto policy = [this, &job] { return db::notification_policy::job_allowed(core.db(), job); };
    auto allowed = co_await reads.get(pass_key("allowed", job.id), policy);
    if (!allowed) co_return std::unexpected(std::move(allowed.error()));
    if (!*allowed) {
      // The source's current policy rewrites the job where it can (a
      // sender-only source: its sender announcement); otherwise it waits.
      reads.writing();
      auto applied = co_await db::notification_policy::apply_to_job(core.db(), job.id, settings.output_language);
      if (!applied) co_return std::unexpected(std::move(applied.error()));
      if (*applied) {
        core.changed();
      } else {
        co_await hold(job.id, std::string(kSenderOnlyHold));
      }
      co_return Next{};
    }
    if (settings.caption_mode == "only" || job.caption_only) {
      std::optional<std::string> block;
      {
        auto state = core.runtime().lock_anyway();
        block = gates::caption_block_reason(settings, *state, job);
      }
      if (block) {
        co_await hold(job.id, *block);
        co_return Next{};
      }
      reads.writing();
      auto shown = co_await caption_or_hold(job, std::string(kCaptionOnlyNotice), std::string(kCaptionUnavailable));
      if (!shown) co_return std::unexpected(std::move(shown.error()));
      if (*shown) co_return Next{true};
      co_return Next{};
    }
    std::optional<std::string> gate;
    std::optional<std::string> notice;
    std::optional<std::string> quota_message;
    std::uint64_t revision = 0;
    {
      auto state = core.runtime().lock_anyway();
      revision = state->revision;
      const bool quota_blocked = state->tts_billing_blocked && state->tts_billing_blocked->first == fingerprint;
      gate = gates::gate_for_source(spoken, *state, job, source);
      if (gate) {
        notice = gates::subtitle_fallback_notice(spoken, *state, quota_blocked);
      } else if (quota_blocked) {
        quota_message = state->tts_billing_blocked->second;
        if (gates::subtitle_fallback_notice(spoken, *state, true)) notice = quota_message;
      }
    }
    if (gate || quota_message) {
      const std::string hold = gate ? *gate : *quota_message;
      if (!notice) {
        co_await this->hold(job.id, hold);
        co_return Next{};
      }
      reads.writing();
      auto shown = co_await caption_or_hold(job, *notice, hold);
      if (!shown) co_return std::unexpected(std::move(shown.error()));
      if (*shown) co_return Next{true};
      co_return Next{};
    }
    if (text::trim(job.text).empty()) {
      reads.writing();
      co_await fail_job(core, job.id, std::string(kNothingToSay));
      co_return Next{};
    }
    const ShowCaption caption = [this](core::Core&, Job shown, std::string text) { return show(std::move(shown), std::move(text)); };
    reads.writing();
    auto started = co_await start_part(shared, spoken, source, fingerprint, Job(job), revision, snapshot,
                                       caption, hooks.before_start, hooks.system_voice);
    if (!started) co_return std::unexpected(std::move(started.error()));
    if (*started == PartOutcome::worked) co_return Next{true};
    co_return Next{};
  }

  boost::asio::awaitable<Result<bool>> run() {
    // What woke the delivery since here (a new item, a part that ended, a
    // user's action) is seen by this pass's walk, once its slice of the
    // return briefing ends; the slice ends after the window under way.
    std::uint64_t woken = core.delivery_wake().version();
    const std::int64_t now = wall_now();
    auto made = co_await core.db().emit_due_reminders(now);
    if (!made) co_return std::unexpected(std::move(made.error()));
    if (*made > 0) {
      core.changed();
      changed = true;
    }
    const std::optional<std::int64_t> muted_until = core.settings().lock_anyway()->muted_until;
    if (muted_until && now >= *muted_until) {
      json::Value patch = json::Value::object();
      patch["muted_until"] = json::Value();
      (void)co_await core.update_settings(std::move(patch));
      changed = true;
    }
    settings = *core.settings().lock_anyway();
    snapshot = core.native().snapshot();
    const bool output_muted = output_muted_in(snapshot);

    bool deliverable = false;
    bool became_unreachable = false;
    bool refresh_running = false;
    bool manual = false;
    bool play_now = false;
    {
      auto state = core.runtime().lock_anyway();
      state->presence.output_muted = output_muted;
      end_stale_refresh(*state, now);
      deliverable = deliverable_now(settings, *state);
      if (deliverable) {
        state->deliverable = true;
      } else if (state->deliverable) {
        state->deliverable = false;
        became_unreachable = true;
      }
      refresh_running = state->refresh.running;
      manual = state->manual_grant.has_value();
      play_now = state->grant_pending;
    }
    if (became_unreachable) {
      if (auto marked = co_await core.db().set_backlog_pending(); !marked) co_return std::unexpected(std::move(marked.error()));
    }
    // The return briefing under way, if any: a pass builds it for a slice
    // of time and walks on, the next pass goes on with it. A pass that may
    // not build drops it, and the next return reads the backlog anew.
    std::shared_ptr<db::briefings::ReturnBriefingBuild> build;
    {
      auto state = core.runtime().lock_anyway();
      build = std::move(state->return_briefing);
      // Carried on from the last pass, the wakes since that pass's own are
      // news its walk did not see (an item that came as this pass began).
      if (build) woken = state->return_briefing_wake;
    }
    if (deliverable && !refresh_running && !manual) {
      auto pending = co_await core.db().call([](db::Connection& c) { return db::briefings::backlog_pending(c); });
      if (!pending) co_return std::unexpected(std::move(pending.error()));
      if (*pending) {
        // Each window in its own transaction, so that a large backlog never
        // holds the database. Their commits do not wait for the disk (a
        // build cut short goes on from what was committed); the log is
        // synced once after them, beside the database thread, so that no
        // window holds it while the disk takes what other writers left.
        if (!build) build = std::make_shared<db::briefings::ReturnBriefingBuild>();
        const auto slice_end = std::chrono::steady_clock::now() + kBriefingSlice;
        for (int windows = 0;
             !build->ended() && (windows < kBriefingWindows || std::chrono::steady_clock::now() < slice_end);
             ++windows) {
          auto window = [build](db::Connection& c) -> Result<void> {
            auto made = build->step(c);
            if (!made) return fail(std::move(made.error()));
            return {};
          };
          auto built = co_await in_transaction(core, std::move(window), db::CommitWait::none);
          if (!built) co_return std::unexpected(std::move(built.error()));
          if (hooks.after_briefing_window) co_await hooks.after_briefing_window(core);
          // A wake ends the slice after the window under way: the walk
          // takes its turn, and the next pass goes on gathering.
          if (core.delivery_wake().version() != woken) break;
        }
        auto synced = co_await core::sync_log(core);
        if (!synced) co_return std::unexpected(std::move(synced.error()));
        if (!build->ended()) {
          {
            auto state = core.runtime().lock_anyway();
            state->return_briefing = build;
            state->return_briefing_wake = core.delivery_wake().version() + 1;
          }
          core.wake_delivery();
          changed = true;
        }
      }
    }
    if (deliverable && play_now && !refresh_running) {
      auto jobs = co_await core.db().pending_summary_jobs();
      if (!jobs) co_return std::unexpected(std::move(jobs.error()));
      std::set<std::string> granted;
      for (const Job& job : *jobs) {
        if (job.kind == "reminder" && job.ready_at > now) continue;
        granted.insert(job.id);
      }
      auto state = core.runtime().lock_anyway();
      state->granted_jobs = std::move(granted);
      state->grant_pending = false;
    }

    std::optional<std::string> playing;
    std::uint64_t revision = 0;
    {
      auto state = core.runtime().lock_anyway();
      playing = state->playback.job_id;
      revision = state->revision;
    }
    if (playing) {
      auto watched = co_await active::watch(core, settings, *playing, revision, snapshot);
      if (!watched) co_return std::unexpected(std::move(watched.error()));
      co_return true;
    }
    if (core.native().caption_pending()) co_return false;

    // The steps above may write; the walk below reads through `reads`, and
    // is not walked again over a store and a language it settled on.
    co_await reads.begin(core.db());
    const bool rechecked = reads.rechecks().hold(core, gates::job_bypasses_backlog);
    if (reads.settled(settings.output_language, wall_now(), rechecked)) {
      co_await reads.end(core.db());
      co_return changed;
    }
    // A job waiting for its summary goes no further than the replay check
    // below, so only the queued jobs and the replays are read.
    auto listed = shared_answer(core.db().delivery_candidates());
    auto candidates = co_await reads.get(pass_key("candidates"), std::move(listed));
    if (!candidates) co_return std::unexpected(std::move(candidates.error()));
    reads.rechecks().start(*candidates);
    // The walk's order over the (shared, unchanged) list.
    std::vector<const Job*> jobs;
    jobs.reserve((*candidates)->size());
    for (const Job& job : **candidates) jobs.push_back(&job);
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job* a, const Job* b) {
      const bool urgent_a = a->priority == "urgent";
      const bool urgent_b = b->priority == "urgent";
      if (urgent_a != urgent_b) return urgent_a;
      return a->created_at < b->created_at;
    });
    const std::optional<std::string> grant = core.runtime().lock_anyway()->manual_grant;
    if (grant) {
      auto found = std::find_if(jobs.begin(), jobs.end(), [&](const Job* job) { return job->id == *grant; });
      if (found != jobs.end()) std::rotate(jobs.begin(), found, found + 1);
    }
    auto pending = core.db().call([](db::Connection& c) { return db::briefings::backlog_pending(c); });
    auto backlog = co_await reads.get(pass_key("backlog"), std::move(pending));
    if (!backlog) co_return std::unexpected(std::move(backlog.error()));
    auto waiting = core.db().timeline_pending();
    auto timeline = co_await reads.get(pass_key("timeline"), std::move(waiting));
    if (!timeline) co_return std::unexpected(std::move(timeline.error()));
    for (const Job* job : jobs) {
      auto outcome = co_await examine(*job, *backlog, *timeline);
      if (!outcome) co_return std::unexpected(std::move(outcome.error()));
      if (*outcome) co_return **outcome;
    }
    co_await reads.end(core.db());
    co_return changed;
  }
};

}  // namespace

boost::asio::awaitable<Result<bool>> run(std::shared_ptr<core::Core> core, const PassHooks& hooks) {
  PassReads reads;
  co_return co_await run(std::move(core), hooks, reads);
}

boost::asio::awaitable<Result<bool>> run(std::shared_ptr<core::Core> core, const PassHooks& hooks, PassReads& reads) {
  Pass pass{.shared = core, .core = *core, .hooks = hooks, .reads = reads, .settings = {}};
  co_return co_await pass.run();
}

}  // namespace tovu::app::scheduler::delivery
