// Automation on the real service with its workers: a rule saved over the
// control socket runs its script once for a message the service takes in,
// with the event on the script's standard input, and a cancellation over
// the socket stops a script that sleeps.
#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "domain/model/clock.h"
#include "storage/db/automation.h"
#include "storage/db_fixture.h"
#include "support/control_call.h"
#include "support/curl.h"
#include "support/service_process.h"

namespace tovu {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::read_file;

// Runs one service process on a temporary directory and talks to it over its control socket. Since
// the workers act on their own time, results are polled with eventually() instead of being read
// once.
class ServiceAutomation : public ::testing::Test {
 protected:
  ServiceAutomation() { std::filesystem::create_directories(dir_.path() / "r"); }

  std::filesystem::path data() const { return dir_.path() / "d"; }
  std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }

  void start() {
    service_ = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{
        "--data-dir", data().string(), "--resources", (dir_.path() / "r").string(), "--background"});
    // Waits for the log line and then for a socket that accepts a connection, so that the first
    // call of a test does not arrive too early. The file may not exist yet on the first rounds.
    EXPECT_TRUE(eventually([&] {
      if (read_file(data() / "logs/tovu-service.log").find("SERVICE_CONTROL_READY workers=true") == std::string::npos) {
        return false;
      }
      const int fd = testing::connect_unix(data() / "control/owner.sock");
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }));
  }
  void stop() {
    service_->signal(SIGTERM);
    // Also checks that SIGTERM leads to an orderly exit with code 0.
    EXPECT_EQ(service_->wait().exit.code, 0);
  }

  std::string script(const std::string& name, const std::string& body) {
    const auto path = file(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  // An answer holding both "operation" and "value" is an envelope and is reduced to its value; any
  // other answer, an error included, passes through unchanged. `params` must be valid JSON, since
  // the parse result is used unchecked.
  Result<json::Value> call(const std::string& method, const std::string& key, const std::string& params) {
    auto answer = testing::call(data(), method, key, *json::parse(params));
    if (answer && answer->find("operation") && answer->find("value")) return *answer->find("value");
    return answer;
  }
  // The empty id asks for a new rule, whose id is taken from the answer. Name and program are
  // pasted into the JSON without escaping, so they must hold no quotes or backslashes. A failed
  // save is reported and gives an empty id.
  std::string save_rule(const std::string& name, const std::string& program) {
    auto saved = call("save_automation", "save-" + name,
                      R"({"rule":{"id":"","name":")" + name + R"(","trigger":"message.received","enabled":true,)"
                      R"("executable":")" + program + R"(","args":[],"timeout_seconds":60}})");
    EXPECT_TRUE(saved) << saved.error().message;
    return saved ? *saved->find("id")->as_string() : std::string();
  }
  void post_message(const std::string& text) {
    // Due in 3,600,000 ms, one hour ahead: the rule has to run when the message is taken in, long
    // before the reminder is due.
    const std::int64_t at = domain::model::now_ms() + 3'600'000;
    auto made = call("create_reminder", "post-" + text,
                     R"({"text":")" + text + R"(","at":)" + std::to_string(at) + "}");
    ASSERT_TRUE(made) << made.error().message;
  }
  // The run of the rule, once one exists.
  std::string run_of(const std::string& rule_id) {
    std::string found;
    EXPECT_TRUE(eventually([&] {
      // The counter gives each poll its own key.
      auto page = call("get_automation_runs", "runs-" + rule_id + std::to_string(++pages_), "{}");
      if (!page) return false;
      for (const json::Value& item : *page->find("items")->as_array()) {
        // Runs of other rules are skipped, which matters once two rules react to the same message.
        // With several runs of this rule on the page, the last one listed wins.
        if (*item.find("rule_id")->as_string() == rule_id) found = *item.find("id")->as_string();
      }
      return !found.empty();
    }));
    return found;
  }
  // Failures come back as text in angle brackets, which equals no expected value: a poll simply
  // goes on, and a failed comparison prints the reason. The call goes past the unwrapping in
  // call() and reads the member from the top of the answer.
  std::string field(const std::string& method, const std::string& id, const std::string& member) {
    auto answer = testing::call(data(), method, method + std::to_string(++calls_), *json::parse(R"({"id":")" + id + R"("})"));
    if (!answer) return "<" + answer.error().message + ">";
    const json::Value* value = answer->find(member);
    return value && value->as_string() ? *value->as_string() : "<none>";
  }

  // Declared before the service, so it is destroyed after it and the directory outlasts the
  // process object. The control socket lies below this path, and Unix socket paths have a small
  // length limit.
  testing::ShortTempDir dir_;
  std::unique_ptr<testing::ServiceProcess> service_;
  int pages_ = 0;
  int calls_ = 0;
};

TEST_F(ServiceAutomation, AMessageRunsTheRuleAndACancellationStopsTheScript) {
  start();
  // The script copies its standard input to a file and prints "ran" without a newline, so the
  // output can be compared exactly.
  const std::string echo = save_rule("echo", script("echo.sh", "cat > " + file("in").string() + "; printf ran"));
  post_message("first");
  const std::string first = run_of(echo);
  EXPECT_TRUE(eventually([&] { return field("automations.run", first, "state") == "succeeded"; }));
  EXPECT_EQ(field("automations.run", first, "output"), "ran");
  // Read before the second message: the echo rule stays enabled, so that message runs it again and
  // overwrites the file.
  const std::string input = read_file(file("in"));
  EXPECT_TRUE(input.starts_with(R"({"data":{"job_id":")")) << input;
  // The event is a single line with a newline at its end. A message made over the control socket
  // has the source "local-ui".
  EXPECT_TRUE(input.ends_with(R"(},"event":"message.received","source_id":"local-ui"})" "\n")) << input;
  EXPECT_NE(input.find(R"("title":"first")"), std::string::npos) << input;

  // $$ is the shell's own process id, written before the sleep so that the test can watch the
  // process.
  const std::string slow = save_rule("slow", script("slow.sh", "echo $$ > " + file("pid").string() + "; sleep 60"));
  post_message("second");
  const std::string sleeping = run_of(slow);
  // The newline shows that the id is written completely and that the script is running when the
  // cancellation comes.
  ASSERT_TRUE(eventually([&] { return read_file(file("pid")).find('\n') != std::string::npos; }));
  const pid_t pid = static_cast<pid_t>(std::stol(read_file(file("pid"))));
  auto cancelled = testing::call(data(), "operations.cancel", "cancel-1", *json::parse(R"({"id":")" + sleeping + R"("})"));
  ASSERT_TRUE(cancelled) << cancelled.error().message;
  // The limit of 5 s is far below the script's 60 s sleep and the rule's 60 s timeout, so neither
  // can be what ended the run.
  EXPECT_TRUE(eventually([&] { return field("automations.run", sleeping, "state") == "outcome_unknown"; }, 5s));
  EXPECT_EQ(field("automations.run", sleeping, "error"), std::string(storage::db::automation::kStoppedOnRequest));
  // A run's id also names its operation: it serves to cancel it and to look it up here.
  EXPECT_EQ(field("operations.get", sleeping, "state"), "outcome_unknown");
  // Signal 0 sends nothing and just tests whether the process exists. An ended child that nobody
  // has waited for still counts as existing, so this also needs the script to be reaped.
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0; }, 5s));
  stop();
}

// A script on this machine posts an event to the local API with its
// source's token; the rule runs once with that event and that source.
TEST_F(ServiceAutomation, AnEventPostedToTheLocalApiRunsTheRule) {
  start();
  boost::asio::io_context io;
  // Port 0 lets the system choose a free port. The probe is closed before the settings are saved,
  // because the service has to listen there itself.
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  const std::string port = std::to_string(probe.local_endpoint().port());
  probe.close();
  auto settings = testing::call(data(), "settings.get", "settings-1", json::Value::object());
  ASSERT_TRUE(settings) << settings.error().message;
  // The update carries the revision just read from the settings.
  auto saved = testing::call(data(), "update_settings", "settings-2",
                             *json::parse(R"({"patch":{"server":{"enabled":true,"host":"127.0.0.1","port":)" + port + "}}}"),
                             settings->find("revision")->as_u64());
  ASSERT_TRUE(saved) << saved.error().message;

  auto created = call("create_source", "source-1", R"({"name":"hooks","kind":"webhook"})");
  ASSERT_TRUE(created) << created.error().message;
  const std::string token = *created->find("token")->as_string();
  json::Value source = *created->find("source");
  const std::string source_id = *source.find("id")->as_string();
  source["enabled"] = true;  // a new source starts switched off
  json::Value enable = json::Value::object();
  // The whole source goes back as it was received, with just `enabled` changed.
  enable["source"] = std::move(source);
  auto enabled = testing::call(data(), "save_source", "source-2", enable);
  ASSERT_TRUE(enabled) << enabled.error().message;

  // Saved before the event is posted, so that the rule exists when the event comes in.
  const std::string rule = save_rule("echo", script("echo.sh", "cat > " + file("in").string() + "; printf ran"));
  // With --fail-with-body curl treats an HTTP error as a failure but still prints the response,
  // which the assertion below can then show.
  const std::string answer = testing::curl({"--fail-with-body", "http://127.0.0.1:" + port + "/v1/events", "-H",
                                            "Authorization: Bearer " + token, "-H", "Content-Type: application/json",
                                            "--data", R"({"title":"Build","text":"The build is green"})"});
  ASSERT_NE(answer.find("job_id"), std::string::npos) << answer;
  const std::string run = run_of(rule);
  EXPECT_TRUE(eventually([&] { return field("automations.run", run, "state") == "succeeded"; }));
  EXPECT_EQ(field("automations.run", run, "output"), "ran");
  const std::string input = read_file(file("in"));
  // The event names the created source by its id, where the first test saw "local-ui".
  EXPECT_TRUE(input.ends_with(R"(,"event":"message.received","source_id":")" + source_id + "\"}\n")) << input;
  EXPECT_NE(input.find("The build is green"), std::string::npos) << input;
  stop();
}

}  // namespace
}  // namespace tovu
