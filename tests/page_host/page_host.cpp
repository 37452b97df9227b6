// page_host --data-dir DIR [--fake chat|speech|calendar]...: the page's test
// host. It serves the embedded
// page on 127.0.0.1 with the window shell's content policy, and runs the
// real commands on a GuiClient of DIR. With --agent-home HOME, manage_mcp
// works on the folder HOME as if a package were installed there: the tool
// HOME/TOVU.app/Contents/MacOS/tovu, the account's home HOME/home and a
// search path of only HOME/bin. Lines on standard streams, JSON each:
//   out  {"port":N,"bridge":"…","fakes":{...}}         once, when serving; the
//                                                      shell's bridge script and
//                                                      the fakes' addresses
//   in   {"id":N,"cmd":"set_muted","args":{...}}       a page call
//   out  {"id":N,"reply":{"ok":true,"value":...}}      its reply
//   out  {"event":"tovu:changed","payload":{...}}      a page event
//   in   {"id":N,"fake":"chat",...}                    a request to a fake
//                                                      (loopback_fakes.h), answered
//                                                      as a page call
// The page reaches the host through the test's binding; end of input ends it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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
#include "desktop/mcp_setup/manage_mcp.h"
#include "desktop/page.h"
#include "page_host/loopback_fakes.h"
#include "platform/deployment/binding.h"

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

std::filesystem::path g_agent_home;  // --agent-home, empty when not given

// manage_mcp on the --agent-home folder: its context comes from a ready
// binding of that folder's package and home, and the search path holds only
// its bin folder, so no program or file of this account is reached.
boost::asio::awaitable<Result<json::Value>> agent_home_manage_mcp(std::shared_ptr<app::gui_client::GuiClient> client,
                                                                  json::Value change, json::Value hook) {
  desktop::mcp_setup::Options options;
  options.local = [](const std::filesystem::path&) {
    platform::deployment::Binding binding;
    binding.phase = "ready";
    binding.app = g_agent_home / "TOVU.app";
    binding.login_home = g_agent_home / "home";
    return desktop::mcp_setup::Local::from_binding(binding, {.path = (g_agent_home / "bin").native()});
  };
  co_return co_await desktop::mcp_setup::manage_mcp(std::move(client), std::move(change), std::move(hook),
                                                    std::move(options));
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
  page_host::LoopbackFakes fakes;
  bool usage = argc < 3 || std::string_view(argv[1]) != "--data-dir";
  for (int i = 3; !usage && i < argc; i += 2) {
    if (std::string_view(argv[i]) == "--agent-home" && i + 1 < argc) {
      g_agent_home = argv[i + 1];
      continue;
    }
    usage = std::string_view(argv[i]) != "--fake" || i + 1 >= argc || !fakes.start(argv[i + 1]);
  }
  if (usage) {
    std::fputs("usage: page_host --data-dir DIR [--fake chat|speech|calendar]... [--agent-home DIR]\n", stderr);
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
  app::commands::Context context{.core = client, .desktop = nullptr};
  if (!g_agent_home.empty()) context.manage_mcp = agent_home_manage_mcp;
  {
    json::Object ready;
    ready.emplace("port", static_cast<std::uint64_t>(ntohs(address.sin_port)));
    ready.emplace("bridge", std::string(desktop::bridge_script()));
    ready.emplace("fakes", fakes.addresses());
    print(json::Value(std::move(ready)));
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    auto call = json::parse(line);
    if (!call || !call->is_object()) continue;
    const json::Value* id = call->find("id");
    const json::Value* name = call->find("cmd");
    const json::Value* args = call->find("args");
    if (id && call->find("fake")) {
      auto outcome = fakes.control(*call);
      json::Object reply;
      reply.emplace("ok", outcome.has_value());
      if (outcome) {
        reply.emplace("value", std::move(*outcome));
      } else {
        reply.emplace("error", outcome.error().message);
      }
      json::Object line;
      line.emplace("id", *id);
      line.emplace("reply", json::Value(std::move(reply)));
      print(json::Value(std::move(line)));
      continue;
    }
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
