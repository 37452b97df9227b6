// Credential slots, credential resolution, account fingerprints and the
// provider registry.
#include "integrations/services/speech/credentials.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/digest.h"
#include "base/runtime/runtime.h"
#include "domain/model/speech/registered.h"
#include "domain/model/speech/settings.h"
#include "integrations/services/speech/registry.h"

namespace tovu::integrations::services::speech {
namespace {

using provider::SpeechErrorKind;
using provider::Settings;
namespace speech_model = domain::model::speech;

// Keys by slot; a slot named in `failing` fails to read.
struct Keys {
  // The transparent comparison lets the reader look up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> stored;
  std::string failing;
  // Every slot the reader is asked for, in order, including one that then fails. It is mutable
  // because the reader is made by a const method, and tests use it to prove that no key was read.
  mutable std::vector<std::string> asked;

  // Three results are possible: an error, success without a key, and success with one. Callers
  // must keep the first two apart. The lambda holds this, so the Keys object must outlive the
  // reader.
  SpeechSecretReader reader() const {
    return [this](const Settings&, std::string_view slot) -> Result<std::optional<std::string>> {
      asked.emplace_back(slot);
      if (slot == failing) return fail("环境配置尚未初始化");
      auto found = stored.find(slot);
      if (found == stored.end()) return std::optional<std::string>();
      return std::optional<std::string>(found->second);
    };
  }
};

// All other settings keep their defaults, and some tests depend on that: the MiniMax fingerprints
// below expect the default address to be MINIMAX_CN_URL.
Settings with_provider(std::string name) {
  Settings settings;
  settings.speech.provider = std::move(name);
  return settings;
}

// One settings object is changed step by step, so the order of the lines matters. The MiniMax slot
// splits by address only when an original endpoint is set and the current address differs from it.
TEST(SpeechCredentialSlot, ByProviderAndMiniMaxEndpoint) {
  Settings settings = with_provider("minimax");
  settings.speech.base_url = std::string(speech_model::MINIMAX_CN_URL);
  EXPECT_EQ(speech_credential_slot(settings), "minimax");  // no original endpoint: always "minimax"
  settings.speech.base_url = "https://custom.example/v1/t2a_v2";
  EXPECT_EQ(speech_credential_slot(settings), "minimax");
  settings.speech.original_endpoint = "https://custom.example/v1/t2a_v2";
  // The address equals the original endpoint, so the plain slot stays in use. From here on only
  // the address changes, which leads to the cn, global and custom slots in turn.
  EXPECT_EQ(speech_credential_slot(settings), "minimax");
  settings.speech.base_url = std::string(speech_model::MINIMAX_CN_URL);
  EXPECT_EQ(speech_credential_slot(settings), "minimax_cn");
  settings.speech.base_url = std::string(speech_model::MINIMAX_GLOBAL_URL);
  EXPECT_EQ(speech_credential_slot(settings), "minimax_global");
  settings.speech.base_url = "https://other.example/v1/t2a_v2";
  EXPECT_EQ(speech_credential_slot(settings), "minimax_custom");

  Settings openai = with_provider("openai");
  EXPECT_EQ(speech_credential_slot(openai), "tts_openai");
  openai.speech.openai.reuse_summary_credentials = true;
  EXPECT_EQ(speech_credential_slot(openai), "summary");
  // No slot is the answer both for a voice that needs no key and for an unknown provider, so this
  // function cannot be used to tell whether a provider exists.
  EXPECT_EQ(speech_credential_slot(with_provider("system")), std::nullopt);
  EXPECT_EQ(speech_credential_slot(with_provider("azure")), std::nullopt);
}

// The digest is taken over provider, address and the digest of the key, joined by colons, so the
// key itself never enters the outer text. Spaces around the key count: " sk-1 " and "sk-1" give
// different accounts.
TEST(AccountFingerprint, DigestOfProviderUrlAndKeyDigest) {
  const std::string key_digest = digest::sha256_hex(" sk-1 ");
  EXPECT_EQ(account_fingerprint("openai", "https://a", " sk-1 "), digest::sha256_hex("openai:https://a:" + key_digest));
  EXPECT_NE(account_fingerprint("openai", "https://a", " sk-1 "), account_fingerprint("openai", "https://a", "sk-1"));
  EXPECT_EQ(account_fingerprint("system", "u", std::nullopt), digest::sha256_hex("system:u:"));
  // A key of white space only is treated as no key, and the last part then stays empty instead of
  // holding the digest of an empty string.
  EXPECT_EQ(account_fingerprint("system", "u", " \t"), digest::sha256_hex("system:u:"));
  EXPECT_EQ(account_fingerprint("minimax", "u", "k").size(), 64u);
}

TEST(ResolveCredentials, SystemVoiceNeedsNoKey) {
  Keys keys;
  Settings settings = with_provider("system");
  settings.speech.base_url = "  https://api.minimaxi.com/v1/t2a_v2 ";
  auto resolved = resolve_credentials(settings, keys.reader());
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->key, "");
  // The address is trimmed for the fingerprint only; the settings come back with their spaces, as
  // the next check shows.
  EXPECT_EQ(resolved->fingerprint, digest::sha256_hex("system:https://api.minimaxi.com/v1/t2a_v2:"));
  EXPECT_EQ(resolved->settings, settings);
  EXPECT_TRUE(keys.asked.empty());
  // The two functions must agree for the same settings and key, otherwise one account would appear
  // as two.
  EXPECT_EQ(active_account_fingerprint(settings, keys.reader()), resolved->fingerprint);
}

TEST(ResolveCredentials, OpenAiKeyFromItsSlotOrTheSummarys) {
  Keys keys;
  keys.stored = {{"tts_openai", " sk-tts "}, {"summary", "sk-sum"}};
  Settings settings = with_provider("openai");
  settings.speech.openai.base_url = " https://api.openai.com/v1 ";
  auto resolved = resolve_credentials(settings, keys.reader());
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->key, " sk-tts ");  // as stored, untrimmed
  EXPECT_EQ(resolved->fingerprint, account_fingerprint("openai", "https://api.openai.com/v1", " sk-tts "));
  EXPECT_EQ(active_account_fingerprint(settings, keys.reader()), resolved->fingerprint);

  // Reuse switches the key and the address together. The fingerprint must therefore be built from
  // the summary's address, though the OpenAI speech address is still set.
  settings.speech.openai.reuse_summary_credentials = true;
  // Plain HTTP passes here because the host is the local machine; the public HTTP address in the
  // next test is refused.
  settings.summary.base_url = "http://127.0.0.1:9/v1";
  resolved = resolve_credentials(settings, keys.reader());
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->key, "sk-sum");
  EXPECT_EQ(resolved->fingerprint, account_fingerprint("openai", "http://127.0.0.1:9/v1", "sk-sum"));
}

// Each failure is permanent, even one from the key reader, whose message is passed on unchanged. A
// blank key is reported like a missing one, and the reuse case has a text of its own that points
// to the summary key.
TEST(ResolveCredentials, FailuresArePermanentWithTheirTexts) {
  struct Case {
    Settings settings;
    std::map<std::string, std::string, std::less<>> stored;
    std::string failing;
    std::string message;
  };
  Settings openai = with_provider("openai");
  Settings reuse = openai;
  reuse.speech.openai.reuse_summary_credentials = true;
  Settings public_http = openai;
  public_http.speech.openai.base_url = "http://api.example.com/v1";
  Settings minimax = with_provider("minimax");
  std::vector<Case> cases;
  cases.push_back({with_provider("azure"), {}, "", "Unsupported speech provider: azure"});
  cases.push_back({openai, {}, "", "OpenAI TTS API Key 尚未配置"});
  cases.push_back({openai, {{"tts_openai", "  "}}, "", "OpenAI TTS API Key 尚未配置"});
  cases.push_back({reuse, {}, "", "AI 摘要 API Key 尚未配置，无法复用给 OpenAI TTS"});
  cases.push_back({openai, {}, "tts_openai", "环境配置尚未初始化"});
  cases.push_back({public_http, {{"tts_openai", "k"}}, "", "OpenAI TTS URL requires HTTPS, except for a local server"});
  cases.push_back({minimax, {}, "", "请先为当前 MiniMax 服务地址保存 API Key"});
  cases.push_back({minimax, {{"minimax", " "}}, "", "请先为当前 MiniMax 服务地址保存 API Key"});
  cases.push_back({minimax, {}, "minimax", "环境配置尚未初始化"});
  for (const Case& c : cases) {
    // A new store for each case, so neither keys nor a failing slot carry over to the next one.
    Keys keys;
    keys.stored = c.stored;
    keys.failing = c.failing;
    auto resolved = resolve_credentials(c.settings, keys.reader());
    ASSERT_FALSE(resolved) << c.message;
    EXPECT_EQ(resolved.error().message, c.message);
    EXPECT_EQ(resolved.error().kind, SpeechErrorKind::Permanent);
  }
  // The target is checked before any key is read.
  Keys untouched;
  EXPECT_FALSE(resolve_credentials(public_http, untouched.reader()));
  EXPECT_TRUE(untouched.asked.empty());
}

// A key that cannot be read counts as no key, so a failed read and a missing key give the same
// fingerprint. The value changes once the key becomes readable, as the second half shows.
TEST(ActiveAccountFingerprint, NeverFails) {
  Keys keys;
  keys.failing = "minimax";
  Settings minimax = with_provider("minimax");
  EXPECT_EQ(active_account_fingerprint(minimax, keys.reader()),
            account_fingerprint("minimax", speech_model::MINIMAX_CN_URL, std::nullopt));
  keys.failing.clear();
  keys.stored = {{"minimax", "mk"}};
  EXPECT_EQ(active_account_fingerprint(minimax, keys.reader()),
            account_fingerprint("minimax", speech_model::MINIMAX_CN_URL, "mk"));
  // No registry or target check: an unknown provider still has a fingerprint.
  EXPECT_EQ(active_account_fingerprint(with_provider("azure"), keys.reader()),
            account_fingerprint("azure", speech_model::MINIMAX_CN_URL, std::nullopt));
}

// The registry and the model's list of built-in providers must hold the same ids in the same
// order. A provider added to only one of them fails here.
TEST(TtsRegistry, BuiltinProvidersInOrderAndExactLookup) {
  const auto& registry = process_registry();
  ASSERT_EQ(registry.providers().size(), speech_model::kBuiltinProviders.size());
  for (std::size_t i = 0; i < speech_model::kBuiltinProviders.size(); ++i) {
    EXPECT_EQ(registry.providers()[i]->id(), speech_model::kBuiltinProviders[i]);
    EXPECT_TRUE(speech_model::is_registered(speech_model::kBuiltinProviders[i]));
  }
  EXPECT_EQ(registry.resolve("minimax")->display_name(), "MiniMax");
  EXPECT_EQ(registry.resolve("openai")->display_name(), "OpenAI TTS");
  EXPECT_EQ(registry.resolve("system")->display_name(), "System voice");
  // Lookup neither trims nor ignores case, and a credential slot name such as tts_openai is not a
  // provider id. An unknown id resolves to null, so callers have to check before using the result.
  for (std::string_view id : {"MiniMax", " openai", "", "tts_openai"}) {
    EXPECT_EQ(registry.resolve(id), nullptr) << id;
    EXPECT_FALSE(speech_model::is_registered(id)) << id;
  }
}

// The speech is built by hand and so skips resolve_credentials. provider_for must refuse an
// unknown provider by itself, and its wording differs from that of the credential check.
TEST(ProviderFor, UnknownProviderIsPermanent) {
  provider::ResolvedSpeech speech{with_provider("azure"), "", ""};
  auto audio = runtime::block_on(provider_for(speech, "zh", "你好"));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "Unsupported TTS provider: azure");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
}

// No fake stands in here: the test needs a system voice that works on the machine it runs on.
TEST(ProviderFor, SystemVoiceSpeaksForReal) {
  provider::ResolvedSpeech speech{with_provider("system"), "", ""};
  auto audio = runtime::block_on(provider_for(speech, "en", "Done."));
  ASSERT_TRUE(audio) << audio.error().message;
  EXPECT_GT(audio->size(), 44u);
}

}  // namespace
}  // namespace tovu::integrations::services::speech
