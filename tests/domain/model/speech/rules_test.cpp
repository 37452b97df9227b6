#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/speech/openai.h"
#include "domain/model/speech/pronunciation.h"
#include "domain/model/speech/settings.h"

namespace tovu::domain::model::speech {
namespace {

using Hints = std::vector<std::string>;

const SpeechProfile kChineseDefault{"Chinese (Mandarin)_Gentleman", 1.1f, -1};
const SpeechProfile kEnglishDefault{"English_Trustworthy_Man", 1.0f, -1};

TEST(SpeechDefaults, AreTheDocumentedRecord) {
  const SpeechSettings settings;
  EXPECT_EQ(settings.provider, "minimax");
  EXPECT_FALSE(settings.original_endpoint);
  EXPECT_EQ(settings.base_url, MINIMAX_CN_URL);
  EXPECT_EQ(settings.base_url.size(), 34u);
  EXPECT_EQ(settings.model, "speech-2.8-hd");
  EXPECT_EQ(settings.voice_id, "Chinese (Mandarin)_Gentleman");
  EXPECT_EQ(settings.speed, 1.1f);
  EXPECT_EQ(settings.pitch, -1);
  EXPECT_EQ(settings.volume, 1.0f);
  EXPECT_EQ(settings.pronunciation_dict.tone, Hints{"TOVU/Tovu"});
  EXPECT_TRUE(settings.pronunciation_dict.rules.empty());
  EXPECT_EQ(settings.profiles, (SpeechProfiles{{"en", kEnglishDefault}, {"zh", kChineseDefault}}));

  const OpenAiSpeechSettings& openai = settings.openai;
  EXPECT_EQ(openai.base_url, "https://api.openai.com/v1");
  EXPECT_EQ(openai.model, "gpt-realtime-2.1-mini");
  EXPECT_FALSE(openai.reuse_summary_credentials);
  EXPECT_EQ(openai.instructions, "");
  EXPECT_FALSE(openai.credential_origin);
  EXPECT_EQ(openai.profiles,
            (OpenAiVoiceProfiles{{"en", {"onyx", 1.0f}}, {"zh", {"coral", 1.1f}}}));

  EXPECT_TRUE(MINIMAX_GLOBAL_URL.starts_with("https://"));
  EXPECT_TRUE(MINIMAX_GLOBAL_URL.ends_with("/v1/t2a_v2"));
  EXPECT_NE(MINIMAX_GLOBAL_URL, MINIMAX_CN_URL);
}

TEST(SpeechProfiles, ProfileForUsesTheExactKeyThenTheDefault) {
  SpeechSettings settings;
  settings.profiles["fr"] = {"French_Voice", 0.9f, 2};
  EXPECT_EQ(settings.profile_for("fr"), (SpeechProfile{"French_Voice", 0.9f, 2}));
  EXPECT_EQ(settings.profile_for("de"), kChineseDefault);
  settings.profiles.clear();
  EXPECT_EQ(settings.profile_for("en"), kEnglishDefault);
  EXPECT_EQ(settings.profile_for("EN"), kChineseDefault);
}

TEST(SpeechProfiles, ApplyLanguageProfileNormalisesTheLanguage) {
  SpeechSettings settings;
  settings.profiles["fr"] = {"French_Voice", 0.9f, 2};
  settings.profiles["zh"] = {"zh_voice", 1.3f, 4};
  settings.apply_language_profile("fr");  // fr reads as zh
  EXPECT_EQ(settings.voice_id, "zh_voice");
  EXPECT_EQ(settings.speed, 1.3f);
  EXPECT_EQ(settings.pitch, 4);

  settings.profiles.erase("en");
  const SpeechSettings english = settings.for_language("en");
  EXPECT_EQ(english.voice_id, "English_Trustworthy_Man");
  EXPECT_EQ(english.speed, 1.0f);
  EXPECT_EQ(settings.voice_id, "zh_voice");  // the receiver is unchanged
  EXPECT_EQ(english.profiles, settings.profiles);

  const OpenAiSpeechSettings openai;
  EXPECT_EQ(openai.profile_for("fr"), (OpenAiVoiceProfile{"coral", 1.1f}));
  OpenAiSpeechSettings bare;
  bare.profiles.clear();
  EXPECT_EQ(bare.profile_for("en"), (OpenAiVoiceProfile{"onyx", 1.0f}));
  EXPECT_EQ(bare.profile_for("en-US"), (OpenAiVoiceProfile{"coral", 1.1f}));
}

TEST(SpeechProfiles, EnsureProfilesFillsOnlyWhatIsMissing) {
  SpeechSettings settings;
  settings.profiles.clear();
  settings.openai.profiles.clear();
  settings.voice_id = "active";
  settings.speed = 1.4f;
  settings.pitch = 3;
  settings.ensure_profiles("en");
  EXPECT_EQ(settings.profiles,
            (SpeechProfiles{{"en", {"active", 1.4f, 3}}, {"zh", kChineseDefault}}));
  EXPECT_EQ(settings.openai.profiles, OpenAiSpeechSettings{}.profiles);

  const SpeechSettings before = settings;
  settings.voice_id = "changed";
  settings.ensure_profiles("en");
  settings.ensure_profiles("zh");
  EXPECT_EQ(settings.profiles, before.profiles);

  SpeechSettings other;
  other.profiles.clear();
  other.ensure_profiles("fr");  // normalised to zh; the other language is en
  EXPECT_EQ(other.profiles, (SpeechProfiles{{"en", kEnglishDefault}, {"zh", kChineseDefault}}));
}

TEST(SpeechProfiles, SyncFromActiveOverwritesOnlyThatLanguage) {
  SpeechSettings settings;
  settings.voice_id = "new_en";
  settings.speed = 0.8f;
  settings.pitch = 0;
  settings.sync_from_active("en");
  EXPECT_EQ(settings.profiles.at("en"), (SpeechProfile{"new_en", 0.8f, 0}));
  EXPECT_EQ(settings.profiles.at("zh"), kChineseDefault);

  settings.profiles.clear();
  settings.sync_from_active("");
  EXPECT_EQ(settings.profiles,
            (SpeechProfiles{{"en", kEnglishDefault}, {"zh", {"new_en", 0.8f, 0}}}));
}

TEST(Credentials, ActiveCredentialFollowsProviderAndEndpoints) {
  struct Case {
    std::string_view provider;
    bool reuse;
    std::optional<std::string> original;
    std::string base_url;
    std::string_view slot;
  };
  const std::string cn(MINIMAX_CN_URL);
  const std::string global(MINIMAX_GLOBAL_URL);
  const std::string custom = "https://tts.example.com/v1/t2a_v2";
  const Case cases[] = {
      {"minimax", false, std::nullopt, cn, slot::minimax},
      {"minimax", false, std::nullopt, custom, slot::minimax},
      {"openai", false, std::nullopt, cn, slot::tts_openai},
      {"openai", true, cn, global, slot::summary},
      {"OpenAI", false, std::nullopt, cn, slot::minimax},  // not the OpenAI provider
      {"minimax", false, custom, custom, slot::minimax},
      {"minimax", false, cn, global, slot::minimax_global},
      {"minimax", false, global, cn, slot::minimax_cn},
      {"system", false, cn, custom, slot::minimax_custom},
      // Exact texts: a trailing slash is another URL.
      {"minimax", false, cn, cn + "/", slot::minimax_custom},
  };
  for (const Case& c : cases) {
    SpeechSettings settings;
    settings.provider = c.provider;
    settings.openai.reuse_summary_credentials = c.reuse;
    settings.original_endpoint = c.original;
    settings.base_url = c.base_url;
    EXPECT_EQ(settings.active_credential(), c.slot) << c.provider << " " << c.base_url;
  }
}

TEST(Credentials, MinimaxUrlForSlot) {
  const std::string cn(MINIMAX_CN_URL);
  const std::string global(MINIMAX_GLOBAL_URL);
  const std::string custom = "https://tts.example.com/v1/t2a_v2";

  SpeechSettings settings;
  settings.base_url = custom;
  EXPECT_EQ(settings.minimax_url_for_slot("minimax"), custom);
  EXPECT_EQ(settings.minimax_url_for_slot("minimax_global"), global);
  EXPECT_EQ(settings.minimax_url_for_slot("minimax_cn"), cn);
  EXPECT_EQ(settings.minimax_url_for_slot("minimax_custom"), std::nullopt);  // no original
  EXPECT_EQ(settings.minimax_url_for_slot("tts_openai"), std::nullopt);
  EXPECT_EQ(settings.minimax_url_for_slot("summary"), std::nullopt);
  EXPECT_EQ(settings.minimax_url_for_slot("MINIMAX"), std::nullopt);

  settings.original_endpoint = cn;
  EXPECT_EQ(settings.minimax_url_for_slot("minimax"), cn);
  EXPECT_EQ(settings.minimax_url_for_slot("minimax_custom"), custom);
  for (const std::string& base : {cn, global}) {
    settings.base_url = base;
    EXPECT_EQ(settings.minimax_url_for_slot("minimax_custom"), std::nullopt) << base;
  }
  settings.original_endpoint = custom;
  settings.base_url = custom;
  EXPECT_EQ(settings.minimax_url_for_slot("minimax_custom"), std::nullopt);
}

TEST(Credentials, ForSiteRemembersTheOriginalEndpoint) {
  const SpeechSettings defaults;
  EXPECT_EQ(defaults.active_credential(), slot::minimax);

  const Result<SpeechSettings> cn = defaults.for_site("cn");
  ASSERT_TRUE(cn);
  EXPECT_EQ(cn->base_url, MINIMAX_CN_URL);
  EXPECT_EQ(cn->original_endpoint, std::string(MINIMAX_CN_URL));
  EXPECT_EQ(cn->active_credential(), slot::minimax);

  const Result<SpeechSettings> global = defaults.for_site("global");
  ASSERT_TRUE(global);
  EXPECT_EQ(global->base_url, MINIMAX_GLOBAL_URL);
  EXPECT_EQ(global->original_endpoint, std::string(MINIMAX_CN_URL));
  EXPECT_EQ(global->active_credential(), slot::minimax_global);
  EXPECT_EQ(global->minimax_url_for_slot("minimax"), std::string(MINIMAX_CN_URL));
  EXPECT_EQ(defaults.base_url, MINIMAX_CN_URL);  // the receiver is unchanged

  // Back on the site of the older credential: its own slot again.
  const Result<SpeechSettings> back = global->for_site("cn");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->original_endpoint, std::string(MINIMAX_CN_URL));
  EXPECT_EQ(back->active_credential(), slot::minimax);

  SpeechSettings custom;
  custom.base_url = "https://tts.example.com/x";
  const Result<SpeechSettings> cn_site = custom.for_site("cn");
  ASSERT_TRUE(cn_site);
  EXPECT_EQ(cn_site->original_endpoint, std::string("https://tts.example.com/x"));
  EXPECT_EQ(cn_site->active_credential(), slot::minimax_cn);
  const Result<SpeechSettings> original = cn_site->for_site("global")->for_site("original");
  ASSERT_TRUE(original);
  EXPECT_EQ(original->base_url, "https://tts.example.com/x");
  EXPECT_EQ(original->original_endpoint, std::string("https://tts.example.com/x"));
  EXPECT_EQ(original->active_credential(), slot::minimax);

  for (const std::string_view site : {"CN", "Global", "", "original "}) {
    const Result<SpeechSettings> refused = defaults.for_site(site);
    ASSERT_FALSE(refused) << site;
    EXPECT_EQ(refused.error().message, "Unknown MiniMax site");
  }
}

TEST(Origin, OfHttpAndHttpsUrlsOnly) {
  struct Case {
    std::string_view url;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {"https://api.openai.com/v1", "https://api.openai.com"},
      {"https://API.OpenAI.com:443/v1/?q=1#f", "https://api.openai.com"},
      {"http://localhost:8080/v1", "http://localhost:8080"},
      {"http://host:80/", "http://host"},
      {"https://host:80/", "https://host:80"},
      {"https://user:secret@host/path", "https://host"},
      {"\u3000 https://host/ \n", "https://host"},  // Unicode white space trimmed
      {"https://bücher.example/", "https://xn--bcher-kva.example"},
      {"http://0x7f.1/", "http://127.0.0.1"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"ftp://files.example.com/", std::nullopt},
      {"wss://host/", std::nullopt},
      {"/v1/relative", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
      {"https://", std::nullopt},
      {"https://host:99999/", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenAiSpeechSettings::origin_of_url(c.url), c.origin) << c.url;
  }
}

TEST(Pronunciation, DefaultDictionaryGivesTheProductNameEverywhere) {
  const PronunciationDictionary dictionary;
  for (const std::string_view language : {"zh", "en", "fr", ""}) {
    EXPECT_EQ(dictionary.tone_for_language(language), Hints{"TOVU/Tovu"}) << language;
  }
}

TEST(Pronunciation, ToneEntriesSplitAtTheFirstSlash) {
  PronunciationDictionary dictionary;
  dictionary.tone = {"a/b/c", "no slash", "/empty word", "x/", "TOVU/Tovu", "TOVU/Tovu"};
  EXPECT_EQ(dictionary.tone_for_language("zh"),
            (Hints{"a/b/c", "/empty word", "x/", "TOVU/Tovu", "TOVU/Tovu"}));
}

TEST(Pronunciation, LanguageRulesOverrideAllRulesForTheSameWord) {
  PronunciationDictionary dictionary;
  dictionary.tone = {"ignored/when rules exist"};
  dictionary.rules = {
      {" API ", "A P I", "all"}, {"SQL", "sequel", "en"}, {"API", "诶批爱", "zh"},
      {"GUI", "gooey", "all"},   {"GUI", "G U I", "ZH"},  // other scopes never apply
      {"SQL", "S Q L", "all"},
  };
  EXPECT_EQ(dictionary.tone_for_language("zh"), (Hints{"API/诶批爱", "GUI/gooey", "SQL/S Q L"}));
  EXPECT_EQ(dictionary.tone_for_language("en"), (Hints{" API /A P I", "SQL/sequel", "GUI/gooey"}));
  EXPECT_EQ(dictionary.tone_for_language("ZH"), (Hints{" API /A P I", "GUI/G U I", "SQL/S Q L"}));
}

}  // namespace
}  // namespace tovu::domain::model::speech
