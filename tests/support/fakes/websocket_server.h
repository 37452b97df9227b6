// A scripted WebSocket server (ws or wss) on 127.0.0.1 for tests.
//
//   fakes::WebSocketServer server([](fakes::WebSocketSession& session) {
//     auto update = session.read_text();          // the client's first frame
//     session.send_text(R"({"type":"session.updated"})");
//     ...
//   });
//   ... connect to server.url("/v1/realtime?model=m") ...
//   server.handshakes().at(0).header("authorization");
//
// Each connection runs the script on a thread of its own once the upgrade
// is accepted; every handshake request and every frame the client sent is
// recorded. `refuse_with` answers the upgrade with a plain HTTP reply
// instead. The destructor closes every connection and joins.
#ifndef TOVU_TESTS_SUPPORT_FAKES_WEBSOCKET_SERVER_H_
#define TOVU_TESTS_SUPPORT_FAKES_WEBSOCKET_SERVER_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http_server.h"

namespace tovu::testing::fakes {

struct Frame {
  bool text = true;  // false: binary
  std::string data;
};

class WebSocketSession {
 public:
  virtual ~WebSocketSession() = default;
  // The next text or binary frame; nothing once the client closed or failed.
  virtual std::optional<Frame> read() = 0;
  // The next frame's data when it is a text frame.
  std::optional<std::string> read_text();
  virtual bool send_text(const std::string& data) = 0;
  virtual bool send_binary(const std::string& data) = 0;
  virtual bool ping() = 0;
  // A close frame with code 1000.
  virtual void close() = 0;
  // The connection cut without a close frame.
  virtual void drop() = 0;
};

using WebSocketScript = std::function<void(WebSocketSession&)>;

class WebSocketServer {
 public:
  explicit WebSocketServer(WebSocketScript script, ServerOptions options = {});
  ~WebSocketServer();
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;

  std::uint16_t port() const;
  // "ws://127.0.0.1:P" + target, or "wss://...".
  std::string url(const std::string& target = "/") const;

  // Answers later upgrades with `reply`; nothing goes back to accepting.
  void refuse_with(std::optional<Reply> reply);

  std::vector<RecordedRequest> handshakes() const;
  std::vector<Frame> received() const;  // from every connection, in arrival order
  bool wait_for_handshakes(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  bool wait_for_frames(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Sessions whose script has returned.
  bool wait_for_sessions_ended(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_WEBSOCKET_SERVER_H_
