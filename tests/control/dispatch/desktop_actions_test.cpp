// The actions that read the desktop, through the dispatcher over the real
// core: check-and-speak under the session's lock, the output devices, and
// get_available_voices against the HTTP fake (the cache, refresh, the key,
// the language filter, an address changed during the fetch, a locked
// history).
#include <gtest/gtest.h>

#include <string>

#include "TovuNative/testing.h"
#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "storage/db/credentials/save.h"
#include "storage/db/credentials/state.h"
#include "storage/secrets/minimax.h"
#include "support/control_server.h"
#include "support/fakes/http_server.h"

namespace tovu::control::dispatch {
namespace {

using testing::ControlServer;
using testing::fakes::HttpServer;
using testing::fakes::Reply;

app::core::Core& core() { return *ControlServer::get().state().core; }

Answer run(std::string_view method, std::string_view params) {
  return ControlServer::get().run(dispatch(core(), std::string(method), *json::parse(params)));
}

std::string text(const Answer& answer) { return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error().message; }

constexpr std::string_view kList =
    R"({"base_resp":{"status_code":0},"system_voice":[)"
    R"({"voice_id":"Chinese (Mandarin)_Gentleman","voice_name":"绅士","description":["温润男声"]},)"
    R"({"voice_id":"English_Graceful_Lady","voice_name":"Lady","description":"A graceful voice"}]})";

void save_key(const std::string& url, const std::string& key) {
  auto slot = storage::secrets::minimax_origin_slot(url);
  ASSERT_TRUE(slot) << slot.error().message;
  storage::db::credentials::CredentialSave save;
  save.name = *slot;
  save.value = key;
  auto saved = ControlServer::get().run(core().db().save_credential(save));
  ASSERT_TRUE(saved) << saved.error().message;
}

void use(const std::string& url, const std::string& language) {
  auto settings = core().settings().lock_anyway();
  settings->speech.provider = "openai";  // the list is MiniMax's whatever speaks
  settings->speech.base_url = url;
  settings->output_language = language;
}

// A voice service on loopback with a key saved for it, in use for "zh".
struct VoiceService : ::testing::Test {
  void use_key(const std::string& key) {
    testing::fakes::clear_proxy_environment();
    save_key(url, key);
    use(url, "zh");
  }
  HttpServer server;
  const std::string url = server.base_url() + "/v1/t2a_v2";
};

using AvailableVoices = VoiceService;

TEST_F(AvailableVoices, FetchesOnceAnswersTheOutputLanguageAndFetchesAgainWhenAsked) {
  use_key("mm-one");
  server.set_handler([](const testing::fakes::RecordedRequest&) { return Reply::json(std::string(kList)); });

  EXPECT_EQ(text(run("get_available_voices", "{}")),
            R"(ok [{"description":["温润男声"],"id":"Chinese (Mandarin)_Gentleman","kind":"system","language":"zh","name":"绅士"}])");
  ASSERT_EQ(server.request_count(), 1u);
  const auto request = server.requests().front();
  EXPECT_EQ(request.target, "/v1/get_voice");
  EXPECT_EQ(request.header("Authorization"), "Bearer mm-one");
  EXPECT_EQ(*json::parse(request.body), *json::parse(R"({"voice_type":"system"})"));

  // The cached list, filtered for the other language, without a request.
  use(url, "en");
  auto english = run("get_available_voices", R"({"refresh":false})");
  ASSERT_TRUE(english) << english.error().message;
  ASSERT_EQ(english->as_array()->size(), 1u);
  EXPECT_EQ(*english->as_array()->front().find("id"), "English_Graceful_Lady");
  EXPECT_EQ(server.request_count(), 1u);

  EXPECT_TRUE(run("get_available_voices", R"({"refresh":true})"));
  EXPECT_EQ(server.request_count(), 2u);

  // Another key is another cache entry.
  save_key(url, "mm-two");
  EXPECT_TRUE(run("get_available_voices", "{}"));
  EXPECT_EQ(server.request_count(), 3u);
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer mm-two");
}

TEST_F(AvailableVoices, AnAddressChangedDuringTheFetchIsRefused) {
  use_key("mm-three");
  server.set_handler([this](const testing::fakes::RecordedRequest&) {
    core().settings().lock_anyway()->speech.base_url = url + "/moved";
    return Reply::json(std::string(kList));
  });
  EXPECT_EQ(text(run("get_available_voices", R"({"refresh":true})")), "err 服务地址已更改，请刷新音色列表");
  // The list stays cached under the address it was fetched for.
  use(url, "zh");
  EXPECT_EQ(text(run("get_available_voices", "{}")).substr(0, 4), "ok [");
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(AvailableVoices, ALockedHistoryIsRefusedBeforeAnyRequest) {
  use_key("mm-four");
  core().runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  EXPECT_EQ(text(run("get_available_voices", R"({"refresh":true})")), "err 请先解锁历史消息");
  core().runtime().lock_anyway()->history = app::history::HistoryLock();
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(CheckAndSpeak, IsRefusedWhileTheSessionIsLocked) {
  auto& fake = tovu::native::testing::use_fake();
  fake.set([](tovu::native::testing::FakeReadings& r) { r.blocked = true; });
  EXPECT_EQ(text(run("check_and_speak", "{}")), "err 请先解锁电脑");
  fake.set([](tovu::native::testing::FakeReadings& r) { r.blocked = false; });
  EXPECT_EQ(text(run("check_and_speak", "{}")).substr(0, 3), "ok ");
  tovu::native::testing::use_linux();
}

TEST(OutputDevices, ListTheSoundServersOutputsWithTheDefaultMarked) {
  auto devices = run("get_output_devices", "{}");
  ASSERT_TRUE(devices) << devices.error().message;
  ASSERT_TRUE(devices->is_array());
  // Without a sound server here: the null output alone, as the default.
  ASSERT_FALSE(devices->as_array()->empty());
  std::size_t defaults = 0;
  for (const json::Value& device : *devices->as_array()) {
    EXPECT_EQ(*device.find("id"), *device.find("name"));
    if (*device.find("is_default") == true) ++defaults;
  }
  EXPECT_EQ(defaults, 1u);
}

}  // namespace
}  // namespace tovu::control::dispatch
