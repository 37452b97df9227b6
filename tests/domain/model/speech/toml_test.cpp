#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <limits>
#include <string>

#include "base/toml/write.h"
#include "domain/model/speech/settings.h"

namespace tovu::domain::model::speech {
namespace {

std::string speech_toml(const SpeechSettings& settings) {
  toml::Table document;
  settings.to_toml(document.set_table("settings").set_table("speech"));
  return toml::write(document);
}

TEST(SpeechToml, DefaultRecordInDeclarationOrder) {
  EXPECT_EQ(speech_toml(SpeechSettings{}), R"([settings.speech]
provider = "minimax"
base_url = "https://api.minimaxi.com/v1/t2a_v2"
model = "speech-2.8-hd"
voice_id = "Chinese (Mandarin)_Gentleman"
speed = 1.1
pitch = -1
volume = 1.0

[settings.speech.pronunciation_dict]
tone = ["TOVU/Tovu"]

[settings.speech.profiles.en]
voice_id = "English_Trustworthy_Man"
speed = 1.0
pitch = -1

[settings.speech.profiles.zh]
voice_id = "Chinese (Mandarin)_Gentleman"
speed = 1.1
pitch = -1

[settings.speech.openai]
base_url = "https://api.openai.com/v1"
model = "gpt-realtime-2.1-mini"
reuse_summary_credentials = false
instructions = ""

[settings.speech.openai.profiles.en]
voice_id = "onyx"
speed = 1.0

[settings.speech.openai.profiles.zh]
voice_id = "coral"
speed = 1.1
)");
}

TEST(SpeechToml, OptionalKeysRulesAndEmptyMaps) {
  SpeechSettings settings;
  settings.original_endpoint = std::string(MINIMAX_CN_URL);
  settings.base_url = MINIMAX_GLOBAL_URL;
  settings.speed = 0.0f;
  settings.volume = 100.0f;
  settings.pronunciation_dict.tone.clear();
  settings.pronunciation_dict.rules = {{"API", "A P I", "en"}, {"a\"b", "", "all"}};
  settings.profiles.clear();
  settings.openai.credential_origin = "https://api.openai.com";
  settings.openai.instructions = "line\nbreak";
  settings.openai.profiles.clear();
  EXPECT_EQ(speech_toml(settings), R"([settings.speech]
provider = "minimax"
original_endpoint = "https://api.minimaxi.com/v1/t2a_v2"
base_url = "https://api.minimax.io/v1/t2a_v2"
model = "speech-2.8-hd"
voice_id = "Chinese (Mandarin)_Gentleman"
speed = 0.0
pitch = -1
volume = 100.0

[settings.speech.pronunciation_dict]
tone = []

[[settings.speech.pronunciation_dict.rules]]
word = "API"
pronunciation = "A P I"
scope = "en"

[[settings.speech.pronunciation_dict.rules]]
word = "a\"b"
pronunciation = ""
scope = "all"

[settings.speech.openai]
base_url = "https://api.openai.com/v1"
model = "gpt-realtime-2.1-mini"
reuse_summary_credentials = false
instructions = "line\nbreak"
credential_origin = "https://api.openai.com"
)");
}

TEST(SpeechToml, NotFiniteFloatsKeepTheirSign) {
  struct Case {
    float value;
    std::string_view text;
  };
  const Case cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), "speed = nan\n"},
      {-std::numeric_limits<float>::quiet_NaN(), "speed = -nan\n"},
      {std::numeric_limits<float>::infinity(), "speed = inf\n"},
      {-std::numeric_limits<float>::infinity(), "speed = -inf\n"},
      {0.25f, "speed = 0.25\n"},
      {-0.0f, "speed = -0.0\n"},
  };
  for (const Case& c : cases) {
    SpeechSettings settings;
    settings.speed = c.value;
    const std::string text = speech_toml(settings);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_NO_THROW(::toml::parse(text)) << text;
  }
}

TEST(SpeechToml, RuleAsInlineTable) {
  toml::Table table;
  toml::Array rules;
  rules.values.push_back(PronunciationRule{"TOVU", "Tovu", "all"}.to_toml_value());
  table.set("rules", std::move(rules));
  EXPECT_EQ(toml::write(table),
            "rules = [{ word = \"TOVU\", pronunciation = \"Tovu\", scope = \"all\" }]\n");
}

}  // namespace
}  // namespace tovu::domain::model::speech
