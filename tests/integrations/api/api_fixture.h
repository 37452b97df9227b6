// The local API under test: one core on a temporary data directory for the
// whole program, a `serve` task per test on a free loopback port with the
// limits the test chose, webhook sources with known tokens, and two
// clients: libcurl for ordinary requests and a raw socket for what curl
// would tidy up.
#ifndef TOVU_TESTS_INTEGRATIONS_API_API_FIXTURE_H_
#define TOVU_TESTS_INTEGRATIONS_API_API_FIXTURE_H_

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/audio_output.h"
#include "app/core/core.h"
#include "app/local_api.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "integrations/api/api.h"
#include "support/core_data_dir.h"
#include "support/service_process.h"
#include "support/source_record.h"
#include "support/started_core.h"

namespace tovu::testing {

using namespace std::chrono_literals;

inline constexpr std::string_view kTokenA = "tovu_token_of_source_a_0123456789abcdef";
inline constexpr std::string_view kTokenB = "tovu_token_of_source_b_0123456789abcdef";

class ApiHarness : public StartedCore {
 public:
  static ApiHarness& get() {
    static ApiHarness* harness = new ApiHarness();  // lives to the end
    return *harness;
  }

  // Saves a source with the token (none: without one).
  void put_source(const std::string& id, const std::string& kind, bool enabled, std::optional<std::string> token) {
    auto source = source_record(id, kind, id);
    source.enabled = enabled;
    auto saved = run(core().db().save_source(std::move(source), std::move(token)));
    ASSERT_TRUE(saved.has_value()) << saved.error().message;
  }

 private:
  ApiHarness() {
    start(core_data_dir("tovu-api", {}), std::make_shared<app::core::SilentOutput>(), nullptr);
    put_source("hook-a", "webhook", true, std::string(kTokenA));
    put_source("hook-b", "webhook", true, std::string(kTokenB));
  }
};

// A port nothing listens on at the moment.
inline std::uint16_t free_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  return probe.local_endpoint().port();
}

// Whether something accepts a connection on 127.0.0.1:port.
inline bool listening(std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
  return !error;
}

struct Reply {
  long status = 0;
  std::string body;
  std::string headers;  // the raw header block, lower-cased names left as sent
  std::string error() const {
    auto value = json::parse(body);
    const json::Value* message = value ? value->find("error") : nullptr;
    return message && message->as_string() ? *message->as_string() : "<" + body + ">";
  }
  json::Value json() const { return json::parse(body).value_or(json::Value()); }
  std::string text(std::string_view key) const {
    const json::Value value = json();
    const json::Value* member = value.find(key);
    return member && member->as_string() ? *member->as_string() : std::string();
  }
};

struct Call {
  std::string method = "GET";
  std::string path = "/v1/health";
  std::optional<std::string> token;
  std::optional<std::string> body;  // sent as application/json unless a Content-Type header says otherwise
  std::vector<std::string> headers;
  std::string from;  // the client's address (127.0.0.x); empty: any
};

inline std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

inline Reply send(std::uint16_t port, const Call& call) {
  Reply reply;
  CURL* curl = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + call.path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20'000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  if (!call.from.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, ("host!" + call.from).c_str());
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Expect:");
  bool typed = false;
  for (const auto& header : call.headers) {
    headers = curl_slist_append(headers, header.c_str());
    typed |= header.starts_with("Content-Type:");
  }
  if (call.token) headers = curl_slist_append(headers, ("Authorization: Bearer " + *call.token).c_str());
  if (call.body) {
    if (!typed) headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// A TCP connection from `from` to 127.0.0.1:port, or -1.
inline int connect_from(std::uint16_t port, const std::string& from = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads until the peer closes (or the 20 s receive limit).
inline std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// The bytes sent as they are; the whole answer, read until the server closes.
inline std::string raw(std::uint16_t port, std::string_view bytes, const std::string& from = "127.0.0.1") {
  const int fd = connect_from(port, from);
  if (fd < 0) return "";
  send_all(fd, bytes);
  std::string answer = read_to_end(fd);
  ::close(fd);
  return answer;
}

// A request head with "Connection: close" and the extra header lines.
inline std::string head(std::string_view request_line, std::string_view extra) {
  return std::string(request_line) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + std::string(extra) +
         "\r\n";
}

// The local API serving on a port of its own, with the test's limits and
// host, for one test.
class ApiTest : public ::testing::Test {
 protected:
  ApiTest() : harness(ApiHarness::get()), core(harness.core()) {}
  ~ApiTest() override { stop(); }

  // Points the server settings at a fresh port and starts serving; waits
  // until it listens.
  void serve(integrations::api::Limits limits = fast(), std::function<void(integrations::api::Host&)> adjust = {}) {
    port = free_port();
    {
      auto settings = core.settings().lock_anyway();
      settings->server.enabled = true;
      settings->server.host = "127.0.0.1";
      settings->server.port = port;
    }
    auto host = app::local_api::host(harness.shared());
    if (adjust) adjust(host);
    task = harness.runtime().spawn(integrations::api::serve(std::move(host), limits), "api-test");
    ASSERT_TRUE(eventually([&] { return running_on(port); }));
  }

  void stop() {
    task.abort();
    (void)task.join_blocking();
    auto runtime = core.runtime().lock_anyway();
    runtime->api_running = false;
    runtime->api_bound.reset();
    runtime->api_error.reset();
  }

  // The listener limits shortened for tests: polls of 100 ms, retries
  // every 200 ms.
  static integrations::api::Limits fast() {
    integrations::api::Limits limits;
    limits.settings_poll = 100ms;
    limits.bind_retry = 200ms;
    return limits;
  }

  bool running_on(std::uint16_t on) {
    auto runtime = core.runtime().lock_anyway();
    return runtime->api_running && runtime->api_bound && runtime->api_bound->second == on;
  }
  std::optional<std::string> listener_error() { return core.runtime().lock_anyway()->api_error; }

  Reply call(Call what) { return send(port, what); }
  Reply get(std::string path, std::optional<std::string> token = std::string(kTokenA)) {
    Call what;
    what.path = std::move(path);
    what.token = std::move(token);
    return send(port, what);
  }
  Reply post(std::string path, std::string body, std::optional<std::string> token = std::string(kTokenA),
             std::vector<std::string> headers = {}) {
    Call what;
    what.method = "POST";
    what.path = std::move(path);
    what.body = std::move(body);
    what.token = std::move(token);
    what.headers = std::move(headers);
    return send(port, what);
  }

  ApiHarness& harness;
  app::core::Core& core;
  std::uint16_t port = 0;
  runtime::TaskHandle task;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_INTEGRATIONS_API_API_FIXTURE_H_
