// What the speech providers' send tests share: the loopback HTTP fake, a
// valid MP3 to answer with, the provider settings each fixture fills in,
// and the check of a table of failing replies.
#ifndef TOVU_TESTS_SUPPORT_SPEECH_SEND_H_
#define TOVU_TESTS_SUPPORT_SPEECH_SEND_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "integrations/services/speech/provider.h"
#include "support/audio_fixtures.h"
#include "support/fakes/http_server.h"

namespace tovu::testing {

class SpeechSendTest : public ::testing::Test {
 protected:
  using Reply = fakes::Reply;

  // A failing reply with the failure text and kind it must give.
  struct Failure {
    Reply reply;
    std::string message;
    integrations::services::speech::provider::SpeechErrorKind kind;
  };

  void SetUp() override {
    fakes::clear_proxy_environment();
    mp3_ = mp3_tone();
    ASSERT_FALSE(mp3_.empty());
  }

  std::string mp3_text() const { return std::string(mp3_.begin(), mp3_.end()); }

  // Each reply in turn answers one call of `speak`, which must fail with
  // the reply's text and kind.
  void expect_failures(std::span<const Failure> failures,
                       const std::function<integrations::services::speech::provider::SpeechResult()>& speak) {
    for (const Failure& failure : failures) {
      server_.push(failure.reply);
      auto audio = speak();
      ASSERT_FALSE(audio) << failure.message;
      EXPECT_EQ(audio.error().message, failure.message);
      EXPECT_EQ(audio.error().kind, failure.kind) << failure.message;
    }
  }

  fakes::HttpServer server_;
  integrations::services::speech::provider::Settings settings_;
  std::vector<std::uint8_t> mp3_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SPEECH_SEND_H_
