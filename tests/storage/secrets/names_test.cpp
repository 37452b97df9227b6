/*
 * Pins down how secret names turn into environment variables, how MiniMax addresses turn into
 * origins and slots, and how voice test signatures are hashed. The parts build on each other: an
 * address is reduced to its origin, the origin is hashed into a slot name, and that slot name must
 * in turn be accepted by environment_name. The expected values are mostly exact strings, so a
 * change in format shows up here. No test needs a store or a data directory.
 */
#include "storage/secrets/names.h"

#include <gtest/gtest.h>

#include "base/digest.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/signatures.h"

namespace tovu::storage::secrets {
namespace {

namespace speech = domain::model::speech;

// Works for results holding a string or a string view, as either converts to std::string; a
// failure shows its message.
template <class T>
std::string outcome(const Result<T>& result) {
  return result ? std::string(*result) : "error: " + result.error().message;
}

TEST(SecretNames, MapEveryKnownNameToItsVariable) {
  const std::string hex(64, 'a');
  // nullopt marks a name that is not known. For the last mail case, "Ab9" becomes "AB9", then "-"
  // and the two three-byte characters give one "_" each, and the "_" before PASSWORD makes four in
  // a row. An empty mail account is still mapped, which leaves two underscores together.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"minimax", "TOVU_MINIMAX_API_KEY"},
      {"minimax_global", "TOVU_MINIMAX_GLOBAL_API_KEY"},
      {"minimax_cn", "TOVU_MINIMAX_CN_API_KEY"},
      {"minimax_custom", "TOVU_MINIMAX_CUSTOM_API_KEY"},
      {"summary", "TOVU_SUMMARY_API_KEY"},
      {"summary_fallback", "TOVU_SUMMARY_FALLBACK_API_KEY"},
      {"tts_openai", "TOVU_OPENAI_TTS_API_KEY"},
      {"calendar_ics", "TOVU_CALENDAR_ICS_URL"},
      {"minimax_origin_0123456789abcdef" + std::string(48, 'f'),
       "TOVU_MINIMAX_ORIGIN_0123456789ABCDEF" + std::string(48, 'F') + "_API_KEY"},
      {"minimax_origin_" + std::string(63, 'a') + "A", std::nullopt},  // upper-case digit
      {"minimax_origin_" + std::string(63, 'a'), std::nullopt},
      {"minimax_origin_" + std::string(65, 'a'), std::nullopt},
      {"mail:work.box", "TOVU_MAIL_WORK_BOX_PASSWORD"},
      {"mail:", "TOVU_MAIL__PASSWORD"},
      {"mail:Ab9-\xE9\x82\xAE\xE4\xBB\xB6", "TOVU_MAIL_AB9____PASSWORD"},  // one "_" per character
      {"Summary", std::nullopt},
      {"MAIL:x", std::nullopt},
      {"minimax_origin", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, variable] : cases) EXPECT_EQ(environment_name(name), variable) << name;
}

TEST(SecretNames, ProviderVariablesAreTheNonMailVariables) {
  // 16 digits and 48 more make the 64 that an origin variable needs, in the upper case that
  // environment_name writes.
  const std::string digits = "0123456789ABCDEF" + std::string(48, 'F');
  for (const std::string& variable :
       {std::string("TOVU_MINIMAX_API_KEY"), std::string("TOVU_MINIMAX_GLOBAL_API_KEY"),
        std::string("TOVU_MINIMAX_CN_API_KEY"), std::string("TOVU_MINIMAX_CUSTOM_API_KEY"),
        std::string("TOVU_SUMMARY_API_KEY"), std::string("TOVU_SUMMARY_FALLBACK_API_KEY"),
        std::string("TOVU_OPENAI_TTS_API_KEY"), std::string("TOVU_CALENDAR_ICS_URL"),
        "TOVU_MINIMAX_ORIGIN_" + digits + "_API_KEY"}) {
    EXPECT_TRUE(is_provider_variable(variable)) << variable;
  }
  // The match is exact: a suffix after a known variable, a lower-case spelling or 63 digits
  // instead of 64 is enough to be refused.
  for (const std::string& variable :
       {std::string("TOVU_MAIL_WORK_PASSWORD"), std::string("TOVU_SUMMARY_API_KEY_ORIGIN"),
        std::string("TOVU_LOCAL_API_TOKEN"), std::string("tovu_summary_api_key"),
        "TOVU_MINIMAX_ORIGIN_" + std::string(64, 'f') + "_API_KEY",  // not as environment_name writes it
        "TOVU_MINIMAX_ORIGIN_" + std::string(63, 'F') + "_API_KEY"}) {
    EXPECT_FALSE(is_provider_variable(variable)) << variable;
  }
}

TEST(SecretNames, NameCheckAndMinimaxSlots) {
  // 200 is the longest length accepted here in single-byte characters; 201 is refused below.
  EXPECT_TRUE(is_valid_name(std::string(200, 'x')));
  EXPECT_TRUE(is_valid_name("mail:中文"));
  // Control characters are refused beyond the ASCII range too: the bytes C2 85 are the UTF-8 form
  // of U+0085, and 7F is DEL.
  for (const std::string& bad : {std::string(201, 'x'), std::string(""), std::string("summary\t"),
                                 std::string("a\xC2\x85"), std::string("a\x7F")}) {
    EXPECT_FALSE(is_valid_name(bad)) << bad;
  }
  for (const std::string_view slot : {"minimax", "minimax_global", "minimax_cn", "minimax_custom"}) {
    EXPECT_TRUE(is_minimax_slot(slot));
  }
  // Slots derived from an origin are not counted among the four fixed ones, although they share
  // the prefix.
  EXPECT_FALSE(is_minimax_slot("minimax_origin_" + std::string(64, '0')));
  EXPECT_FALSE(is_minimax_slot("summary"));
}

TEST(SecretNames, MinimaxOriginsAndTheirSlots) {
  EXPECT_EQ(minimax_global_origin(), "https://api.minimax.io");
  EXPECT_EQ(minimax_cn_origin(), "https://api.minimaxi.com");
  // Surrounding blanks, the path and the query are dropped, and so is port 443, the default for
  // https.
  EXPECT_EQ(outcome(minimax_origin("  https://api.minimax.io:443/v1/t2a_v2?x=1 ")), "https://api.minimax.io");
  // The host is lower-cased, and 8080 stays because it is not the default port for http.
  EXPECT_EQ(outcome(minimax_origin("http://Example.COM:8080/a")), "http://example.com:8080");
  EXPECT_EQ(outcome(minimax_origin("ftp://api.minimax.io")), "error: 无效的 MiniMax 服务地址");
  EXPECT_EQ(outcome(minimax_origin("not a url")), "error: 无效的 MiniMax 服务地址");
  // The hash covers the origin and not the full address, so addresses that differ only in their
  // path share one slot and thus one key.
  EXPECT_EQ(outcome(minimax_origin_slot("https://api.minimax.io/v1")),
            "minimax_origin_" + digest::sha256_hex("https://api.minimax.io"));
  EXPECT_EQ(outcome(minimax_origin_slot("mailto:x")), "error: 无效的 MiniMax 服务地址");
  // A slot made here has to be a name that environment_name knows, or a key saved under it could
  // not be looked up.
  EXPECT_TRUE(environment_name(*minimax_origin_slot("https://a.example")));
}

TEST(SecretNames, RequestedMinimaxOriginChecksTheSiteSlots) {
  struct Case {
    std::string_view name;
    std::optional<std::string> url;
    std::string answer;
  };
  // Without an address, the two site slots fall back to their own origin, while minimax_custom has
  // none and fails. With an address, a site slot needs the same origin, and the port counts: 8443
  // on the right host is still a conflict. "bad" gives the address error even for minimax_global,
  // so parsing comes before the comparison.
  const Case cases[] = {
      {"minimax_global", std::nullopt, "https://api.minimax.io"},
      {"minimax_global", "https://api.minimax.io/v1/t2a_v2", "https://api.minimax.io"},
      {"minimax_global", "https://api.minimaxi.com/v1", "error: CONFIGURATION_CONFLICT: MiniMax 站点与服务地址来源不符"},
      {"minimax_cn", std::nullopt, "https://api.minimaxi.com"},
      {"minimax_cn", "https://api.minimaxi.com:8443", "error: CONFIGURATION_CONFLICT: MiniMax 站点与服务地址来源不符"},
      {"minimax_custom", std::nullopt, "error: 保存或删除 MiniMax 密钥需要指定服务地址来源"},
      {"minimax_custom", "https://proxy.example/v1", "https://proxy.example"},
      {"minimax", "bad", "error: 无效的 MiniMax 服务地址"},
      {"minimax_global", "bad", "error: 无效的 MiniMax 服务地址"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(requested_minimax_origin(c.name, c.url)), c.answer) << c.name << " " << c.url.value_or("-");
  }
}

TEST(VoiceTestSignatures, TheLegacyFormWritesItsMembersInOrder) {
  speech::SpeechSettings settings;
  settings.original_endpoint = "https://api.minimaxi.com/v1/t2a_v2";
  // The quote inside the second entry checks that strings are escaped in the hashed text, as a\"b.
  settings.pronunciation_dict.tone = {"TOVU/Tovu", "a\"b"};
  // Must be written as 0.3; the digits of the float widened to double, 0.30000001..., would give
  // another hash.
  settings.speed = 0.3f;
  const std::string body =
      R"({"base_url":"https://api.minimaxi.com/v1/t2a_v2","model":"speech-2.8-hd",)"
      R"("voice_id":"Chinese (Mandarin)_Gentleman","speed":0.3,"pitch":-1,"volume":1.0,)"
      R"("pronunciation_dict":{"tone":["TOVU/Tovu","a\"b"]}})";
  // The hashed text is the JSON body, a colon and the key, so member order and number format both
  // affect the result.
  EXPECT_EQ(legacy_minimax_voice_test_signature(settings, "key", false), digest::sha256_hex(body + ":key"));
  // substr(1) cuts the opening brace of the body, so that the endpoint can be put in as the first
  // member.
  const std::string with_endpoint = R"({"original_endpoint":"https://api.minimaxi.com/v1/t2a_v2",)" + body.substr(1);
  EXPECT_EQ(legacy_minimax_voice_test_signature(settings, "key", true), digest::sha256_hex(with_endpoint + ":key"));
  // With no endpoint set, the flag adds nothing, not even a null member. base_url stays the same,
  // so it is not taken from original_endpoint.
  settings.original_endpoint.reset();
  EXPECT_EQ(legacy_minimax_voice_test_signature(settings, "key", true), digest::sha256_hex(body + ":key"));
}

TEST(VoiceTestSignatures, TheSignatureIgnoresTheOriginalEndpointButNotTheKeyOrVoice) {
  speech::SpeechSettings settings;
  const std::string plain = voice_test_signature(settings, "key");
  // A SHA-256 digest in hex has 64 digits.
  EXPECT_EQ(plain.size(), 64u);
  EXPECT_EQ(plain, digest::sha256_hex(settings.voice_signature() + ":key"));
  settings.original_endpoint = "https://elsewhere.example";
  EXPECT_EQ(voice_test_signature(settings, "key"), plain);
  EXPECT_NE(voice_test_signature(settings, "other"), plain);
  // An empty key gives its own signature and not that of a real key.
  EXPECT_NE(voice_test_signature(settings, ""), plain);
  settings.volume = 0.5f;
  EXPECT_NE(voice_test_signature(settings, "key"), plain);
}

}  // namespace
}  // namespace tovu::storage::secrets
