// `tovu hook <client>`: one coding-agent hook payload on standard input
// becomes at most one agent signal, handed to the running service as
// "agent.receive" within about a second. The delivery makes at most two
// attempts, each on its own connection without a client kind and bounded
// by `attempt`, `pause` apart; it never starts the service. Nothing of the
// payload is logged or repeated in a message.
#ifndef TOVU_CLI_HOOK_H_
#define TOVU_CLI_HOOK_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/agent/signal.h"

namespace tovu::cli {

struct DeliveryTiming {
  std::chrono::steady_clock::duration attempt = std::chrono::milliseconds(450);
  std::chrono::steady_clock::duration pause = std::chrono::milliseconds(70);
};

// One attempt: the service's answer, or why the attempt failed.
boost::asio::awaitable<Result<json::Value>> deliver_once(std::filesystem::path data_dir,
                                                         domain::agent::Signal signal);

// "Notification unavailable" when both attempts failed.
boost::asio::awaitable<Result<void>> send(std::filesystem::path data_dir, domain::agent::Signal signal,
                                          DeliveryTiming timing = {});

// Reads the payload from `fd` (only once the client word is known) and
// delivers its signal. A payload that describes nothing to announce is a
// success that sends nothing.
Result<void> run_hook(const std::filesystem::path& data_dir, const std::string& client_word, int fd = 0);

}  // namespace tovu::cli

#endif  // TOVU_CLI_HOOK_H_
