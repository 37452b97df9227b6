// The providers' own key reads: the secret of the OpenAI slot or of the
// MiniMax origin, from the process-wide environment store (installed once
// for this program).
#include <gtest/gtest.h>

#include "base/digest.h"
#include "base/runtime/runtime.h"
#include "integrations/services/http/client.h"
#include "integrations/services/speech/minimax.h"
#include "integrations/services/speech/openai.h"
#include "storage/db_fixture.h"
#include "storage/env_file/store.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/names.h"
#include "support/audio_fixtures.h"
#include "support/fakes/http_server.h"

namespace tovu::integrations::services::speech {
namespace {

using testing::fakes::HttpServer;
using testing::fakes::Reply;

// Shares one HTTP server and one installed key store between the tests. Both are set up once per
// suite because the store is global to the process and the MiniMax key is tied to the address of
// this very server.
class StoredKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::fakes::clear_proxy_environment();
    // Static, so that the directory behind the global store remains after this function returns.
    static testing::TempDir dir;
    server_ = new HttpServer();
    minimax_url_ = server_->base_url() + "/v1/t2a_v2";
    // The slot name is derived from the server's own address, so the server has to be running
    // before the variables can be built.
    const std::string slot = storage::secrets::minimax_origin_slot(minimax_url_).value();
    storage::env_file::Variables process = {{"TOVU_SUMMARY_API_KEY", "sk-summary"},
                                            {*storage::secrets::environment_name(slot), "mm-stored"}};
    auto store = storage::env_file::EnvStore::open(dir.path(), std::move(process), {});
    ASSERT_TRUE(store) << store.error().message;
    // The store is opened and checked first; only a working one is made global, and a refusal to
    // install it fails the suite here.
    ASSERT_TRUE(storage::env_file::set_global(*store));
  }
  static void TearDownTestSuite() { delete server_; }

  static inline HttpServer* server_ = nullptr;
  static inline std::string minimax_url_;
};

TEST_F(StoredKeys, OpenAiReadsItsSlotOrSaysWhichKeyIsMissing) {
  const auto mp3 = testing::mp3_tone();
  provider::Settings settings;
  settings.speech.provider = "openai";
  settings.speech.openai.base_url = server_->base_url();
  settings.speech.openai.model = "tts-1";
  settings.summary.base_url = server_->base_url();
  openai::SendOptions options;
  options.client = http::build_client().value();
  const openai::OpenAiCompatibleProvider provider(options);

  // Only the summary key and the MiniMax key are in the store. Although speech and summary already
  // use the same address, the summary key is not borrowed without the setting below.
  auto missing = runtime::block_on(provider.synthesize(settings, "zh", "你好"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "OpenAI TTS API Key 尚未配置");
  EXPECT_EQ(missing.error().kind, provider::SpeechErrorKind::Permanent);

  settings.speech.openai.reuse_summary_credentials = true;
  // The reply is queued before the call, since the provider's request is answered while `block_on`
  // is still running.
  server_->push(Reply::text(200, std::string(mp3.begin(), mp3.end())));
  auto spoken = runtime::block_on(provider.synthesize(settings, "zh", "你好"));
  ASSERT_TRUE(spoken) << spoken.error().message;
  // The header the server received proves which key was used; a successful answer alone would not.
  EXPECT_EQ(server_->requests().back().header("authorization"), "Bearer sk-summary");
}

TEST_F(StoredKeys, MiniMaxReadsTheKeyOfItsOrigin) {
  const auto mp3 = testing::mp3_tone();
  provider::Settings settings;
  settings.speech.base_url = minimax_url_;
  const minimax::MiniMaxProvider provider(http::build_client().value());
  // MiniMax carries the audio as hexadecimal text inside JSON, so the MP3 bytes are encoded here
  // and the provider has to decode them.
  server_->push(Reply::json(R"({"base_resp":{"status_code":0},"data":{"status":2,"audio":")" +
                            digest::hex_lower(mp3) + R"("}})"));
  auto spoken = runtime::block_on(provider.synthesize(settings, "zh", "你好"));
  ASSERT_TRUE(spoken) << spoken.error().message;
  EXPECT_EQ(server_->requests().back().header("authorization"), "Bearer mm-stored");

  // The stored key belongs to the origin of the test server. Another origin finds no key, even
  // though one for MiniMax exists.
  settings.speech.base_url = "https://api.minimax.io/v1/t2a_v2";
  auto missing = runtime::block_on(provider.synthesize(settings, "zh", "你好"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "MiniMax API key is not configured");
  // An address that cannot be parsed gets its own message instead of the one about a missing key.
  settings.speech.base_url = "not a url";
  auto invalid = runtime::block_on(provider.synthesize(settings, "zh", "你好"));
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "无效的 MiniMax 服务地址");
  EXPECT_EQ(invalid.error().kind, provider::SpeechErrorKind::Permanent);
}

}  // namespace
}  // namespace tovu::integrations::services::speech
