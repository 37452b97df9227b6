/*
 * Carries the end of a transfer from the transfer thread to the waiting coroutine through a
 * one-shot reply.
 */
#include "integrations/services/http/transfer.h"

#include <exception>
#include <memory>
#include <optional>

#include "base/runtime/oneshot.h"

namespace tovu::integrations::services::http {

boost::asio::awaitable<TransferEnd> run_transfer(const ClientHandle& client, TransferSpec spec) {
  auto [sender, receiver] = runtime::make_oneshot<TransferEnd>();
  auto reply = std::make_shared<runtime::OneShotSender<TransferEnd>>(std::move(sender));
  const std::uint64_t transfer = client->start(std::move(spec), [reply](TransferEnd end) { reply->send(end); });
  std::optional<TransferEnd> ended;
  std::exception_ptr dropped;
  try {
    ended = co_await receiver.receive();
  } catch (...) {
    dropped = std::current_exception();
  }
  // After an exception the transfer may still be running; abort() returns only once it is gone.
  if (dropped) {
    client->abort(transfer);  // the connection is closed before the caller unwinds
    std::rethrow_exception(dropped);
  }
  // No answer is reported as aborted, because a default end would read as success.
  co_return ended.value_or(TransferEnd{.aborted = true});
}

}  // namespace tovu::integrations::services::http
