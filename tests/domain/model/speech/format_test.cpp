/*
 * Pins how speech settings turn into JSON text, JSON values and TOML, how each form is read back,
 * and how speeds and volume are rounded for storage. Direct JSON text follows the record's own key
 * order and writes short 32-bit floats; the value form sorts its keys and holds the floats widened
 * to doubles. Most reading cases go through text and a parsed value, which must agree on the
 * record or on the error message. Rounding is a separate step applied to a finished value. The
 * tests share no state.
 */
#include "domain/model/speech/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/toml/read.h"
#include "base/toml/write.h"
#include "domain/model/speech/settings.h"

namespace tovu::domain::model::speech {
namespace {

// `to_json_text` appends to the string it is given, so the helper starts with an empty one.
std::string text_of(const SpeechSettings& settings) {
  std::string out;
  settings.to_json_text(out);
  return out;
}

// Changes to the default record, and the expected read of a speech value.
struct ReadCase {
  std::string_view json;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*expected)(SpeechSettings&);
};

// Reads `json` as JSON text and as a parsed JSON value.
SpeechSettings read_both(std::string_view json) {
  const Result<SpeechSettings> from_text = SpeechSettings::from_json_text(json);
  EXPECT_TRUE(from_text) << json << ": " << from_text.error().message;
  const Result<json::Value> value = json::parse(json);
  EXPECT_TRUE(value) << json;
  const Result<SpeechSettings> from_value = SpeechSettings::from_json_value(*value);
  EXPECT_TRUE(from_value) << json << ": " << from_value.error().message;
  // The checks above do not stop the test, so a failed read returns a default record here and the
  // results are not dereferenced.
  if (!from_text || !from_value) return {};
  // Both routes must give the same record; a rule added to just one of them fails here.
  EXPECT_EQ(*from_text, *from_value) << json;
  return *from_text;
}

// The message of reading `json` as a value; text gives the same message
// followed by its position.
std::string failure_of(std::string_view json) {
  const Result<json::Value> value = json::parse(json);
  // The texts in parentheses stand for outcomes other than a failed read. They match no expected
  // message, so such an outcome shows up as a plain mismatch in the caller.
  if (!value) return "(not JSON)";
  const Result<SpeechSettings> from_value = SpeechSettings::from_json_value(*value);
  if (from_value) return "(read)";
  const Result<SpeechSettings> from_text = SpeechSettings::from_json_text(json);
  EXPECT_FALSE(from_text) << json;
  if (!from_text) {
    // The value form has no positions, so its message must be the exact start of the text form's
    // message.
    EXPECT_TRUE(from_text.error().message.starts_with(from_value.error().message + " at line "))
        << from_text.error().message;
  }
  return from_value.error().message;
}

// Here the keys follow the record's order, with `provider` first, unlike the sorted settings row.
// An unset `original_endpoint` has no key, and neither has the empty list of pronunciation rules.
TEST(SpeechJsonText, DefaultRecordIsFrozen) {
  EXPECT_EQ(
      text_of(SpeechSettings{}),
      R"({"provider":"minimax","base_url":"https://api.minimaxi.com/v1/t2a_v2",)"
      R"("model":"speech-2.8-hd","voice_id":"Chinese (Mandarin)_Gentleman","speed":1.1,)"
      R"("pitch":-1,"volume":1.0,"pronunciation_dict":{"tone":["TOVU/Tovu"]},)"
      R"("profiles":{"en":{"voice_id":"English_Trustworthy_Man","speed":1.0,"pitch":-1},)"
      R"("zh":{"voice_id":"Chinese (Mandarin)_Gentleman","speed":1.1,"pitch":-1}},)"
      R"("openai":{"base_url":"https://api.openai.com/v1","model":"gpt-realtime-2.1-mini",)"
      R"("reuse_summary_credentials":false,"instructions":"",)"
      R"("profiles":{"en":{"voice_id":"onyx","speed":1.0},"zh":{"voice_id":"coral","speed":1.1}}}})");
}

// Sets the optional keys too, so that their places in the text are fixed along with the escapes
// and unusual numbers.
TEST(SpeechJsonText, EveryKeyFloatsAndEscapesAreFrozen) {
  SpeechSettings settings;
  settings.provider = "openai";
  settings.original_endpoint = "https://tts.example.com/v1/t2a_v2";
  settings.voice_id = "quote\" back\\ slash/ nl\n tab\t ctl\x01 del\x7F 中文";
  settings.speed = 0.25f;
  settings.pitch = -12;
  settings.volume = 100.0f;
  // An empty tone list is still written as `[]`; the `rules` key appears only when there are
  // rules.
  settings.pronunciation_dict.tone.clear();
  settings.pronunciation_dict.rules = {{"TOVU", "Tovu", "all"}, {"API", "A P I", "en"}};
  // `zh` is listed first, yet the text has `en` first. The NaN speed becomes null, and 1e-7 keeps
  // its exponent form.
  settings.profiles = {{"zh", {"z", std::numeric_limits<float>::quiet_NaN(), 3}},
                       {"en", {"e", 1e-7f, 2147483647}}};
  settings.openai.reuse_summary_credentials = true;
  settings.openai.instructions = "calm";
  settings.openai.credential_origin = "https://api.openai.com";
  // Infinity has no JSON number either and is also written as null.
  settings.openai.profiles = {{"en", {"onyx", std::numeric_limits<float>::infinity()}}};
  EXPECT_EQ(text_of(settings),
            R"({"provider":"openai","original_endpoint":"https://tts.example.com/v1/t2a_v2",)"
            R"("base_url":"https://api.minimaxi.com/v1/t2a_v2","model":"speech-2.8-hd",)"
            "\"voice_id\":\"quote\\\" back\\\\ slash/ nl\\n tab\\t ctl\\u0001 del\x7F 中文\","
            R"("speed":0.25,"pitch":-12,"volume":100.0,)"
            R"("pronunciation_dict":{"tone":[],"rules":[{"word":"TOVU","pronunciation":"Tovu",)"
            R"("scope":"all"},{"word":"API","pronunciation":"A P I","scope":"en"}]},)"
            R"("profiles":{"en":{"voice_id":"e","speed":1e-7,"pitch":2147483647},)"
            R"("zh":{"voice_id":"z","speed":null,"pitch":3}},)"
            R"("openai":{"base_url":"https://api.openai.com/v1","model":"gpt-realtime-2.1-mini",)"
            R"("reuse_summary_credentials":true,"instructions":"calm",)"
            R"("credential_origin":"https://api.openai.com",)"
            R"("profiles":{"en":{"voice_id":"onyx","speed":null}}}})");
}

// Covers the smaller records when written alone, then profile maps that are empty or filled in a
// different order.
TEST(SpeechJsonText, NestedRecordsAndEmptyMaps) {
  // The prefix must survive, which shows that writing appends and does not replace the string.
  std::string out = "prefix:";
  SpeechProfile{}.to_json_text(out);
  EXPECT_EQ(out, R"(prefix:{"voice_id":"Chinese (Mandarin)_Gentleman","speed":1.1,"pitch":-1})");
  out.clear();
  PronunciationRule{"TOVU", "Tovu", "all"}.to_json_text(out);
  EXPECT_EQ(out, R"({"word":"TOVU","pronunciation":"Tovu","scope":"all"})");

  SpeechSettings bare;
  bare.profiles.clear();
  bare.openai.profiles.clear();
  const std::string text = text_of(bare);
  // With both maps empty, the word appears nowhere in the text, so neither the outer nor the
  // openai key was written.
  EXPECT_EQ(text.find("profiles"), std::string::npos) << text;
  const Result<SpeechSettings> back = SpeechSettings::from_json_text(text);
  ASSERT_TRUE(back);
  // A missing `profiles` key reads as an empty map. Were it to read as the default profiles, the
  // emptied record would not come back equal.
  EXPECT_EQ(*back, bare);

  // Profiles inserted in another order give the same bytes.
  SpeechSettings reordered = SpeechSettings{};
  reordered.profiles.clear();
  reordered.profiles.emplace("zh", SpeechProfile::default_for("zh"));
  reordered.profiles.emplace("en", SpeechProfile::default_for("en"));
  // The bytes have to depend on the contents alone, or equal records could be stored as different
  // texts.
  EXPECT_EQ(text_of(reordered), text_of(SpeechSettings{}));
}

// The value form keeps the precise 32-bit number, where the direct text form writes the shortest
// digits that identify it.
TEST(SpeechJsonValue, FloatsAreTheirExactDoublesAndKeysAreSorted) {
  SpeechSettings settings;
  // Negative infinity must become null in the value form as well.
  settings.volume = -std::numeric_limits<float>::infinity();
  const json::Value value = settings.to_json_value();
  // Widening a float to a double is exact, so plain equality is the right check.
  EXPECT_EQ(value.find("speed")->as_f64(), static_cast<double>(1.1f));
  EXPECT_TRUE(value.find("volume")->is_null());
  EXPECT_TRUE(json::write_compact(value).starts_with(
      R"({"base_url":"https://api.minimaxi.com/v1/t2a_v2","model":"speech-2.8-hd",)"
      R"("openai":{"base_url":"https://api.openai.com/v1","instructions":"","model":)"));
  const std::string compact = json::write_compact(SpeechSettings{}.to_json_value());
  EXPECT_NE(
      compact.find(
          R"("speed":1.100000023841858,"voice_id":"Chinese (Mandarin)_Gentleman","volume":1.0})"),
      std::string::npos)
      << compact;

  // Read back, the 32-bit 1.1 is written as 1.1 again.
  const Result<SpeechSettings> back =
      SpeechSettings::from_json_value(SpeechSettings{}.to_json_value());
  ASSERT_TRUE(back);
  // Narrowing 1.100000023841858 gives the original float again, so passing through the value form
  // loses nothing.
  EXPECT_EQ(back->speed, 1.1f);
  EXPECT_EQ(text_of(*back), text_of(SpeechSettings{}));

  // The endpoint key exists only when the field is set; an unset one is absent, not null.
  SpeechSettings with_endpoint;
  with_endpoint.original_endpoint = "x";
  EXPECT_EQ(*with_endpoint.to_json_value().find("original_endpoint"), json::Value("x"));
  EXPECT_EQ(SpeechSettings{}.to_json_value().find("original_endpoint"), nullptr);
}

// Each case starts from the default record and applies the stated changes, so the lambdas show
// where a read result differs from the defaults. Clearing the profiles recurs because an object
// without that key gives an empty map, while a default record holds `en` and `zh`.
TEST(SpeechReading, MissingKeysTakeTheRecordDefaultsButNoProfiles) {
  const ReadCase cases[] = {
      {"{}", [](SpeechSettings& s) { s.profiles.clear(); }},
      {R"({"provider":"openai"})",
       [](SpeechSettings& s) {
         s.provider = "openai";
         s.profiles.clear();
       }},
      {R"({"openai":{}})",
       [](SpeechSettings& s) {
         // Compare the empty object above: without an `openai` key the whole default section
         // stays, profiles included. With one, even an empty one, the section is read by itself
         // and its missing profiles mean none.
         s.profiles.clear();
         s.openai.profiles.clear();
       }},
      {R"({"openai":{"instructions":"slow"}})",
       [](SpeechSettings& s) {
         s.profiles.clear();
         s.openai.profiles.clear();
         s.openai.instructions = "slow";
       }},
      {R"({"profiles":{"en":{"speed":1}}})",
       [](SpeechSettings& s) {
         // The missing voice and pitch come from the general profile defaults, not from the
         // English ones, so `en` ends up with the Mandarin voice. The whole number 1 is accepted
         // as a float.
         s.profiles = {{"en", {"Chinese (Mandarin)_Gentleman", 1.0f, -1}}};
       }},
      {R"({"profiles":{"fr":{}},"openai":{"profiles":{"en":{},"zh":{"voice_id":"nova"}}}})",
       [](SpeechSettings& s) {
         // A language outside the default two is accepted as a key. An empty openai `en` profile
         // likewise gets `coral` at 1.1, not the English `onyx` at 1.0.
         s.profiles = {{"fr", SpeechProfile{}}};
         s.openai.profiles = {{"en", {"coral", 1.1f}}, {"zh", {"nova", 1.1f}}};
       }},
      {R"({"pitch":2,"speed":2,"volume":7,"voice_id":"","provider":"nobody"})",
       [](SpeechSettings& s) {
         // Reading checks types, not meaning: an unknown provider, an empty voice and a volume of
         // 7 are kept as given.
         s.profiles.clear();
         s.pitch = 2;
         s.speed = 2.0f;
         s.volume = 7.0f;
         s.voice_id = "";
         s.provider = "nobody";
       }},
      {R"({"speed":-1e3,"pitch":-2147483648})",
       [](SpeechSettings& s) {
         s.profiles.clear();
         s.speed = -1000.0f;
         // The smallest 32-bit integer is still in range; one less is refused in the failure
         // cases.
         s.pitch = -2147483648;
       }},
      {R"({"original_endpoint":null,"openai":{"credential_origin":null}})",
       [](SpeechSettings& s) {
         // Null stands for unset in the two optional strings. The openai section is present, so
         // its profiles are still empty.
         s.profiles.clear();
         s.openai.profiles.clear();
       }},
      {R"({"original_endpoint":"https://a/","openai":{"credential_origin":"https://b"}})",
       [](SpeechSettings& s) {
         s.profiles.clear();
         s.openai.profiles.clear();
         s.original_endpoint = "https://a/";
         s.openai.credential_origin = "https://b";
       }},
      {R"({"pronunciation_dict":{}})", [](SpeechSettings& s) { s.profiles.clear(); }},
      {R"({"pronunciation_dict":{"tone":[]}})",
       [](SpeechSettings& s) {
         // An explicit empty list clears the tones, while the case before it, without a `tone`
         // key, keeps the default entry.
         s.profiles.clear();
         s.pronunciation_dict.tone.clear();
       }},
      {R"({"pronunciation_dict":{"rules":[{"word":"API"},{}]}})",
       [](SpeechSettings& s) {
         s.profiles.clear();
         // An empty rule object is valid: word and pronunciation become empty strings and the
         // scope becomes `all`.
         s.pronunciation_dict.rules = {{"API", "", "all"}, {"", "", "all"}};
       }},
      // Unknown keys are skipped at every level, whatever their values.
      {R"({"legacy":{"a":[1,{"b":null}]},"speed":1.5,"openai":{"voice":"x","profiles":{)"
       R"("en":{"pitch":3}}},"profiles":{"zh":{"tone":[true]}},)"
       R"("pronunciation_dict":{"x":1,"rules":[{"word":"a","priority":9}]}})",
       [](SpeechSettings& s) {
         // The `pitch` in the openai profile is skipped, since that record has only a voice and a
         // speed; both then take their defaults.
         s.speed = 1.5f;
         s.openai.profiles = {{"en", OpenAiVoiceProfile{}}};
         s.profiles = {{"zh", SpeechProfile{}}};
         s.pronunciation_dict.rules = {{"a", "", "all"}};
       }},
      // Positional forms, shorter than the record.
      {R"(["openai",null,"https://b"])",
       [](SpeechSettings& s) {
         // Array elements are matched by position. The null in second place leaves
         // `original_endpoint` unset, so the address lands in `base_url`. The array ends before
         // `openai`, which keeps its default section and profiles.
         s.provider = "openai";
         s.base_url = "https://b";
         s.profiles.clear();
       }},
      {R"({"profiles":{"en":["v",0.5]},"pronunciation_dict":[["a/b"],[["w","p"]]],)"
       R"("openai":["u","m",true,"i",null,{"zh":["nova"]}]})",
       [](SpeechSettings& s) {
         // Nested records take the positional form too, and the missing third element leaves the
         // pitch at its default of -1.
         s.profiles = {{"en", {"v", 0.5f, -1}}};
         s.pronunciation_dict = {{"a/b"}, {{"w", "p", "all"}}};
         // The null in fifth place is the credential origin; the profile map follows it, so
         // leaving the null out would shift the map into a string field.
         s.openai = {"u", "m", true, "i", std::nullopt, {{"zh", {"nova", 1.1f}}}};
       }},
  };
  for (const ReadCase& c : cases) {
    SpeechSettings expected;
    c.expected(expected);
    EXPECT_EQ(read_both(c.json), expected) << c.json;
  }
}

// A speed in the text becomes the closest 32-bit float, whatever precision or notation it was
// written in.
TEST(SpeechReading, SpeedsAreNearestFloats) {
  EXPECT_EQ(read_both(R"({"speed":1.1})").speed, 1.1f);
  // The widened digits and the short 1.1 must lead to the same float, or a value read from the
  // value form would differ from one read from short text.
  EXPECT_EQ(read_both(R"({"speed":1.100000023841858})").speed, 1.1f);
  // The nearest float to this integer is 18446744073709551616, since floats of this size are much
  // further than one apart.
  EXPECT_EQ(read_both(R"({"speed":18446744073709551615})").speed, 18446744073709551615.0f);
  // A number beyond the float range becomes infinity and is not reported as an error.
  EXPECT_EQ(read_both(R"({"speed":1e300})").speed, std::numeric_limits<float>::infinity());
}

// Goes through wrong types, wrong ranges and overlong arrays at several depths and compares the
// exact message.
TEST(SpeechReading, FailuresNameTheValueAndTheKind) {
  struct Case {
    std::string_view json;
    std::string_view message;
  };
  // "Invalid type" means the wrong kind, so even 2.0 is refused for an integer. "Invalid value"
  // means the right kind out of range: 2147483648 is one above the 32-bit maximum. A profile map
  // must be an object, although the records inside it may be arrays. The outer record has eleven
  // fields, so twelve elements are one too many, as are four in a profile and three in an openai
  // profile.
  const Case cases[] = {
      {R"({"pitch":2.0})", "invalid type: floating point `2.0`, expected i32"},
      {R"({"pitch":1.5})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"pitch":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"pitch":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"speed":"fast"})", "invalid type: string \"fast\", expected f32"},
      {R"({"volume":null})", "invalid type: null, expected f32"},
      {R"({"provider":null})", "invalid type: null, expected a string"},
      {R"({"model":5})", "invalid type: integer `5`, expected a string"},
      {R"({"original_endpoint":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"openai":{"reuse_summary_credentials":"true"}})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"profiles":[]})", "invalid type: sequence, expected a map"},
      {R"({"profiles":{"en":5}})", "invalid type: integer `5`, expected struct SpeechProfile"},
      {R"({"openai":{"profiles":{"en":"onyx"}}})",
       "invalid type: string \"onyx\", expected struct OpenAiVoiceProfile"},
      {R"({"openai":null})", "invalid type: null, expected struct OpenAiSpeechSettings"},
      {R"({"pronunciation_dict":{"tone":"a/b"}})",
       "invalid type: string \"a/b\", expected a sequence"},
      {R"({"pronunciation_dict":{"tone":["a",1]}})",
       "invalid type: integer `1`, expected a string"},
      {R"({"pronunciation_dict":{"rules":[{"word":5}]}})",
       "invalid type: integer `5`, expected a string"},
      {R"({"pronunciation_dict":{"rules":[7]}})",
       "invalid type: integer `7`, expected struct PronunciationRule"},
      {R"({"pronunciation_dict":7})",
       "invalid type: integer `7`, expected struct PronunciationDictionary"},
      {R"("speech")", "invalid type: string \"speech\", expected struct SpeechSettings"},
      {"null", "invalid type: null, expected struct SpeechSettings"},
      {R"(["p",null,"b","m","v",1,2,3,{},{},{},"extra"])",
       "invalid length 12, expected fewer elements in array"},
      {R"({"profiles":{"en":["v",1,2,3]}})", "invalid length 4, expected fewer elements in array"},
      {R"({"openai":{"profiles":{"en":["v",1,2]}}})",
       "invalid length 3, expected fewer elements in array"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.json), c.message) << c.json;
}

// A repeated field of a record is an error in text, while a repeated language in a profile map is
// not.
TEST(SpeechReading, RepeatedKeysInText) {
  // The position is the end of the second key: in this text the second `"model"` closes at column
  // 20. The nested text below starts its inner object ten columns later, which gives 30.
  EXPECT_EQ(SpeechSettings::from_json_text(R"({"model":"a","model":"b"})").error().message,
            "duplicate field `model` at line 1 column 20");
  EXPECT_EQ(
      SpeechSettings::from_json_text(R"({"openai":{"model":"a","model":"b"}})").error().message,
      "duplicate field `model` at line 1 column 30");
  // A language given twice in one profile map: the later profile wins.
  const std::string twice =
      R"({"profiles":{"zh":{"voice_id":"first"},"en":{},"zh":{"voice_id":"second"}}})";
  const Result<SpeechSettings> read = SpeechSettings::from_json_text(twice);
  ASSERT_TRUE(read) << read.error().message;
  // The second `zh` entry wins, even with another language between the two.
  EXPECT_EQ(read->profiles.at("zh").voice_id, "second");
  EXPECT_EQ(read->profiles.size(), 2u);
  // The parsed value must settle the repeated key the same way, so both routes give this record.
  EXPECT_EQ(read_both(twice), *read);
}

TEST(SpeechReading, OverlongArrayFromText) {
  // The reported length counts the surplus elements as well: thirteen, not the twelfth where the
  // limit was first passed. The position is that of the closing bracket, column 41.
  EXPECT_EQ(SpeechSettings::from_json_text(R"(["p",null,"b","m","v",1,2,3,{},{},{},0,1])")
                .error()
                .message,
            "invalid length 13, expected fewer elements in array at line 1 column 41");
}

// Writes a record as TOML text, parses it and reads it again, once with many fields changed and
// once with the defaults.
TEST(SpeechToml, ReadsBackWhatIsWritten) {
  SpeechSettings settings;
  settings.original_endpoint = std::string(MINIMAX_CN_URL);
  // This value cannot be held exactly in binary, so equality after the round trip needs enough
  // digits in the written number.
  settings.speed = 0.55f;
  settings.volume = 0.3f;
  settings.pronunciation_dict.rules = {{"A\"PI", "a p i", "en"}, {"x", "", "all"}};
  // Adds a third language beside the default two; its table has to be written and found again.
  settings.profiles["fr"] = {"voix", 0.75f, 12};
  settings.openai.credential_origin = "https://api.openai.com";
  settings.openai.instructions = "多行\n说明";
  for (const SpeechSettings& record : {settings, SpeechSettings{}}) {
    toml::Table document;
    record.to_toml(document.set_table("speech"));
    const std::string text = toml::write(document);
    const Result<json::Value> parsed = toml::parse(text);
    ASSERT_TRUE(parsed) << text;
    const Result<SpeechSettings> back = SpeechSettings::from_toml(*parsed->find("speech"));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, record) << text;
  }

  SpeechSettings empty_maps;
  empty_maps.profiles.clear();
  empty_maps.openai.profiles.clear();
  // An emptied tone list has to be written as an empty array. Left out, it would read back as the
  // default entry and the comparison below would fail.
  empty_maps.pronunciation_dict.tone.clear();
  toml::Table table;
  // Here the record fills the top-level table directly, with no `speech` table around it.
  empty_maps.to_toml(table);
  const Result<SpeechSettings> back = SpeechSettings::from_toml(*toml::parse(toml::write(table)));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, empty_maps);
}

// A bare TOML date is not a string, but it must be accepted for a string field and kept with its
// exact spelling, offset included.
TEST(SpeechToml, TableOnlyWithProviderAndDatesAsText) {
  const Result<json::Value> parsed = toml::parse(
      "provider = \"openai\"\n"
      "voice_id = 2026-11-14T08:00:00+08:00\n"
      "[openai]\ninstructions = \"x\"\n");
  ASSERT_TRUE(parsed);
  const Result<SpeechSettings> read = SpeechSettings::from_toml(*parsed);
  ASSERT_TRUE(read) << read.error().message;
  SpeechSettings expected;
  expected.provider = "openai";
  expected.voice_id = "2026-11-14T08:00:00+08:00";
  // The missing profiles read as empty here, by the same rule as in JSON. The `openai` table is
  // present, so its own map is empty too.
  expected.profiles.clear();
  expected.openai.profiles.clear();
  expected.openai.instructions = "x";
  EXPECT_EQ(*read, expected);
}

// TOML errors name the path of the key in place of a line and column. Array elements are counted
// from zero, so the second rule is `rules[1]`.
TEST(SpeechToml, FailuresNameTheKeyPath) {
  struct Case {
    std::string_view toml;
    std::string_view message;
  };
  const Case cases[] = {
      {"[openai.profiles.zh]\nspeed = \"x\"\n",
       "invalid type: string \"x\", expected f32 for key `openai.profiles.zh.speed`"},
      {"pitch = 2.0\n", "invalid type: floating point `2.0`, expected i32 for key `pitch`"},
      {"[[pronunciation_dict.rules]]\nword = \"a\"\n[[pronunciation_dict.rules]]\nword = 1\n",
       "invalid type: integer `1`, expected a string for key `pronunciation_dict.rules[1].word`"},
  };
  for (const Case& c : cases) {
    const Result<json::Value> parsed = toml::parse(c.toml);
    ASSERT_TRUE(parsed) << c.toml;
    const Result<SpeechSettings> read = SpeechSettings::from_toml(*parsed);
    ASSERT_FALSE(read) << c.toml;
    EXPECT_EQ(read.error().message, c.message);
  }
}

// The smaller records can be read without the outer one, and their missing keys then take each
// record's own defaults.
TEST(SpeechNestedRecords, ReadOnTheirOwn) {
  EXPECT_EQ(*SpeechProfile::from_json_text(R"({"speed":1})"),
            (SpeechProfile{"Chinese (Mandarin)_Gentleman", 1.0f, -1}));
  // The default openai profile is `coral` at 1.1, the same one a bare language entry receives.
  EXPECT_EQ(*OpenAiVoiceProfile::from_json_text("{}"), (OpenAiVoiceProfile{"coral", 1.1f}));
  // The single array element is the word; the pronunciation is empty and the scope is `all`.
  EXPECT_EQ(*PronunciationRule::from_json_value(*json::parse(R"(["w"])")),
            (PronunciationRule{"w", "", "all"}));
  EXPECT_EQ(PronunciationDictionary::from_json_text("{}")->tone,
            std::vector<std::string>{"TOVU/Tovu"});
  const Result<OpenAiSpeechSettings> openai = OpenAiSpeechSettings::from_json_text("{}");
  ASSERT_TRUE(openai);
  // Reading an empty object gives no profiles, although the default speech record carries two in
  // this section.
  EXPECT_TRUE(openai->profiles.empty());
  EXPECT_EQ(openai->base_url, OPENAI_BASE_URL);
  // Text errors report the end of the offending value: the closing quote of `"1"` is at column 12.
  EXPECT_EQ(SpeechProfile::from_json_text(R"({"pitch":"1"})").error().message,
            "invalid type: string \"1\", expected i32 at line 1 column 12");
}

// Calls the rounding step directly and compares numbers, not text, so a failure here points at the
// arithmetic and not at the writer.
TEST(StoredNumbers, RoundSpeedsToHundredthsAndVolumeToTenths) {
  struct Case {
    float value;
    std::optional<double> speed;   // factor 100
    std::optional<double> volume;  // factor 10
  };
  // The number is multiplied by the factor, rounded with halves away from zero and divided again.
  // For 1.125 that gives 112.5, then 113 and 1.13 as a speed, but 11.25, then 11 and 1.1 as a
  // volume. An empty expectation stands for null.
  const Case cases[] = {
      {1.1f, 1.1, 1.1},
      {0.55f, 0.55, 0.6},
      {0.25f, 0.25, 0.3},
      {-0.25f, -0.25, -0.3},
      {1.125f, 1.13, 1.1},
      {1.005f, 1.0, 1.0},  // 1.005f lies below 1.005
      {2.0f, 2.0, 2.0},
      {std::numeric_limits<float>::quiet_NaN(), std::nullopt, std::nullopt},
      {std::numeric_limits<float>::infinity(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SpeechSettings settings;
    settings.speed = c.value;
    settings.volume = c.value;
    settings.profiles.at("en").speed = c.value;
    settings.openai.profiles.at("zh").speed = c.value;
    // Two steps in this order: the record is turned into a value first, and the rounding then
    // changes that value in place.
    json::Value value = settings.to_json_value();
    settings.round_stored_numbers(value);
    // Shared by the four checks below; `what` tells them apart in a failure message.
    const auto expect_number = [&](const json::Value& number, std::optional<double> expected,
                                   std::string_view what) {
      if (expected) {
        // Exact equality is intended: the rounded result must be the very double that the short
        // decimal stands for, or the writer would print extra digits.
        EXPECT_EQ(number.as_f64(), *expected) << what << " " << c.value;
      } else {
        EXPECT_TRUE(number.is_null()) << what << " " << c.value;
      }
    };
    expect_number(*value.find("speed"), c.speed, "speed");
    expect_number(*value.find("volume"), c.volume, "volume");
    expect_number(*value.find("profiles")->find("en")->find("speed"), c.speed, "profile");
    // The openai profiles sit one level deeper and use the speed factor, like the main profiles.
    expect_number(*value.find("openai")->find("profiles")->find("zh")->find("speed"), c.speed,
                  "openai profile");
  }
}

// Confirms that rounded numbers also print in short form, then rounds a value from which a profile
// has been removed.
TEST(StoredNumbers, CompactTextOfTheRoundedValue) {
  SpeechSettings settings;
  settings.volume = 0.55f;
  json::Value value = settings.to_json_value();
  settings.round_stored_numbers(value);
  const std::string text = json::write_compact(value);
  // The search covers the entire text, so a single speed left unrounded in any profile would be
  // found.
  EXPECT_EQ(text.find("1.100000023841858"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("speed":1.1,"voice_id":"Chinese (Mandarin)_Gentleman","volume":0.6})"),
            std::string::npos)
      << text;

  // Only entries that the value holds are changed; none is added.
  json::Value partial = settings.to_json_value();
  // The record still holds `zh`, so rounding from the record without looking at the value would
  // put the entry back.
  partial.find("profiles")->as_object()->erase("zh");
  settings.round_stored_numbers(partial);
  EXPECT_EQ(partial.find("profiles")->find("zh"), nullptr);
  // The remaining entry keeps its speed of 1.0, so the missing neighbour does not disturb it.
  EXPECT_EQ(partial.find("profiles")->find("en")->find("speed")->as_f64(), 1.0);
}

}  // namespace
}  // namespace tovu::domain::model::speech
