// The real service takes items whatever their text holds: an item with
// U+0000 through the local API and the control socket, then the ordinary
// items after it, are all stored, found and answered.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <string>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "support/control_call.h"
#include "support/curl.h"
#include "support/service_process.h"

namespace tovu {
namespace {

using testing::eventually;
using testing::read_file;

// Each test gets its own service process, with the local API on a loopback port and an enabled
// webhook source whose token authorises the HTTP calls.
class ServiceIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    boost::asio::io_context io;
    // Binding to port 0 lets the system choose a free port. The number has to be read before the
    // close, and the probe closed before the service can bind the same port.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
    port_ = std::to_string(probe.local_endpoint().port());
    probe.close();
    std::filesystem::create_directories(dir_.path() / "r");
    process::Environment environment = process::copy_environment({"PATH", "LANG", "HOME"});
    environment.emplace_back("TOVU_API_ENABLED", "true");
    environment.emplace_back("TOVU_API_HOST", "127.0.0.1");
    environment.emplace_back("TOVU_API_PORT", port_);
    service_ = std::make_unique<testing::ServiceProcess>(
        std::vector<std::string>{"--data-dir", data().string(), "--resources", (dir_.path() / "r").string(),
                                 "--background"},
        std::move(environment));
    // curl reports status 000 when it got no HTTP answer. Any real status will do here, even a
    // refusal, since token_ is still empty at this point.
    ASSERT_TRUE(eventually([&] {
      return read_file(data() / "logs/tovu-service.log").find("SERVICE_CONTROL_READY") != std::string::npos &&
             !curl("/v1/health", "").ends_with("000");
    }));
    // A webhook source of the user's, switched on.
    auto created = testing::call(data(), "create_source", "source-1", *json::parse(R"({"name":"hooks","kind":"webhook"})"));
    ASSERT_TRUE(created) << created.error().message;
    // Accepts the created source either wrapped in "value" or as the answer itself.
    const json::Value* made = created->find("value") ? created->find("value") : &*created;
    token_ = *made->find("token")->as_string();
    json::Value enable = json::Value::object();
    // The whole source is sent back as it was created, with only its enabled flag changed.
    enable["source"] = *made->find("source");
    enable["source"]["enabled"] = true;
    auto enabled = testing::call(data(), "save_source", "source-2", enable);
    ASSERT_TRUE(enabled) << enabled.error().message;
  }
  // This also runs when an ASSERT in SetUp fails; service_ is set before the first of them, so
  // there is a process to stop.
  void TearDown() override {
    service_->signal(SIGTERM);
    EXPECT_EQ(service_->wait().exit.code, 0);
  }

  std::filesystem::path data() const { return dir_.path() / "d"; }

  // The answer's status line and body (curl's -w puts the status last).
  std::string curl(const std::string& path, const std::string& body) {
    std::vector<std::string> args = {"-s", "-w", "\n%{http_code}", "http://127.0.0.1:" + port_ + path,
                                     "-H", "Authorization: Bearer " + token_};
    // Without a body curl sends a GET, as for the health check; --data-binary turns the request
    // into a POST.
    if (!body.empty()) {
      args.insert(args.end(), {"-H", "Content-Type: application/json", "--data-binary", body});
    }
    return testing::curl(std::move(args));
  }
  // Whether the route took the item in (202 with its job).
  bool post(const std::string& route, const std::string& text) {
    // JSON writes U+0000 as an escape, so the text survives being passed as a command line
    // argument, which could not hold the raw character.
    json::Value body = json::Value::object();
    body["title"] = text;
    body["text"] = text;
    const std::string answer = curl(route, json::write_compact(body));
    return answer.ends_with("\n202") && answer.find("\"job_id\"") != std::string::npos;
  }
  bool submit(const std::string& text) {
    json::Value params = json::Value::object();
    params["text"] = text;
    // The counter gives each submission a request id of its own, so that none repeats an earlier
    // one.
    auto answer = testing::call(data(), "submit_speech", "submit-" + std::to_string(++calls_), params);
    return answer.has_value();
  }
  // Sends all the items even after a refusal and returns how many were taken, so 29 of 30 shows a
  // single loss. "submit_speech" is no HTTP path and goes over the control socket.
  int accepted(const std::string& route, int count) {
    int stored = 0;
    for (int i = 0; i < count; ++i) {
      const std::string text = "ordinary " + route + " " + std::to_string(i);
      stored += route == "submit_speech" ? submit(text) : post(route, text);
    }
    return stored;
  }

  // Declared first and so destroyed last, after the service process that works in it.
  testing::ShortTempDir dir_;
  std::string port_;
  std::string token_;
  std::unique_ptr<testing::ServiceProcess> service_;
  int calls_ = 0;
};

TEST_F(ServiceIntake, AnItemHoldingNulStopsNoLaterItem) {
  // The explicit length keeps what follows the NUL: 12 characters, the NUL and 5 more make 18. A
  // plain literal would end at "before".
  ASSERT_TRUE(post("/v1/events", std::string("event before\0after", 18)));
  ASSERT_TRUE(post("/v1/speak", std::string("speak before\0after", 18)));
  ASSERT_TRUE(submit(std::string("submitted before\0after", 22)));
  for (const std::string route : {"/v1/events", "/v1/speak", "submit_speech"}) {
    EXPECT_EQ(accepted(route, 30), 30) << route;
  }
  // Found by the characters after the NUL, from the window's list.
  json::Value query = json::Value::object();
  query["search"] = "after";
  auto listed = testing::call(data(), "messages.list", "list-1", query);
  ASSERT_TRUE(listed) << listed.error().message;
  const json::Value* items = listed->find("items");
  ASSERT_TRUE(items && items->is_array()) << json::write_compact(*listed);
  // The 90 ordinary texts, such as "ordinary /v1/events 0", do not contain "after", so exactly the
  // three NUL items match, one for each way in.
  EXPECT_EQ(items->as_array()->size(), 3u) << json::write_compact(*listed);
}

}  // namespace
}  // namespace tovu
