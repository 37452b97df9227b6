#include "app/scheduler/mail/worker.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <set>
#include <utility>

#include "app/core/core.h"
#include "app/diagnostics.h"
#include "app/live_mail/decision.h"
#include "app/scheduler/intake_refusal.h"
#include "base/digest.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "base/sync/guarded.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/mail_cursor.h"
#include "domain/record/record.h"
#include "storage/config/mail_fingerprint.h"
#include "storage/db/database.h"

namespace tovu::app::scheduler::mail_worker {

namespace {

using domain::model::jobs::Incoming;
using domain::model::jobs::MailConfig;
using domain::model::jobs::Source;
using integrations::mail::IdleOutcome;
using integrations::mail::MailCursor;
using integrations::mail::MailMessage;
using integrations::mail::PollOutcome;

constexpr std::uint32_t kConnectionBackoffStart = 5;
constexpr std::uint32_t kConnectionBackoffLimit = 300;
constexpr std::uint32_t kWaitBackoffStart = 5;
constexpr std::uint32_t kWaitBackoffLimit = 60;
constexpr std::uint32_t kSaveRetrySeconds = 10;
// Blocking IMAP work that starts only after the stop began (it waited for
// a thread of the pool) opens no connection.
constexpr std::string_view kStopping = "后台正在停止";

Ops with_defaults(Ops ops) {
  if (!ops.poll) {
    ops.poll = [](const MailConfig& config, std::optional<MailCursor> cursor) {
      return integrations::mail::run_poll(config, std::move(cursor));
    };
  }
  if (!ops.idle_wait) {
    ops.idle_wait = [](const MailConfig& config, integrations::mail::RefreshRegistry& registry,
                       const integrations::mail::RefreshGeneration& generation, std::uint64_t snapshot,
                       std::uint32_t seconds, std::optional<MailCursor> cursor) {
      return integrations::mail::run_idle_wait(config, registry, generation, snapshot, seconds, std::move(cursor));
    };
  }
  return ops;
}

// Blocking IMAP work on the runtime's pool; a throw becomes the worker
// failure text, while the service's cancellation still ends the worker.
template <class T, class Work>
boost::asio::awaitable<Result<T>> blocking(core::Core& core, Work work) {
  using integrations::mail::protocol::TaskFailure;
  try {
    Result<T> result = co_await core.runtime_handle().spawn_blocking(std::move(work));
    co_return result;
  } catch (const boost::system::system_error& error) {
    if (error.code() == boost::asio::error::operation_aborted) throw;
  } catch (...) {
  }
  co_return fail(integrations::mail::protocol::worker_error(kWorkerLabel, TaskFailure::panicked));
}

void set_status(core::Core& core, const std::string& source_id, std::string text) {
  core.runtime().lock_anyway()->mail[source_id] = std::move(text);
}

void warn(std::string_view marker, const std::string& source_id, std::string_view error,
          std::string_view folder = {}) {
  std::string line(marker);
  line.append(" source=").append(source_id);
  if (!folder.empty()) line.append(" folder=").append(folder);
  line.append(" category=").append(diagnostics::category(error));
  log::warn(line);
}

bool revision_moved(const core::Core& core, std::uint64_t revision) { return core.check_generation() != revision; }

// Waits `units` of the mail second, or until the source workers are woken;
// no wait at all when the revision has moved on.
boost::asio::awaitable<void> pause(core::Core& core, std::uint64_t revision, std::uint32_t units,
                                   const Timing& timing) {
  const std::uint64_t seen = core.credentials_revoked().version();
  if (revision_moved(core, revision)) co_return;
  auto wake = core.credentials_revoked().wait_changed(seen);
  (void)co_await runtime::with_timeout(std::move(wake), timing.mail_second * units);
}

Incoming item_of(const std::string& source_id, const std::string& fingerprint, std::uint32_t uid_validity,
                 const std::string& key, const MailMessage& message, const live_mail::Outcome& outcome) {
  Incoming item;
  item.title = message.subject;
  item.body = "发件人：" + message.from + "\n" + message.body;
  item.conversation_id = source_id + ":" + fingerprint + ":" + std::to_string(message.uid);
  item.event_id = fingerprint + ":" + std::to_string(uid_validity) + ":" + std::to_string(message.uid);
  item.mail_identity = key;
  item.mail_date = message.date;
  if (outcome.kind == live_mail::Outcome::Kind::notice) {
    item.notice_text = outcome.text;
    item.output_language = outcome.language;
  }
  return item;
}

// What one cycle gathered over its folders.
struct CycleState {
  std::size_t polled = 0;
  std::vector<std::string> failures;
  std::optional<std::string> notice;
  bool baseline = false;
  bool more = false;
  bool save_failed = false;
  std::vector<std::string> set_aside_notes;  // each once
  std::optional<MailCursor> primary_cursor;  // stored this cycle
};

void add_note(std::vector<std::string>& notes, std::string_view note) {
  if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.emplace_back(note);
}

std::string_view set_aside_note(integrations::mail::body::SetAside category) {
  using integrations::mail::body::SetAside;
  switch (category) {
    case SetAside::header_limit:
      return kHeaderLimitNote;
    case SetAside::text_limit:
      return kTextLimitNote;
    case SetAside::parse:
      return kUnparsedNote;
  }
  return kUnparsedNote;
}

// The message steps of one folder; false stops the folder (and the cycle's
// polling).
boost::asio::awaitable<bool> take_messages(core::Core& core, WorkerState& state, const Source& source,
                                           const MailConfig& folder, const std::string& fingerprint,
                                           const PollOutcome& outcome, CycleState& cycle, const Timing& timing) {
  const std::string account = domain::mail_review::account(folder);
  const std::uint32_t uid_validity = outcome.cursor.uid_validity;
  for (const MailMessage& message : outcome.messages) {
    auto recorded = co_await core.db().record_messages(account, folder.mailbox, uid_validity, message);
    if (!recorded) {
      warn("MAIL_CACHE_FAILED", source.id, recorded.error().message);
      cycle.save_failed = true;
      co_return false;
    }
    const std::string key = domain::mail_review::identity(account, folder.mailbox, uid_validity, message.uid);
    const live_mail::Outcome decided = co_await live_mail::decide(core, source, folder, key, message, timing);
    if (decided.kind == live_mail::Outcome::Kind::failed) {
      warn("MAIL_CLASSIFY_FAILED", source.id, decided.text);
      cycle.save_failed = true;
      co_return false;
    }
    if (decided.kind == live_mail::Outcome::Kind::suppressed) continue;
    Incoming item = item_of(source.id, fingerprint, uid_validity, key, message, decided);
    auto taken = co_await core.ingest(source, std::move(item), "event", std::nullopt);
    if (taken) {
      state.refusals.erase(key);
      continue;
    }
    const std::string& error = taken.error().message;
    warn("MAIL_INGEST_FAILED", source.id, error);
    if (scheduler::refuses_item(error) && ++state.refusals[key] >= scheduler::kRefusalsBeforeSetAside) {
      log::warn("MAIL_INGEST_SET_ASIDE source=" + source.id + " key=" + key);
      state.refusals.erase(key);
      add_note(cycle.set_aside_notes, kSetAsideNote);
      continue;
    }
    cycle.save_failed = true;
    co_return false;
  }
  co_return true;
}

}  // namespace

std::optional<std::string> merge_folder_poll_outcome(bool any_succeeded, const std::vector<std::string>& failures,
                                                     std::optional<std::string>& notice) {
  if (failures.empty()) return std::nullopt;
  std::string joined;
  for (const auto& failure : failures) {
    if (!joined.empty()) joined += "；";
    joined += failure;
  }
  if (!any_succeeded) return joined;
  std::string note = "部分文件夹检查失败（" + joined + "），其余文件夹正常监听";
  notice = notice && !notice->empty() ? *notice + "；" + note : note;
  return std::nullopt;
}

boost::asio::awaitable<bool> cycle(std::shared_ptr<core::Core> core, WorkerState& state, const Ops& given,
                                   const Timing& timing) {
  const Ops ops = with_defaults(given);
  const std::string& id = state.source_id;
  const std::uint64_t revision = core->check_generation();
  auto loaded = co_await core->db().source(id);
  if (!loaded || !*loaded || !(*loaded)->enabled) co_return false;
  const Source source = std::move(**loaded);
  auto config = MailConfig::from_value(source.config);
  if (!config) {
    set_status(*core, id, config.error().message);
    core->finish_activity("邮箱配置无效：" + config.error().message, id, revision, true);
    co_return false;
  }
  const std::vector<std::string> folders = config->mailboxes();
  const bool several = folders.size() > 1;

  CycleState cycle;
  for (const std::string& name : folders) {
    const MailConfig folder = config->for_mailbox(name);
    const std::string fingerprint = storage::config::mail_fingerprint(folder);
    const std::string cursor_key = domain::mail_review::cursor_key(id, fingerprint);
    std::optional<MailCursor> cursor;
    if (auto stored = co_await core->db().meta_value(cursor_key); stored && *stored) {
      cursor = domain::mail_review::stored_cursor(**stored);
    }
    log::info("IMAP_OPERATION source=" + digest::sha256_hex(folder.id).substr(0, 12) + " stage=poll");
    auto work = [poll = ops.poll, folder, cursor, core]() -> Result<PollOutcome> {
      if (core->shutting_down()) return fail(std::string(kStopping));
      return poll(folder, cursor);
    };
    auto polled = co_await blocking<PollOutcome>(*core, std::move(work));
    if (!polled) {
      const std::string& error = polled.error().message;
      warn("MAIL_FOLDER_POLL_FAILED", id, error, name);
      cycle.failures.push_back(several ? name + ": " + error : error);
      continue;
    }
    if (polled->set_aside) {
      log::warn("MAIL_MESSAGE_SET_ASIDE source=" + id + " uid=" + std::to_string(polled->set_aside->uid) +
                " category=" + std::string(integrations::mail::body::set_aside_name(polled->set_aside->category)));
    }
    const bool whole = co_await take_messages(*core, state, source, folder, fingerprint, *polled, cycle, timing);
    if (!whole) break;
    if (polled->set_aside) add_note(cycle.set_aside_notes, set_aside_note(polled->set_aside->category));
    const std::string value = domain::record::to_text(polled->cursor, domain::mail_review::mail_cursor_table());
    if (auto saved = co_await core->db().set_meta_value(cursor_key, value); !saved) {
      set_status(*core, id, "游标保存失败：" + saved.error().message);
      cycle.save_failed = true;
      break;
    }
    if (name == folders.front()) cycle.primary_cursor = polled->cursor;  // the folder IDLE watches
    ++cycle.polled;
    cycle.baseline = cycle.baseline || polled->baseline_reset;
    cycle.more = cycle.more || polled->more_pending;
    if (!cycle.notice && polled->notice) cycle.notice = polled->notice;
  }
  // Only a cycle whose cursors were stored has passed its set-aside mail.
  if (!cycle.save_failed) {
    for (const std::string& note : cycle.set_aside_notes) add_note(state.set_aside_notes, note);
  }
  for (const std::string& note : state.set_aside_notes) {
    cycle.notice = cycle.notice && !cycle.notice->empty() ? *cycle.notice + "；" + note : note;
  }
  const std::optional<std::string> error = merge_folder_poll_outcome(cycle.polled > 0, cycle.failures, cycle.notice);

  if (cycle.save_failed) {
    set_status(*core, id, std::string(kSaveFailed));
    core->runtime_changed();
    co_await runtime::sleep_for(timing.mail_second * kSaveRetrySeconds);
    co_return true;
  }
  if (error) {
    const std::uint32_t backoff = state.connection_backoff;
    set_status(*core, id, "连接失败：" + *error + "；" + std::to_string(backoff) + " 秒后重试");
    core->runtime_changed();
    if (revision_moved(*core, revision)) co_return true;
    core->finish_activity("检查失败：" + *error, id, revision, true);
    co_await pause(*core, revision, backoff, timing);
    state.connection_backoff = std::min(backoff * 2, kConnectionBackoffLimit);
    co_return true;
  }
  std::string status = cycle.notice ? *cycle.notice : std::string(cycle.baseline ? kBaseline : kConnected);
  set_status(*core, id, status);
  core->runtime_changed();
  state.connection_backoff = kConnectionBackoffStart;
  if (cycle.more || revision_moved(*core, revision)) co_return true;
  state.set_aside_notes.clear();  // shown until this cycle's wait
  core->finish_activity(std::move(status), id, revision, cycle.notice.has_value());

  const std::uint32_t interval = several ? 30 : 60;
  auto wait = [idle_wait = ops.idle_wait, config = *config, core, revision, interval,
               cursor = cycle.primary_cursor]() -> Result<IdleOutcome> {
    if (core->shutting_down()) return fail(std::string(kStopping));
    return idle_wait(config, core->imap_refresh_registry(), core->check_generation_counter(), revision, interval,
                     cursor);
  };
  auto waited = co_await blocking<IdleOutcome>(*core, std::move(wait));
  if (!waited) {
    warn("MAIL_IDLE_WAIT_FAILED", id, waited.error().message);
    co_await pause(*core, revision, state.wait_backoff, timing);
    state.wait_backoff = std::min(state.wait_backoff * 2, kWaitBackoffLimit);
    co_return true;
  }
  if (*waited == IdleOutcome::unsupported) {
    for (std::uint32_t second = 0; second < interval && !revision_moved(*core, revision); ++second) {
      co_await runtime::sleep_for(timing.mail_second);
    }
  }
  state.wait_backoff = kWaitBackoffStart;
  co_return true;
}

boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, std::string source_id, Ops ops, Timing timing) {
  ops = with_defaults(std::move(ops));
  WorkerState state;
  state.source_id = std::move(source_id);
  while (!core->shutting_down()) {
    const bool again = co_await cycle(core, state, ops, timing);
    if (!again) break;
  }
}

}  // namespace tovu::app::scheduler::mail_worker

namespace tovu::app::scheduler::mail {

namespace {

using Running = sync::Guarded<std::set<std::string>>;

boost::asio::awaitable<void> worker(std::shared_ptr<core::Core> core, std::string source_id,
                                    std::shared_ptr<Running> running, mail_worker::Ops ops, Timing timing) {
  struct Leave {
    std::shared_ptr<Running> running;
    std::string id;
    ~Leave() { running->lock_anyway()->erase(id); }
  } leave{running, source_id};
  co_await mail_worker::run(std::move(core), std::move(source_id), std::move(ops), std::move(timing));
}

}  // namespace

boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, mail_worker::Ops ops, Timing timing) {
  auto running = std::make_shared<Running>();
  // The workers end with the scheduler, also when it is cancelled.
  struct Workers {
    std::vector<::tovu::runtime::TaskHandle> handles;
    ~Workers() {
      for (const auto& handle : handles) handle.abort();
    }
  } owned;
  std::vector<::tovu::runtime::TaskHandle>& workers = owned.handles;
  while (!core->shutting_down()) {
    std::erase_if(workers, [](const ::tovu::runtime::TaskHandle& handle) { return handle.is_finished(); });
    auto sources = co_await core->db().sources();
    if (sources) {
      for (const auto& source : *sources) {
        if (source.kind != "mail" || !source.enabled) continue;
        if (!running->lock_anyway()->insert(source.id).second) continue;
        app::tasks::BackgroundTasks tasks = core->tasks();
        if (tasks.stopping()) {
          running->lock_anyway()->erase(source.id);
          continue;
        }
        workers.push_back(tasks.spawn(worker(core, source.id, running, ops, timing), "mail-worker"));
      }
    }
    co_await runtime::sleep_for(timing.mail_pass);
  }
}

::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, mail_worker::Ops ops, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(task(std::move(core), std::move(ops), std::move(timing)), "mail");
}

}  // namespace tovu::app::scheduler::mail
