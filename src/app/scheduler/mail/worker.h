// The mail workers: the scheduler task keeps one worker per enabled mail
// source; a worker polls every folder of its source, records each new mail
// in the mail ledger, decides it (app/live_mail/decision.h), hands it to
// the intake, stores the folder's cursor and publishes the source's status
// text, then waits in IDLE (or polls on a timer) or backs off after a
// failure. A worker ends when its source is gone, disabled or no longer a
// valid mail configuration; the next pass starts it again while it is an
// enabled mail source.
//
//   auto handle = app::scheduler::mail::start_task(core);
//   mail_worker::WorkerState state{.source_id = "m1"};
//   while (co_await mail_worker::cycle(core, state, ops, timing)) {}   // tests: one cycle at a time
//
// An item the intake refuses for itself ("VALIDATION:", "IDEMPOTENCY_CONFLICT:")
// three times is set aside: logged by its ledger key, passed by the
// cursor, kept in the ledger and named in the status text. A mail the poll
// sets aside (its header or text over the limit, its FETCH unreadable) is
// named there too, until the next cycle that waits for new mail.
#ifndef TOVU_APP_SCHEDULER_MAIL_WORKER_H_
#define TOVU_APP_SCHEDULER_MAIL_WORKER_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheduler/timing.h"
#include "base/error.h"
#include "base/runtime/runtime.h"
#include "integrations/mail/stages.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::scheduler::mail_worker {

inline constexpr std::string_view kConnected = "已连接，等待新邮件";
inline constexpr std::string_view kBaseline = "已建立新邮件监听，历史邮件不播报";
inline constexpr std::string_view kSaveFailed = "消息保存失败，将重试；邮箱游标未推进";
inline constexpr std::string_view kSetAsideNote = "有邮件多次未能加入队列，已跳过";
// A mail the poll set aside, by what stopped it.
inline constexpr std::string_view kHeaderLimitNote = "有邮件的邮件头超过读取上限，已跳过";
inline constexpr std::string_view kTextLimitNote = "有邮件的正文超过读取上限，已跳过";
inline constexpr std::string_view kUnparsedNote = "有邮件无法解析，已跳过";
inline constexpr std::string_view kWorkerLabel = "后台工作线程";

// The blocking IMAP operations; unset members are the mail client's.
struct Ops {
  std::function<Result<integrations::mail::PollOutcome>(const integrations::mail::MailConfig&,
                                                        std::optional<integrations::mail::MailCursor>)>
      poll;
  // `cursor`: the primary folder's cursor after this cycle's poll, when it
  // was polled.
  std::function<Result<integrations::mail::IdleOutcome>(
      const integrations::mail::MailConfig&, integrations::mail::RefreshRegistry&,
      const integrations::mail::RefreshGeneration&, std::uint64_t snapshot, std::uint32_t seconds,
      std::optional<integrations::mail::MailCursor> cursor)>
      idle_wait;
};

// What one worker keeps from cycle to cycle (back-offs in seconds).
struct WorkerState {
  std::string source_id;
  std::uint32_t connection_backoff = 5;
  std::uint32_t wait_backoff = 5;
  std::map<std::string, int> refusals;  // intake refusals of an item, by ledger key
  // Set-aside notes of cycles that went on at once, shown with the status
  // of the cycle that next waits.
  std::vector<std::string> set_aside_notes;
};

// Folds the folder failures into the cycle: the error when every folder
// failed; otherwise none, with a partial failure joined to the notice.
std::optional<std::string> merge_folder_poll_outcome(bool any_succeeded, const std::vector<std::string>& failures,
                                                     std::optional<std::string>& notice);

// One cycle with its wait; false when the worker ends.
boost::asio::awaitable<bool> cycle(std::shared_ptr<core::Core> core, WorkerState& state, const Ops& ops,
                                   const Timing& timing);

// The worker loop of one source, to its end.
boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, std::string source_id, Ops ops = {},
                                 Timing timing = {});

}  // namespace tovu::app::scheduler::mail_worker

namespace tovu::app::scheduler::mail {

// Runs until the core stops.
boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, mail_worker::Ops ops = {}, Timing timing = {});
::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, mail_worker::Ops ops = {},
                                       Timing timing = {});

}  // namespace tovu::app::scheduler::mail

#endif  // TOVU_APP_SCHEDULER_MAIL_WORKER_H_
