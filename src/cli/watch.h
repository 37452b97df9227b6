// The request runner of the command-line tool: one authenticated control
// connection to the service of a data directory (unlocked first when a
// history password came with the command), then either one request whose
// answer is returned, or one of three streams that print what they observe
// as compact JSON lines until their end:
//   events.watch       the service's events, after a {"watermark": …} line;
//   operations.follow  one operation, each changed record, to its end;
//   preview.watch      a camera preview held alive, each fresh frame.
// A stream answers its summary ({"events": n}, {"observations": …},
// {"frames": n}); lines printed before a failure stay printed. The runner
// never starts the service.
#ifndef TOVU_CLI_WATCH_H_
#define TOVU_CLI_WATCH_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::cli {

// Writes one whole line (the line feed included).
using LineSink = std::function<Result<void>(std::string_view line)>;

// The sink of standard output: "Cannot write output" when the write fails.
Result<void> write_stdout(std::string_view line);

struct WatchTiming {
  std::chrono::steady_clock::duration operation_poll = std::chrono::milliseconds(500);
  std::chrono::steady_clock::duration frame_poll = std::chrono::milliseconds(250);
  std::chrono::steady_clock::duration heartbeat = std::chrono::seconds(3);
  std::chrono::steady_clock::duration stale_frames = std::chrono::seconds(5);
};

struct WatchRequest {
  std::filesystem::path data_dir;
  std::string method;
  json::Value params;
  std::optional<std::string> request_key;
  std::optional<std::uint64_t> expected_revision;
  std::optional<std::uint64_t> count;
  std::optional<std::string> password;
};

// The three methods that are streams of the runner, not service methods.
bool is_stream(std::string_view method);

boost::asio::awaitable<Result<json::Value>> watch(WatchRequest request, LineSink lines = write_stdout,
                                                  WatchTiming timing = {});

}  // namespace tovu::cli

#endif  // TOVU_CLI_WATCH_H_
