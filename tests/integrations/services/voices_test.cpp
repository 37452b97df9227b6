// The MiniMax voice list: answers and voice languages.
#include "integrations/services/voices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/parse.h"

namespace tovu::integrations::services::voices {
namespace {

// Turns a missing language into "none", so that the table below can compare plain strings in every
// row.
std::string language_of(std::string_view id, std::vector<std::string> descriptions) {
  auto language = voice_language(id, descriptions);
  return language ? std::string(*language) : "none";
}

TEST(VoiceLanguage, IdentifierPrefixesThenDescriptionMarkers) {
  struct Case {
    std::string id;
    std::vector<std::string> descriptions;
    std::string language;
  };
  // An English identifier is enough by itself, but a Chinese or Cantonese one also needs a
  // description that is not blank. For other identifiers the descriptions decide, and signs of two
  // languages cancel out: "中文音色" beside "english voice" gives "none". A Japanese identifier is not
  // overruled by a Chinese description.
  const Case cases[] = {
      {"English_Trustworthy_Man", {}, "en"},
      {"Chinese (Mandarin)_Gentleman", {"Gentle male voice"}, "zh"},
      {"Chinese (Mandarin)_Gentleman", {}, "none"},  // no description
      {"Cantonese_Girl", {"x"}, "zh"},
      {"Chinese_Narrator", {" "}, "none"},
      {"中文 ()_a", {"Gentle male voice"}, "none"},
      {"Chinese ()_a", {"Gentle male voice"}, "none"},  // nothing before ")_"
      {"Chinese (x)_", {"Gentle male voice"}, "none"},  // nothing after it
      {"Japanese_Girl", {"中文音色"}, "none"},
      {"voice-1", {"中文音色", "english voice"}, "none"},
      {"voice-2", {"Japanese female voice"}, "none"},
      {"voice-3", {"A calm Chinese Voice"}, "zh"},
      {"voice-4", {"English Voice, warm"}, "en"},
      {"voice-5", {"语言：英语"}, "en"},
      {"voice-6", {"四川话音色"}, "zh"},
      {"voice-7", {"neutral narrator"}, "none"},
      {"voice-8", {"Chinese voice", "non-english"}, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(language_of(c.id, c.descriptions), c.language) << c.id;
}

// Folds each outcome into one string: the error message, or the JSON of the accepted voices one
// after another. An empty list therefore gives "", the same as a list whose voices were all left
// out.
std::string parsed_text(std::string_view answer) {
  auto value = json::parse(answer);
  if (!value) return "(not JSON)";
  auto voices = parse_voices(*value);
  if (!voices) return voices.error().message;
  std::string out;
  for (const Voice& voice : *voices) voice.to_json_text(out);
  return out;
}

TEST(ParseVoices, AcceptedWholeOrRefusedWhole) {
  struct Case {
    std::string answer;
    std::string result;
  };
  // A null list counts as empty, but a missing one is an error, and the status must be the number
  // 0, not the text "0". One malformed entry refuses the whole list, as with English_A followed by
  // 5. A well-formed voice without a known language, such as "Someone", is merely left out.
  const Case cases[] = {
      {R"({"base_resp":{"status_code":0},"system_voice":null})", ""},
      {R"({"base_resp":{"status_code":0},"system_voice":[]})", ""},
      {R"({"base_resp":{"status_code":0},"system_voice":"x"})", "音色列表格式无效"},
      {R"({"base_resp":{"status_code":0}})", "音色服务未返回列表"},
      {R"({"base_resp":{"status_code":"0"},"system_voice":[]})", "音色服务未返回有效状态"},
      {R"({"system_voice":[]})", "音色服务未返回有效状态"},
      {R"({"base_resp":{"status_code":1004},"system_voice":[]})", "音色列表查询失败（服务状态 1004），请检查已保存的密钥和服务地址"},
      {R"({"base_resp":{"status_code":0},"system_voice":[{"voice_id":"   "}]})", "音色缺少有效标识"},
      {R"({"base_resp":{"status_code":0},"system_voice":[{"voice_id":"English_A"},5]})", "音色缺少有效标识"},
      {R"({"base_resp":{"status_code":0},"system_voice":[{"voice_id":"Someone"}]})", ""},
      {R"({"base_resp":{"status_code":0},"system_voice":[)"
       R"({"voice_id":" English_A","voice_name":"  ","description":["", " warm ", 3, "english voice"]},)"
       R"({"voice_id":"Chinese (Mandarin)_B","voice_name":"Bo","description":"中文音色"},)"
       R"({"voice_id":"Chinese (Mandarin)_B","voice_name":"second","description":"中文音色"},)"
       R"({"voice_id":"English_C","description":{"a":1}}]})",
       R"({"id":" English_A","name":"","description":[" warm ","english voice"],"kind":"system","language":"en"})"
       R"({"id":"Chinese (Mandarin)_B","name":"Bo","description":["中文音色"],"kind":"system","language":"zh"})"
       R"({"id":"English_C","name":"","description":[],"kind":"system","language":"en"})"},
  };
  // In the long row the repeated identifier keeps its first entry, "Bo". Blank and non-string
  // descriptions are dropped, a single string becomes a list of one, and an object gives an empty
  // list. Kept texts are not trimmed: " English_A" and " warm " retain their spaces.
  for (const Case& c : cases) EXPECT_EQ(parsed_text(c.answer), c.result) << c.answer;
}

TEST(ParseVoices, NamesAreCutToCharacters) {
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += "声";
  // The name is 200 characters of three bytes each, 600 bytes in all. The limit counts characters,
  // so 120 of them remain, which is 360 bytes; a cut by bytes could have split a character.
  auto voices = parse_voices(*json::parse(R"({"base_resp":{"status_code":0},"system_voice":[{"voice_id":"English_A","voice_name":")" +
                                          long_name + R"("}]})"));
  ASSERT_TRUE(voices);
  ASSERT_EQ(voices->size(), 1u);
  EXPECT_EQ(voices->at(0).name.size(), 120u * 3);
}

TEST(VoiceEndpoint, NextToTheSynthesisEndpoint) {
  struct Case {
    std::string base;
    std::string result;
  };
  const Case cases[] = {
      {"https://api.minimaxi.com/v1/t2a_v2", "https://api.minimaxi.com/v1/get_voice"},
      {" https://api.minimax.io/v1 ", "https://api.minimax.io/v1/get_voice"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9/v1/get_voice"},
      {"https://gw.example/mm/v1/t2a_v2?g=1", "https://gw.example/mm/v1/get_voice?g=1"},
      {"https://api.minimaxi.com/v1/t2a_v2/", "音色服务地址无效"},
      {"http://api.minimaxi.com/v1", "Provider URL requires HTTPS, except for a local development server"},
      {"nonsense", "Provider URL is invalid"},
  };
  for (const Case& c : cases) {
    auto url = voice_endpoint(c.base);
    // The address and the error message share one column, so a wrongly accepted base shows up as a
    // mismatch too.
    EXPECT_EQ(url ? *url : url.error().message, c.result) << c.base;
  }
}

}  // namespace
}  // namespace tovu::integrations::services::voices
