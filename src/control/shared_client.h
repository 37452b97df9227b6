// One authenticated control connection shared by many tasks at once.
//
//   auto gui = co_await control::SharedClient::connect(runtime, data_dir, "gui");
//   auto status = co_await (*gui)->request("settings.get", json::Value::object());
//
// Requests are numbered from 2, written one frame at a time through a
// FramedWriter and matched to their answers by id; one reader task reads
// every answer (chunked ones put back together). At most 6 ordinary and 2
// priority requests (mute, history lock, stop, playback, heartbeat,
// cancellation, preview stop) are in flight; the rest wait for a permit.
// An answer is awaited 960 s at most. The reader stops for good on a write
// failure, the end of the stream, or anything that is not a JSON-RPC 2.0
// answer with a numeric id; it then fails every waiter, and later requests
// fail at once. Failure texts that begin "Service connection" or "Control
// response" leave the outcome open; a service refusal is "code: message".
#ifndef TOVU_CONTROL_SHARED_CLIENT_H_
#define TOVU_CONTROL_SHARED_CLIENT_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/gui_client/connection.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "control/client.h"

namespace tovu::control {

inline constexpr std::string_view kSharedUnavailable = "Service connection is unavailable";
inline constexpr std::string_view kSharedWriteFailed =
    "Service connection failed; inspect operation state before repeating a write";
inline constexpr std::string_view kSharedTimedOut =
    "Control response timed out; inspect operation state before repeating a write";
inline constexpr std::string_view kSharedClosed =
    "Service connection closed; inspect operation state before repeating a write";

struct SharedClientOptions {
  std::chrono::steady_clock::duration answer_limit = std::chrono::seconds(960);
  std::chrono::steady_clock::duration write_limit = std::chrono::seconds(5);
};

class SharedClient : public app::gui_client::Connection, public std::enable_shared_from_this<SharedClient> {
 public:
  struct State;

  // Takes over an authenticated client and starts its reader on `runtime`.
  static Result<std::shared_ptr<SharedClient>> from_client(runtime::Runtime& runtime, client::Client client,
                                                           SharedClientOptions options = {});
  // control::client::connect, then from_client; the connect texts on failure.
  static boost::asio::awaitable<Result<std::shared_ptr<SharedClient>>> connect(
      runtime::Runtime& runtime, std::filesystem::path data_dir, std::optional<std::string> client_kind,
      SharedClientOptions options = {});

  explicit SharedClient(std::shared_ptr<State> state);
  ~SharedClient() override;  // the reader stops and the connection closes

  // The answer's `result`, or one failure text.
  boost::asio::awaitable<Result<json::Value>> request(std::string method, json::Value params,
                                                      std::optional<std::string> request_key,
                                                      std::optional<std::uint64_t> expected_revision) override;
  using app::gui_client::Connection::request;

  // False once the reader has stopped.
  bool is_open() const override;

 private:
  std::shared_ptr<State> state_;
};

// Connects shared clients on `runtime`, for the GUI client.
app::gui_client::Connector shared_connector(runtime::Runtime& runtime, SharedClientOptions options = {});

// Whether `method` takes the priority lane.
bool priority_method(std::string_view method);

}  // namespace tovu::control

#endif  // TOVU_CONTROL_SHARED_CLIENT_H_
