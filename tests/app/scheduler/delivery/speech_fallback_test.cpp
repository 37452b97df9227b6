// What the start of a spoken part does when no speech can be made: a
// provider out of quota, another provider failure, the system voice
// failing. The OpenAI-compatible provider speaks to a loopback server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/scheduler/delivery/pass.h"
#include "delivery_fixture.h"
#include "support/audio_fixtures.h"
#include "support/fakes/http_server.h"

namespace tovu::app::scheduler::delivery {
namespace {

using testing::DeliveryTest;
using testing::fakes::Reply;

constexpr std::string_view kQuotaText = "OpenAI TTS 余额或额度不足（HTTP 402）";

class SpeechFallbackTest : public DeliveryTest {
 protected:
  SpeechFallbackTest() {
    testing::fakes::clear_proxy_environment();
    hooks.show_caption = [this](core::Core&, Job job, std::string notice) -> boost::asio::awaitable<Result<bool>> {
      shown.emplace_back(job.id, notice);
      co_return accept_caption;
    };
  }
  ~SpeechFallbackTest() override { core.runtime().lock_anyway()->tts_billing_blocked.reset(); }

  void captions(std::string mode, bool accept) {
    core.settings().lock_anyway()->caption_mode = std::move(mode);
    accept_caption = accept;
    shown.clear();
  }
  Result<bool> pass() { return harness.run(run(harness.shared(), hooks)); }
  // Nothing plays any more (the caption fallback also clears the current
  // part; an interruption leaves it to be replaced by the next start).
  bool idle(bool part_cleared) {
    auto state = core.runtime().lock_anyway();
    return !state->playback.job_id && state->playback.status == "idle" && (!part_cleared || !state->current_part);
  }

  testing::fakes::HttpServer server;
  PassHooks hooks;
  bool accept_caption = true;
  std::vector<std::pair<std::string, std::string>> shown;  // (job, notice)
};

// A quota answer records the block for the account and shows the job as a
// caption with the provider's text where captions may stand in; otherwise
// the job's playback ends with that text (the user present: failed).
// Another failure records no block.
TEST_F(SpeechFallbackTest, AQuotaAnswerFallsBackToACaptionOrEndsThePlayback) {
  struct Case {
    std::string name;
    Reply answer;
    std::string caption_mode;
    bool accept;
    std::string text;  // the provider's failure text
    bool blocked;
    bool caption;  // a caption with the provider's text was asked for
    std::optional<std::string> failed;  // none: the caption took the job over
  };
  const std::string quota(kQuotaText);
  const std::string exhausted = "OpenAI TTS 额度不足或账户余额已耗尽";
  const std::string refused = "OpenAI TTS 认证失败（HTTP 401）";
  const std::vector<Case> cases = {
      {"quota, captions as fallback", Reply::text(402), "when_muted_or_unavailable", true, quota, true, true,
       std::nullopt},
      {"quota, caption refused", Reply::text(402), "when_muted_or_unavailable", false, quota, true, true, quota},
      {"quota in the body, captions always",
       Reply::json(R"({"error":{"code":"insufficient_quota","message":"no"}})", 429), "always", true, exhausted, true,
       true, std::nullopt},
      {"quota, captions off", Reply::text(402), "off", true, quota, true, false, quota},
      {"other failure", Reply::json(R"({"error":{"message":"bad key"}})", 401), "when_muted_or_unavailable", true,
       refused, false, false, refused},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    use_openai(server.base_url());
    captions(each.caption_mode, each.accept);
    const std::string account = harness.run(core.speech_account_fingerprint());
    const std::size_t requests = server.requests().size();
    server.push(each.answer);
    put(job_of("quota", "speak", "你好。"));
    auto worked = pass();
    ASSERT_TRUE(worked) << worked.error().message;
    EXPECT_TRUE(*worked);
    ASSERT_EQ(server.requests().size(), requests + 1);
    EXPECT_EQ(server.requests().back().header("authorization"), "Bearer " + std::string(testing::kSpeechKey));
    const auto block = core.runtime().lock_anyway()->tts_billing_blocked;
    if (each.blocked) {
      EXPECT_EQ(block, std::optional(std::pair(account, each.text)));
    } else {
      EXPECT_FALSE(block);
    }
    if (each.caption) {
      EXPECT_EQ(shown, (std::vector{std::pair(std::string("quota"), each.text)}));
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_TRUE(idle(each.caption));
    const Job after = stored("quota");
    if (each.failed) {
      EXPECT_EQ(after.status, "failed");
      EXPECT_EQ(after.error, each.failed);
    } else {
      EXPECT_NE(after.status, "failed");
    }
  }
}

// While the block names the account, later jobs go to a caption with the
// recorded text, or wait with it, without asking the provider again.
TEST_F(SpeechFallbackTest, AfterAQuotaAnswerTheAccountIsNotAskedAgain) {
  use_openai(server.base_url());
  captions("when_muted_or_unavailable", true);
  server.push(Reply::text(402));
  put(job_of("first", "speak", "你好。"));
  ASSERT_TRUE(pass());
  ASSERT_EQ(server.requests().size(), 1u);
  ASSERT_TRUE(core.runtime().lock_anyway()->tts_billing_blocked);

  ASSERT_TRUE(core.db().call_blocking(
      [](storage::db::Connection& c) { return storage::db::execute(c, "DELETE FROM jobs"); }));
  shown.clear();
  put(job_of("second", "speak", "再见。"));
  ASSERT_TRUE(pass());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::pair(std::string("second"), std::string(kQuotaText)));

  captions("off", true);
  auto worked = pass();
  ASSERT_TRUE(worked) << worked.error().message;
  EXPECT_FALSE(*worked);
  const Job held = stored("second");
  EXPECT_EQ(held.status, "queued");
  EXPECT_EQ(held.wait_reason, std::optional<std::string>(std::string(kQuotaText)));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(server.requests().size(), 1u);
}

// The system voice that cannot speak the text: a caption with the system
// voice notice where captions may stand in (a refused caption fails the
// job with the voice's text); otherwise the playback ends with that text.
TEST_F(SpeechFallbackTest, AFailingSystemVoiceFallsBackToACaption) {
  struct Case {
    std::string name;
    std::string caption_mode;
    bool accept;
    bool caption;
    bool failed;
  };
  const std::vector<Case> cases = {
      {"captions as fallback", "when_muted_or_unavailable", true, true, false},
      {"captions always", "always", true, true, false},
      {"caption refused", "when_muted_or_unavailable", false, true, true},
      {"captions off", "off", true, false, true},
  };
  // The system voice refuses a text with a NUL character in it.
  const std::string text = std::string("你好") + '\0' + "。";
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    captions(each.caption_mode, each.accept);
    put(job_of("voice", "speak", text));
    auto worked = pass();
    ASSERT_TRUE(worked) << worked.error().message;
    EXPECT_TRUE(*worked);
    if (each.caption) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], std::pair(std::string("voice"), std::string(kSystemVoiceCaption)));
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_TRUE(idle(each.caption));
    EXPECT_FALSE(core.runtime().lock_anyway()->tts_billing_blocked);
    const Job after = stored("voice");
    EXPECT_EQ(after.status == "failed", each.failed);
    if (each.failed) {
      EXPECT_EQ(after.error, std::optional<std::string>("语音文本无效"));
    }
  }
  EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
