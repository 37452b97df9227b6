// The GUI's client against a scripted service: `Answers`, a script that
// answers each method with the frame its entry gives (a JSON result, default
// {}, or "error:code:message"; events.next waits a moment and answers no
// event), and `ScriptedGui`, a started GuiClient on it with its window shown.
#ifndef TOVU_TESTS_SUPPORT_SCRIPTED_GUI_H_
#define TOVU_TESTS_SUPPORT_SCRIPTED_GUI_H_

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/gui_client/gui_client.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/shared_client.h"
#include "support/fake_shell.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::testing {

// Connects a GuiClient to a ScriptedControl over its socket, with answers the test can change
// while both run. A request goes from call through the client to the service, whose script looks
// up the method in the shared Answers; last then shows what arrived. The table is read on the
// service's threads and written by the test, hence its mutex.
struct Answers {
  std::mutex mutex;
  std::map<std::string, std::string> by_method;
  void set(const std::string& method, const std::string& answer) {
    std::lock_guard lock(mutex);
    by_method[method] = answer;
  }
  std::vector<std::string> operator()(const ScriptedControl::Received& r) {
    std::string answer = "{}";
    {
      std::lock_guard lock(mutex);
      if (auto found = by_method.find(r.method()); found != by_method.end()) answer = found->second;
    }
    // This replaces whatever entry was set for events.next.
    if (r.method() == "events.next") {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      answer = R"({"event":null})";
    }
    if (answer.starts_with("error:")) {
      // For "error:busy:try later" the code starts at 6 and the colon is at 10, giving "busy" and
      // "try later". Further colons stay in the message.
      const auto colon = answer.find(':', 6);
      return {ScriptedControl::error(r, answer.substr(6, colon - 6), answer.substr(colon + 1))};
    }
    // An entry without the error prefix must be valid JSON.
    return {ScriptedControl::result(r, *json::parse(answer))};
  }
};

struct ScriptedGui {
  using Received = ScriptedControl::Received;
  // The script captures the shared pointer, so each copy of it sees later calls to set on
  // `answers`.
  explicit ScriptedGui(bool subscribe = true)
      : answers(std::make_shared<Answers>()), fake([a = answers](const Received& r) { return (*a)(r); }) {
    using namespace std::chrono_literals;
    client = app::gui_client::GuiClient::create(*runtime, fake.data_dir(),
                                                app::gui_client::Options{.connect = control::shared_connector(*runtime),
                                                                         .heartbeat_interval = 3600s,
                                                                         .subscription_wait = 300ms});
    client->observe_window(app::gui_client::WindowState{.visible = true, .focused = true, .minimized = false},
                           nullptr);
    if (subscribe) {
      client->start(shell);
      EXPECT_TRUE(eventually([&] { return client->subscribed(); }, 10s));
    }
  }
  // Stops the client while the shell, runtime and service it uses still exist.
  ~ScriptedGui() { client->stop(); }
  Result<json::Value> call(std::string method, std::string_view params = "{}",
                           std::optional<std::uint64_t> revision = std::nullopt) {
    return runtime::block_on(*runtime, client->request(std::move(method), *json::parse(params), revision));
  }
  // The last request of `method` the service saw.
  Received last(std::string_view method) {
    auto seen = fake.received(method);
    EXPECT_FALSE(seen.empty()) << method;
    // The failed expectation does not return, so an empty Received stands in for the missing
    // request.
    return seen.empty() ? Received{} : seen.back();
  }
  // Has to stay ahead of `fake`, whose initialiser copies it.
  std::shared_ptr<Answers> answers;
  ScriptedControl fake;
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
  std::shared_ptr<app::gui_client::GuiClient> client;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SCRIPTED_GUI_H_
