// A scripted HTTP or HTTPS server on 127.0.0.1 for tests.
//
//   fakes::HttpServer server;                        // plain HTTP, any free port
//   server.push(fakes::Reply::json(R"({"ok":true})"));  // answers in arrival order
//   server.set_handler([](const fakes::RecordedRequest& r) { ... });  // after the script
//   ... point the client at server.base_url() ...
//   EXPECT_EQ(server.requests().at(0).header("authorization"), "Bearer k");
//
// Every request is recorded when it has been read, before it is answered.
// `in_flight` counts requests read and not yet answered (a held reply whose
// client went away stops counting at once); `max_in_flight` is the highest
// count seen. A reply may wait on a Gate, never come (`stall`), close the
// connection (`drop`), be sent chunked (no Content-Length) or be raw bytes;
// a held or stalled reply can run a callback when its client leaves.
// Requests without a scripted reply and without a handler get 500. The
// destructor opens every gate, closes every connection and joins its
// threads. Waits are bounded and end on the awaited condition.
#ifndef TOVU_TESTS_SUPPORT_FAKES_HTTP_SERVER_H_
#define TOVU_TESTS_SUPPORT_FAKES_HTTP_SERVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_ca.h"

namespace tovu::testing::fakes {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query
  Headers headers;     // names in lower case, in arrival order
  std::string body;
  std::chrono::steady_clock::time_point arrived;

  // The first header of that name (any letter case).
  std::optional<std::string> header(std::string_view name) const;
};

// Opened once by the test; replies that wait on it are sent then.
class Gate {
 public:
  Gate();
  void open();
  bool is_open() const;
  struct State;
  std::shared_ptr<State> state;
};

struct Reply {
  unsigned status = 200;
  Headers headers;  // besides Content-Length (or Transfer-Encoding)
  std::string body;
  bool chunked = false;  // chunked transfer coding, no Content-Length
  std::optional<std::string> raw;  // written byte for byte in place of a response
  std::optional<Gate> hold;        // answered once the gate opens
  bool stall = false;              // never answered (until the client leaves or the server stops)
  bool drop = false;               // the connection is closed without an answer
  std::function<void()> on_left;   // runs when the client leaves a held or stalled reply

  static Reply json(std::string body, unsigned status = 200);
  static Reply text(unsigned status, std::string body = {});
};

using Handler = std::function<Reply(const RecordedRequest&)>;

struct ServerOptions {
  std::optional<TestCa> tls;  // HTTPS with this CA's server certificate
};

class HttpServer {
 public:
  explicit HttpServer(ServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:P" or "https://127.0.0.1:P".
  std::string base_url() const;

  void push(Reply reply);
  void set_handler(Handler handler);

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  std::size_t in_flight() const;
  std::size_t max_in_flight() const;
  std::size_t connections_accepted() const;

  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  bool wait_for_in_flight(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Clears the proxy variables so that loopback traffic goes direct.
void clear_proxy_environment();

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_HTTP_SERVER_H_
