/*
 * Runs the blocking platform reconciliation inside a coroutine and, on request, adds the outcome
 * of `ensure_running` to its JSON under `service`.
 */
#include "control/install_reconcile.h"

#include <utility>

#include "platform/install/reconcile.h"

namespace tovu::control::install {

boost::asio::awaitable<Result<json::Value>> reconcile(std::filesystem::path data_dir, bool start, Tools tools) {
  platform::install::ReconcileTools own{std::move(tools.copier), std::move(tools.cutover)};
  auto reconciled = platform::install::reconcile(data_dir, start, own);
  if (!reconciled) co_return fail(std::move(reconciled.error()));
  // Only the JSON is moved out: whatever else `reconciled` owns lives on until this coroutine
  // ends, so also across the start below.
  json::Value result = std::move(reconciled->result);
  if (start) {
    lifecycle::Options options;
    options.data_dir = data_dir;
    auto started = co_await lifecycle::ensure_running(std::move(options));
    if (!started) co_return fail(std::move(started.error()));
    result["service"] = std::move(*started);
  }
  co_return result;
}

}  // namespace tovu::control::install
