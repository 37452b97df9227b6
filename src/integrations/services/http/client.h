// The provider HTTP client: one libcurl multi handle driven by a transfer
// thread of its own, shared by every provider call of the process.
//
//   auto shared = http::client();            // built once, on first use
//   auto mine = http::build_client({.timing = fast, .ca_pem = test_ca});
//
// Transfers never follow redirects, add no user agent, and use the system
// trust store unless `ca_pem` hands over another one. Idle connections are
// pooled for `timing.idle`. A transfer can be aborted at any time; the
// abort returns once the transfer thread has dropped it (and closed its
// connection). `request_json_detailed` (request.h) is the one user.
#ifndef TOVU_INTEGRATIONS_SERVICES_HTTP_CLIENT_H_
#define TOVU_INTEGRATIONS_SERVICES_HTTP_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tovu::integrations::services::http {

inline constexpr std::string_view kClientUnavailable = "Could not create provider connection";

// The time limits of provider calls; tests shorten them.
struct Timing {
  std::chrono::milliseconds connect{10'000};  // DNS, TCP and TLS
  std::chrono::milliseconds total{60'000};    // the whole request
  std::chrono::seconds idle{90};              // age limit of a pooled connection
};

struct ClientOptions {
  Timing timing;
  std::string ca_pem;  // PEM trust store; empty: the system's
};

// One transfer as the transfer thread runs it. Callbacks run on the
// transfer thread.
struct TransferSpec {
  std::string url;
  bool get = false;  // GET without a body; otherwise `body` is POSTed as is
  std::string body;
  std::vector<std::string> headers;  // "Name: value" lines
  // Each header line of the final response (without CR LF); false stops it.
  std::function<bool(std::string_view line)> on_header;
  // Once the final headers are in, with the status and the announced body
  // length (-1 when unknown); false stops the transfer without reading it.
  std::function<bool(long status, std::int64_t content_length)> on_headers_done;
  // Each body chunk; false stops the transfer.
  std::function<bool(std::string_view chunk)> on_body;
};

// How a transfer ended.
struct TransferEnd {
  int curl_code = 0;         // CURLE_OK when the body was read whole
  bool timed_out = false;    // CURLE_OPERATION_TIMEDOUT
  bool connect_failed = false;  // never connected (resolve, TCP or TLS)
  bool aborted = false;      // dropped by the caller or by the client's end
};

class Client {
 public:
  struct Impl;
  explicit Client(std::unique_ptr<Impl> impl);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const Timing& timing() const;

  // Starts a transfer; `done` runs once on the transfer thread when it ends.
  // The answer names the transfer for abort().
  std::uint64_t start(TransferSpec spec, std::function<void(TransferEnd)> done);
  // Drops a running transfer; returns once it is dropped (its `done` has
  // run, with `aborted`), or at once when it has already ended.
  void abort(std::uint64_t transfer);

 private:
  std::unique_ptr<Impl> impl_;
};

using ClientHandle = std::shared_ptr<Client>;

// A new client; fails with kClientUnavailable.
Result<ClientHandle> build_client(ClientOptions options = {});

// The process's shared client with the default options, built by the first
// call (exactly once); every later call gets the same client or the same
// failure.
Result<ClientHandle> client();

}  // namespace tovu::integrations::services::http

#endif  // TOVU_INTEGRATIONS_SERVICES_HTTP_CLIENT_H_
