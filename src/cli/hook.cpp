/*
 * Turns one hook payload into a signal and delivers it to the service. The input is checked in
 * stages, each with its own fixed message, and the runtime is created only once there is a signal
 * to send. Delivery then runs as a coroutine that the calling thread waits for, with a fresh
 * connection for each attempt.
 */
#include "cli/hook.h"

#include "base/json/parse.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "cli/input.h"
#include "control/client.h"
#include "integrations/agent_hooks/signals.h"

namespace tovu::cli {
namespace asio = boost::asio;

asio::awaitable<Result<json::Value>> deliver_once(std::filesystem::path data_dir, domain::agent::Signal signal) {
  auto client = co_await control::client::connect(std::move(data_dir));
  if (!client) co_return fail(client.error());
  json::Value params = json::Value::object();
  params["signal"] = signal.to_json_value();
  co_return co_await control::client::call(*client, "agent.receive", std::move(params));
}

asio::awaitable<Result<void>> send(std::filesystem::path data_dir, domain::agent::Signal signal,
                                   DeliveryTiming timing) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) co_await runtime::sleep_for(timing.pause);
    // Both arguments are copied, not moved, because a second attempt needs them again.
    auto once = deliver_once(data_dir, signal);
    auto answer = co_await runtime::with_timeout(std::move(once), timing.attempt);
    // Two layers are tested: the outer one from the time limit, the inner one from the call
    // itself. With the default timing the worst case is about 450 + 70 + 450 = 970 ms.
    if (answer && *answer) co_return Result<void>{};
  }
  co_return fail("Notification unavailable");
}

Result<void> run_hook(const std::filesystem::path& data_dir, const std::string& client_word, int fd) {
  // Taken before the input is read, so that a slow writer on the descriptor does not shift the
  // time of the event.
  const std::int64_t occurred_at = integrations::agent_hooks::occurred_now();
  // "mcp" and "tovu" are clients of their own, but no hook of theirs maps.
  const auto client = domain::agent::client_from_name(client_word);
  if (!client) return fail("Unknown hook client");
  auto bytes = read_input(fd, kInputLimit);
  if (!bytes) return fail("Hook input unavailable");
  // Here the read itself succeeded, but the input was longer than the limit.
  if (!*bytes) return fail("Oversized hook payload");
  auto payload = json::parse(**bytes);
  if (!payload) return fail("Invalid hook input");
  auto signal = integrations::agent_hooks::from_payload(*client, *payload, occurred_at,
                                                        integrations::agent_hooks::terminal_identity());
  if (!signal) return {};
  auto created = runtime::Runtime::create({.worker_threads = 1});
  if (!created) return fail("Hook runtime unavailable");
  return runtime::block_on(**created, send(data_dir, std::move(*signal)));
}

}  // namespace tovu::cli
