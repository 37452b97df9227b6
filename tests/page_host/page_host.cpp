// page_host --data-dir DIR: the page's test host. It serves the embedded
// page on 127.0.0.1 with the window shell's content policy, and runs the
// real commands on a GuiClient of DIR. Lines on standard streams, JSON each:
//   out  {"port":N,"bridge":"…"}                       once, when serving; the
//                                                      shell's bridge script
//   in   {"id":N,"cmd":"set_muted","args":{...}}       a page call
//   out  {"id":N,"reply":{"ok":true,"value":...}}      its reply
//   out  {"event":"tovu:changed","payload":{...}}      a page event
// The page reaches the host through the test's binding; end of input ends it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "app/commands/commands.h"
#include "app/gui_client/gui_client.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/shared_client.h"
#include "desktop/assets.h"
#include "desktop/page.h"

namespace {

using namespace tovu;

std::mutex g_out;
void print(const json::Value& line) {
  std::lock_guard lock(g_out);
  std::cout << json::write_compact(line) << '\n' << std::flush;
}

class HostShell : public app::gui_client::Shell {
 public:
  void emit(std::string_view event, json::Value payload) override {
    json::Object line;
    line.emplace("event", std::string(event));
    line.emplace("payload", std::move(payload));
    print(json::Value(std::move(line)));
  }
  std::optional<app::gui_client::WindowState> window_state() override {
    return app::gui_client::WindowState{.visible = true, .focused = true, .minimized = false};
  }
  void show_and_focus() override {}
  void request_exit(int) override {}
};

void send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// One GET per connection: the asset of the path, "/" as index.html.
void serve(int listener) {
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    const auto first = request.find(' ');
    const auto second = request.find(' ', first + 1);
    std::string path = first == std::string::npos ? "/" : request.substr(first + 1, second - first - 1);
    path = path.substr(0, path.find('?'));
    const std::string key = path == "/" ? "index.html" : path.substr(1);
    const desktop::EmbeddedAsset* asset = desktop::find_asset(key);
    std::string head;
    std::string body;
    if (asset) {
      body = desktop::decode_asset(*asset);
      head = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(asset->mime_type) + "\r\n";
    } else {
      head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
    }
    head += "Content-Security-Policy: " + std::string(desktop::content_security_policy()) +
            "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n";
    send_all(fd, head + body);
    ::close(fd);
  }
}

boost::asio::awaitable<void> answer(app::commands::Context context, json::Value id, std::string name,
                                    json::Value args) {
  auto outcome = co_await desktop::run_command(std::move(context), std::move(name), std::move(args));
  json::Object line;
  line.emplace("id", std::move(id));
  line.emplace("reply", desktop::bridge_reply(outcome));
  print(json::Value(std::move(line)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--data-dir") {
    std::fputs("usage: page_host --data-dir DIR\n", stderr);
    return 2;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("page_host");
    return 1;
  }
  std::thread(serve, listener).detach();

  auto runtime = std::move(*runtime::Runtime::create());
  auto client = app::gui_client::GuiClient::create(*runtime, argv[2],
                                                   app::gui_client::Options{.connect = control::shared_connector(*runtime)});
  auto shell = std::make_shared<HostShell>();
  client->observe_window(*shell->window_state(), nullptr);
  client->start(shell);
  const app::commands::Context context{.core = client, .desktop = nullptr};
  {
    json::Object ready;
    ready.emplace("port", static_cast<std::uint64_t>(ntohs(address.sin_port)));
    ready.emplace("bridge", std::string(desktop::bridge_script()));
    print(json::Value(std::move(ready)));
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    auto call = json::parse(line);
    if (!call || !call->is_object()) continue;
    const json::Value* id = call->find("id");
    const json::Value* name = call->find("cmd");
    const json::Value* args = call->find("args");
    if (!id || !name || !name->as_string()) continue;
    if (*name->as_string() == "report_operation_failure") {
      json::Object reply;
      reply.emplace("id", *id);
      reply.emplace("reply", desktop::bridge_reply(app::commands::report_failure(args ? *args : json::Value::object())));
      print(json::Value(std::move(reply)));
      continue;
    }
    runtime->spawn(answer(context, *id, *name->as_string(), args ? *args : json::Value::object()), "page-call");
  }
  client->stop();
  runtime->shutdown(std::chrono::seconds(5));
  return 0;
}
