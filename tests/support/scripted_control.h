// A scripted control service on a real Unix socket: a private data
// directory with the control directory, owner token and owner.sock, the
// real frame codec, and a script that decides, per request, which frames
// go back (none: silence; the test may answer later with `send`). It logs
// every request after the authentication, for the test to read. A script
// frame "<close>" ends the connection there.
#ifndef TOVU_TESTS_SUPPORT_SCRIPTED_CONTROL_H_
#define TOVU_TESTS_SUPPORT_SCRIPTED_CONTROL_H_

#include <gtest/gtest.h>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/framed_writer.h"
#include "control/protocol.h"
#include "storage/private_files.h"

namespace tovu::testing {

// Runs a small server on its own runtime: an accept loop starts one serve coroutine for each
// connection, which reads the hello, welcomes the client, then logs each request and starts an
// answer task that calls the script and sends its frames. The test's thread shares the log,
// script, writers and descriptors with these tasks under mutex_. Connection numbers start at 1 and
// tie a Received to send and close.
class ScriptedControl {
 public:
  struct Received {
    int connection = 0;
    std::optional<std::string> client;  // the kind it authenticated with
    json::Value request;
    std::string method() const {
      const json::Value* m = request.find("method");
      return m && m->as_string() ? *m->as_string() : std::string();
    }
    // The static null value lets a request without params still yield a reference. Otherwise the
    // reference points into this Received and must not outlive it.
    const json::Value& params() const {
      static const json::Value none;
      const json::Value* p = request.find("params");
      return p ? *p : none;
    }
  };
  // The frames (compact JSON texts, or anything) that answer one request.
  using Script = std::function<std::vector<std::string>(const Received&)>;

  // {"jsonrpc":"2.0","id":…,"result":result} for `request`.
  static std::string result(const Received& received, json::Value result) {
    // The request's id is copied into the reply so that the client can match them; the request
    // must therefore have one.
    return json::write_compact(control::success(*received.request.find("id"), std::move(result)));
  }
  static std::string error(const Received& received, std::string code, std::string message) {
    json::Object error;
    error.emplace("code", std::move(code));
    error.emplace("message", std::move(message));
    json::Object reply;
    reply.emplace("error", json::Value(std::move(error)));
    reply.emplace("id", *received.request.find("id"));
    reply.emplace("jsonrpc", "2.0");
    return json::write_compact(json::Value(std::move(reply)));
  }
  // Answers every request with {} (events.next with a wait that ends
  // without an event after a moment).
  static std::vector<std::string> answer_empty(const Received& received) {
    // The pause keeps a client that asks again at once from spinning. Sleeping is acceptable
    // because scripts run through spawn_blocking.
    if (received.method() == "events.next") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return {result(received, json::Value::object())};
  }

  explicit ScriptedControl(Script script = answer_empty, std::filesystem::path dir = {}) : script_(std::move(script)) {
    if (dir.empty()) {
      // mkdtemp fills in the pattern, so it has to be a writable array. The short name helps the
      // socket path fit its limit of about 100 bytes: here it is 17 characters plus 19 for
      // /control/owner.sock.
      char pattern[] = "/tmp/tv-sc-XXXXXX";
      dir_ = ::mkdtemp(pattern);
      owned_ = true;
    } else {
      dir_ = std::move(dir);
    }
    std::filesystem::create_directories(dir_);
    EXPECT_TRUE(storage::private_files::directory(dir_ / "control").has_value());
    EXPECT_TRUE(storage::private_files::write(dir_ / "control/owner.token", std::string(40, 's'), std::nullopt)
                    .has_value());
    runtime_ = std::move(*runtime::Runtime::create());
    // The acceptor is bound and listening once constructed, so a client may connect as soon as the
    // constructor returns, even before the accept loop first runs.
    listener_.emplace(runtime_->executor(),
                      boost::asio::local::stream_protocol::endpoint((dir_ / "control/owner.sock").string()));
    runtime_->spawn(accept_loop(this), "scripted-accept");
  }
  ~ScriptedControl() {
    // The tasks hold a bare pointer to this object, so the runtime is stopped before the directory
    // and the members go.
    runtime_->shutdown(std::chrono::seconds(5));
    if (owned_) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  const std::filesystem::path& data_dir() const { return dir_; }
  // Applies to requests logged from now on; answers already started keep the script they copied.
  void set_script(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
  }

  // Returns copies in logged order, so the test can read them while more requests arrive. An empty
  // method selects all of them.
  std::vector<Received> received(std::string_view method = {}) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> found;
    for (const Received& r : log_) {
      if (method.empty() || r.method() == method) found.push_back(r);
    }
    return found;
  }
  // Waits until `count` requests of `method` came.
  bool wait_for(std::string_view method, std::size_t count,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    // The count covers the whole log, not just new requests: to wait for a second request of a
    // method, pass 2.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (received(method).size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Counts accepted connections, including those that have ended or never sent a hello.
  int connections() const {
    std::lock_guard lock(mutex_);
    return next_connection_;
  }

  // Writes a frame on a connection, from the test's thread.
  void send(int connection, std::string frame) {
    std::shared_ptr<control::FramedWriter> writer;
    {
      std::lock_guard lock(mutex_);
      // An unknown number yields a null writer, and the frame is then dropped.
      writer = writers_[connection];
    }
    if (!writer) return;
    // The mutex is already released here, since tasks on the runtime need it while this thread
    // blocks.
    runtime::block_on(*runtime_, send_frame(writer, std::move(frame)));
  }
  // Ends a connection as if the service went away.
  void close(int connection) {
    std::lock_guard lock(mutex_);
    auto found = sockets_.find(connection);
    // Shutting down leaves the descriptor open and owned by serve, whose read then ends and does
    // the cleanup. It also cuts off the writer's duplicate, which refers to the same socket.
    if (found != sockets_.end()) ::shutdown(found->second, SHUT_RDWR);
  }

 private:
  static boost::asio::awaitable<void> send_frame(std::shared_ptr<control::FramedWriter> writer, std::string frame) {
    auto sent = co_await writer->send_text(frame);
    (void)sent;
  }

  static boost::asio::awaitable<void> accept_loop(ScriptedControl* self) {
    for (;;) {
      auto socket = co_await self->listener_->async_accept(boost::asio::use_awaitable);
      int number = 0;
      {
        std::lock_guard lock(self->mutex_);
        number = ++self->next_connection_;
      }
      self->runtime_->spawn(serve(self, std::move(socket), number), "scripted-connection");
    }
  }

  static boost::asio::awaitable<void> serve(ScriptedControl* self, control::Stream stream, int number) {
    auto first = co_await control::read_frame(stream);
    if (!first || !*first) co_return;
    auto hello = json::parse(**first);
    if (!hello) co_return;
    std::optional<std::string> client;
    if (const json::Value* kind = hello->find("params") ? hello->find("params")->find("client") : nullptr) {
      if (kind->as_string()) client = *kind->as_string();
    }
    json::Object accepted;
    accepted.emplace("authenticated", true);
    accepted.emplace("protocol", 1);
    auto welcomed =
        co_await control::write_frame(stream, control::success(*hello->find("id"), json::Value(std::move(accepted))));
    if (!welcomed) co_return;
    // Reader and writer each own and close a descriptor, so the writer gets a duplicate instead of
    // the same number.
    const int write_fd = ::dup(stream.native_handle());
    control::Stream write_half(stream.get_executor());
    write_half.assign(boost::asio::local::stream_protocol(), write_fd);
    auto writer = std::make_shared<control::FramedWriter>(std::move(write_half));
    {
      std::lock_guard lock(self->mutex_);
      self->writers_[number] = writer;
      self->sockets_[number] = stream.native_handle();
    }
    for (;;) {
      auto frame = co_await control::read_frame(stream);
      if (!frame || !*frame || writer->is_closed()) break;
      auto request = json::parse(**frame);
      if (!request) break;
      Received received{.connection = number, .client = client, .request = std::move(*request)};
      Script script;
      {
        std::lock_guard lock(self->mutex_);
        // Logging comes before the answer starts, so a script already finds its own request in
        // received().
        self->log_.push_back(received);
        script = self->script_;
      }
      // Each request is answered by a task of its own, so slow answers do
      // not hold back the others.
      self->runtime_->spawn(answer(self, script, std::move(received), writer), "scripted-answer");
    }
    writer->close();
    std::lock_guard lock(self->mutex_);
    // Erased while `stream` still holds the descriptor, so close() cannot hit a number the system
    // has reused.
    self->sockets_.erase(number);
  }

  static boost::asio::awaitable<void> answer(ScriptedControl* self, Script script, Received received,
                                             std::shared_ptr<control::FramedWriter> writer) {
    // Read first, because `received` is moved into the closure below.
    const int number = received.connection;
    auto work = [script = std::move(script), received = std::move(received)] { return script(received); };
    auto runtime = runtime::Runtime::current();
    std::vector<std::string> frames = co_await runtime->spawn_blocking(std::move(work));
    for (const std::string& frame : frames) {
      // Frames after this one are dropped: "a", "<close>", "b" sends only a.
      if (frame == "<close>") {
        self->close(number);
        co_return;
      }
      auto sent = co_await writer->send_text(frame);
      if (!sent) co_return;
    }
  }

  Script script_;
  std::filesystem::path dir_;
  bool owned_ = false;
  // Declared before listener_, so the listener is destroyed while the runtime object still exists.
  std::unique_ptr<runtime::Runtime> runtime_;
  std::optional<boost::asio::local::stream_protocol::acceptor> listener_;
  mutable std::mutex mutex_;
  std::vector<Received> log_;
  std::map<int, std::shared_ptr<control::FramedWriter>> writers_;
  std::map<int, int> sockets_;  // connection -> its socket's descriptor
  int next_connection_ = 0;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SCRIPTED_CONTROL_H_
