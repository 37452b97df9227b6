/*
 * Puts a coroutine front on each blocking IMAP task of stages.h. A front moves its arguments into
 * a closure and awaits it through run_blocking, which puts the closure on the runtime's blocking
 * pool. Errors that the task returns as a Result pass through unchanged; exceptions and
 * cancellation become worker failure text. The size limits are checked before any work is queued.
 */
#include "integrations/mail/tasks.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <string_view>
#include <utility>

#include "base/digest.h"
#include "base/log.h"
#include "base/runtime/runtime.h"
#include "base/wipe.h"
#include "integrations/mail/stages.h"

namespace tovu::integrations::mail {
namespace {

using domain::mail_policy::MailMessage;
using domain::model::jobs::MailConfig;

constexpr std::string_view kBodyBatchTooLarge = "历史读取批次过大";

// Runs `work` on the blocking pool; a throw or a cancellation becomes the
// worker failure text under `label` (a literal).
template <class T, class Work>
boost::asio::awaitable<Result<T>> run_blocking(std::string_view label, Work work) {
  // Without a current runtime the work never starts, and the caller gets the same text as for a
  // cancelled task.
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (runtime == nullptr) co_return fail(protocol::worker_error(label, protocol::TaskFailure::cancelled));
  try {
    // The pool may run the work after this frame is gone, so `work` must own what it reads; the
    // fronts below capture by value for that reason.
    Result<T> result = co_await runtime->spawn_blocking(std::move(work));
    co_return result;
  } catch (const boost::system::system_error& error) {
    // Only operation_aborted counts as cancelled; other system errors are reported like a throw.
    const bool cancelled = error.code() == boost::asio::error::operation_aborted;
    co_return fail(protocol::worker_error(
        label, cancelled ? protocol::TaskFailure::cancelled : protocol::TaskFailure::panicked));
  } catch (...) {
    co_return fail(protocol::worker_error(label, protocol::TaskFailure::panicked));
  }
}

}  // namespace

boost::asio::awaitable<Result<std::string>> test_connection(MailConfig config, std::string secret) {
  // Only the first 12 hex digits of the id's SHA-256 are logged: enough to match lines of one
  // source without writing the id itself.
  log::info("IMAP_OPERATION source=" + digest::sha256_hex(config.id).substr(0, 12) + " stage=connection_test");
  // Mutable because the secret is moved on into the task, so this closure can run only once.
  auto work = [config = std::move(config), secret = std::move(secret)]() mutable {
    return run_connection_test(config, std::move(secret));
  };
  auto result = co_await run_blocking<std::string>("后台工作线程", std::move(work));
  co_return result;
}

namespace history {

boost::asio::awaitable<Result<HistoryMessages>> read_headers(std::vector<std::uint32_t> uids, MailConfig config,
                                                             std::uint32_t uid_validity) {
  // Exactly 5000 UIDs still pass; 5001 are refused.
  if (uids.size() > kHeaderReadLimit) co_return fail(std::string(kHeaderRangeTooLarge));
  if (uids.empty()) co_return HistoryMessages{};
  auto work = [config = std::move(config), uids = std::move(uids), uid_validity] {
    return run_history_headers(config, uid_validity, uids);
  };
  auto result = co_await run_blocking<HistoryMessages>("读取邮件标题", std::move(work));
  co_return result;
}

boost::asio::awaitable<Result<HistoryRange>> read_range(MailConfig config, history::RangeSearch range) {
  auto work = [config = std::move(config), range = std::move(range)] { return run_history_range(config, range); };
  auto result = co_await run_blocking<HistoryRange>("历史范围检查", std::move(work));
  co_return result;
}

boost::asio::awaitable<Result<HistoryMessages>> read_bodies(MailConfig config, std::vector<std::uint32_t> uids,
                                                            std::uint32_t uid_validity) {
  // An empty list has no shortcut here, unlike in read_headers: it still goes to run_read_history.
  if (uids.size() > kBodyBatchLimit) co_return fail(std::string(kBodyBatchTooLarge));
  auto work = [config = std::move(config), uids = std::move(uids), uid_validity] {
    return run_read_history(config, uid_validity, uids);
  };
  auto result = co_await run_blocking<HistoryMessages>("历史邮件读取", std::move(work));
  co_return result;
}

boost::asio::awaitable<Result<MailMessage>> read_original(MailConfig config, std::shared_ptr<OriginalReadState> state,
                                                          std::uint32_t uid_validity, std::uint32_t uid) {
  // The work keeps the state alive: it may run on after its caller gave up.
  auto work = [config = std::move(config), state = std::move(state), uid_validity, uid]() -> Result<MailMessage> {
    // Created on the pool thread, so a read still waiting for a thread has no interrupt yet. If
    // creation fails, its own error is returned and run_read_original is not called.
    auto interrupt = IdleInterrupt::create("original-read", state->registry, state->generation, 0);
    if (!interrupt) return fail(std::move(interrupt.error()));
    return run_read_original(config, std::move(*interrupt), uid_validity, uid);
  };
  auto result = co_await run_blocking<MailMessage>("原文读取线程", std::move(work));
  co_return result;
}

}  // namespace history
}  // namespace tovu::integrations::mail
