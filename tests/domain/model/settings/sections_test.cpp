// The server, summary and shortcut sections: what their keys take, what
// absent keys read as, and how each encoding writes them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/toml/read.h"
#include "base/toml/write.h"
#include "domain/model/settings/server.h"
#include "domain/model/settings/settings.h"
#include "domain/model/settings/shortcuts.h"
#include "domain/model/settings/summary.h"
#include "read_support.h"
#include "support/record_text.h"

namespace tovu::domain::model::settings {
namespace {

using testing::json_failure;
using testing::read_json;
using testing::read_toml;
using tovu::testing::outcome;

// Reads the server, summary and shortcut sections from JSON objects, from arrays by position and
// from TOML tables, then checks the values, the error messages and the written text. Most JSON
// cases are wrapped by `document` and passed to `read_json` or `json_failure`, which run both the
// text reader and the value reader and require them to agree. This constant is what an empty
// shortcuts section reads as: enabled, with no combination set. It differs from a default
// ShortcutSettings, which carries combinations.
constexpr ShortcutSettings kNoCombinations{true, {}, {}, {}, {}, {}};

// The settings document holding only `key` with `json` under it.
std::string document(std::string_view key, std::string_view json) {
  // Both parts are pasted in without escaping, so `json` must itself be valid JSON: "server" and
  // "[]" give {"server":[]}.
  return "{\"" + std::string(key) + "\":" + std::string(json) + "}";
}

TEST(ServerSection, Reading) {
  struct Case {
    std::string_view json;
    ServerSettings expected;
  };
  // Absent keys keep their defaults, unknown keys are ignored, and key names are case sensitive,
  // so "Port" changes nothing. An array fills enabled, host and port in that order and may stop
  // early: [false] changes only the flag. Zero and an empty host are accepted as given.
  const Case cases[] = {
      {"{}", {true, "127.0.0.1", 17654}},
      {"[]", {true, "127.0.0.1", 17654}},
      {R"({"port":8080})", {true, "127.0.0.1", 8080}},
      {R"({"port":65535,"host":"","enabled":false})", {false, "", 65535}},
      {R"({"port":0})", {true, "127.0.0.1", 0}},
      {R"({"Port":1,"hostname":"x"})", {true, "127.0.0.1", 17654}},
      {R"([false])", {false, "127.0.0.1", 17654}},
      {R"([false,"0.0.0.0"])", {false, "0.0.0.0", 17654}},
      {R"([true,"h",1])", {true, "h", 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_json(document("server", c.json)).server, c.expected) << c.json;
    const Result<json::Value> value = json::parse(c.json);
    ASSERT_TRUE(value);
    // The section's own reader must give the same record as reading it inside a whole settings
    // document.
    EXPECT_EQ(ServerSettings::from_json_value(*value), c.expected) << c.json;
  }

  struct Failure {
    std::string_view json;
    std::string_view message;
  };
  // An integer outside 0 to 65535 is an invalid value, while any other kind of JSON value is an
  // invalid type. That includes 17654.0, although it has no fraction. An array may be shorter than
  // the three fields but not longer.
  const Failure failures[] = {
      {R"({"port":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"port":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"port":17654.0})", "invalid type: floating point `17654.0`, expected u16"},
      {R"({"port":"17654"})", "invalid type: string \"17654\", expected u16"},
      {R"({"host":null})", "invalid type: null, expected a string"},
      {R"({"enabled":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"([true,"h",1,2])", "invalid length 4, expected fewer elements in array"},
      {R"("127.0.0.1")", "invalid type: string \"127.0.0.1\", expected struct ServerSettings"},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(json_failure(document("server", f.json)), f.message) << f.json;
  }
  // Column 26 is the closing quote of the second "port", so the repeated key is reported before
  // its value is read.
  EXPECT_EQ(outcome(Settings::from_json_text(R"({"server":{"port":1,"port":2}})")),
            "duplicate field `port` at line 1 column 26");

  const Result<Settings> toml_array = read_toml("[settings]\nserver = [false, \"0.0.0.0\"]\n");
  ASSERT_TRUE(toml_array) << toml_array.error().message;
  EXPECT_EQ(toml_array->server, (ServerSettings{false, "0.0.0.0", 17654}));
  // A TOML failure names the path of the key. The path starts at `server` because the reader is
  // handed the settings table, not the whole file.
  EXPECT_EQ(outcome(read_toml("[settings.server]\nport = \"17654\"\n")),
            "invalid type: string \"17654\", expected u16 for key `server.port`");
}

TEST(SummarySection, Reading) {
  const SummarySettings defaults;
  EXPECT_EQ(defaults.base_url, "https://api.openai.com/v1");
  EXPECT_EQ(read_json(document("summary", "{}")).summary, defaults);

  SummarySettings brief;
  brief.style = "brief";
  EXPECT_EQ(read_json(document("summary", R"({"style":"brief"})")).summary, brief);

  SummarySettings largest;
  // This is the largest value 32 bits can hold; one more, 4294967296, is refused in the failures
  // below. The null in the same text shows that an origin given as null equals one that is absent.
  largest.context_tokens = 4294967295u;
  largest.credential_origin = "https://api.openai.com";
  EXPECT_EQ(read_json(document("summary", R"({"context_tokens":4294967295,)"
                                          R"("credential_origin":"https://api.openai.com",)"
                                          R"("fallback_credential_origin":null})"))
                .summary,
            largest);

  // The array lists all ten fields in the order the TOML writer uses, with the two origins last.
  // Setting context_tokens to 0 and base_url to "" shows that such values are kept and not
  // replaced by defaults.
  SummarySettings positional;
  positional.context_tokens = 0;
  positional.base_url = "";
  positional.fallback_credential_origin = "o";
  EXPECT_EQ(read_json(document("summary",
                               R"([0,"","","standard",false,"","",true,null,"o"])"))
                .summary,
            positional);

  struct Failure {
    std::string_view json;
    std::string_view message;
  };
  // The origins may be null, but the base URL, the style and the reuse flag may not. The last case
  // has eleven elements for ten fields.
  const Failure failures[] = {
      {R"({"context_tokens":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"base_url":null})", "invalid type: null, expected a string"},
      {R"({"style":null})", "invalid type: null, expected a string"},
      {R"({"fallback_reuse_key":null})", "invalid type: null, expected a boolean"},
      {R"({"credential_origin":1})", "invalid type: integer `1`, expected a string"},
      {R"([0,"","","",false,"","",true,null,null,1])",
       "invalid length 11, expected fewer elements in array"},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(json_failure(document("summary", f.json)), f.message) << f.json;
  }
}

TEST(SummarySection, OriginsAreLeftOutWithoutValue) {
  SummarySettings summary;
  // JSON output has its keys in alphabetical order, while TOML output follows the field order.
  // Empty strings are written in both; only an origin without a value is left out.
  EXPECT_EQ(json::write_compact(summary.to_json_value()),
            R"({"base_url":"https://api.openai.com/v1","context_tokens":16384,)"
            R"("fallback_base_url":"","fallback_enabled":false,"fallback_model":"",)"
            R"("fallback_reuse_key":true,"model":"","style":"standard"})");
  toml::Table table;
  summary.to_toml(table);
  EXPECT_EQ(toml::write(table),
            "context_tokens = 16384\nbase_url = \"https://api.openai.com/v1\"\nmodel = \"\"\n"
            "style = \"standard\"\nfallback_enabled = false\nfallback_base_url = \"\"\n"
            "fallback_model = \"\"\nfallback_reuse_key = true\n");

  summary.credential_origin = "https://a";
  summary.fallback_credential_origin = "https://b";
  EXPECT_EQ(json::write_compact(summary.to_json_value()),
            R"({"base_url":"https://api.openai.com/v1","context_tokens":16384,)"
            R"("credential_origin":"https://a","fallback_base_url":"",)"
            R"("fallback_credential_origin":"https://b","fallback_enabled":false,)"
            R"("fallback_model":"","fallback_reuse_key":true,"model":"","style":"standard"})");
  toml::Table with_origins;
  summary.to_toml(with_origins);
  // Eight keys are written in any case and the two origins make ten. The assertion also protects
  // the indexed reads of entries 8 and 9 below.
  ASSERT_EQ(with_origins.entries.size(), 10u);
  EXPECT_EQ(with_origins.entries[8].key, "credential_origin");
  EXPECT_EQ(with_origins.entries[9].key, "fallback_credential_origin");
}

TEST(ShortcutSection, AbsentCombinationsReadAsNone) {
  struct Case {
    std::string_view json;
    ShortcutSettings expected;
  };
  // Once the section is present, a combination that is absent or null reads as none, not as its
  // default. An empty string is different: it stays a set value. Reading does not require
  // combinations to be distinct, so two actions may both hold "A". In the array form toggle_pause
  // is the fourth element, which is where "c" lands.
  const Case cases[] = {
      {"{}", kNoCombinations},
      {"[]", kNoCombinations},
      {R"({"toggle_mute":null})", kNoCombinations},
      {R"({"enabled":false})", {false, {}, {}, {}, {}, {}}},
      {R"({"check_and_speak":"Control+O","toggle_pause":"","replay_last":null})",
       {true, "Control+O", {}, "", {}, {}}},
      {R"({"skip_current":"A","toggle_mute":"A"})", {true, {}, "A", {}, "A", {}}},
      {R"([false,"a",null,"c"])", {false, "a", {}, "c", {}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_json(document("shortcuts", c.json)).shortcuts, c.expected) << c.json;
  }
  // Without the key at all, the document keeps the default combinations.
  EXPECT_EQ(read_json("{}").shortcuts, ShortcutSettings{});

  EXPECT_EQ(json_failure(document("shortcuts", R"({"enabled":null})")),
            "invalid type: null, expected a boolean");
  EXPECT_EQ(json_failure(document("shortcuts", R"({"toggle_mute":["M"]})")),
            "invalid type: sequence, expected a string");
  // Seven elements are one more than the six fields, and the length is refused even though the
  // extra element is null.
  EXPECT_EQ(json_failure(document("shortcuts", "[true,null,null,null,null,null,null]")),
            "invalid length 7, expected fewer elements in array");
  // The first toggle_mute is null and leaves no value, yet the key still counts as seen. Column 46
  // is the closing quote of its second appearance.
  EXPECT_EQ(outcome(Settings::from_json_text(
                R"({"shortcuts":{"toggle_mute":null,"toggle_mute":"M"}})")),
            "duplicate field `toggle_mute` at line 1 column 46");

  // In the TOML form a table holding only `enabled` has no combination; the
  // configuration files (not this reader) give an empty table the defaults.
  const Result<Settings> only_enabled = read_toml("[settings.shortcuts]\nenabled = false\n");
  ASSERT_TRUE(only_enabled);
  EXPECT_EQ(only_enabled->shortcuts, (ShortcutSettings{false, {}, {}, {}, {}, {}}));
  const Result<Settings> empty = read_toml("[settings.shortcuts]\n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->shortcuts, kNoCombinations);
}

TEST(ShortcutSection, CombinationWithoutValueIsLeftOutOfTomlAndNullInJson) {
  ShortcutSettings shortcuts;
  // TOML has no null, so a combination without a value can only be expressed there by omitting its
  // key, while JSON writes the key with null.
  shortcuts.toggle_mute.reset();
  EXPECT_EQ(json::write_compact(shortcuts.to_json_value()),
            R"({"check_and_speak":"Control+Alt+Shift+O","enabled":true,)"
            R"("replay_last":"Control+Alt+Shift+Left","skip_current":"Control+Alt+Shift+Right",)"
            R"("toggle_mute":null,"toggle_pause":"Control+Alt+Shift+P"})");
  toml::Table table;
  shortcuts.to_toml(table);
  const std::string text = toml::write(table);
  EXPECT_EQ(text,
            "enabled = true\ncheck_and_speak = \"Control+Alt+Shift+O\"\n"
            "toggle_pause = \"Control+Alt+Shift+P\"\nskip_current = \"Control+Alt+Shift+Right\"\n"
            "replay_last = \"Control+Alt+Shift+Left\"\n");

  // Both forms must lead back to the same record. For the TOML text this depends on the missing
  // toggle_mute reading as none.
  const Result<ShortcutSettings> from_json = ShortcutSettings::from_json_value(
      shortcuts.to_json_value());
  EXPECT_EQ(from_json, shortcuts);
  const Result<json::Value> parsed = toml::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(ShortcutSettings::from_toml(*parsed), shortcuts);
}

TEST(Sections, RoundTripInEachEncoding) {
  // The values sit at the edges: the highest port, a token count of zero, an empty style, and
  // shortcuts that mix empty strings with absent combinations. A writer or reader that confused
  // empty with absent would fail the comparisons below.
  const ServerSettings server{false, "0.0.0.0", 65535};
  SummarySettings summary;
  summary.context_tokens = 0;
  summary.style = "";
  summary.fallback_enabled = true;
  summary.fallback_credential_origin = "https://b";
  const ShortcutSettings shortcuts{false, "X", {}, "", {}, "Y"};

  EXPECT_EQ(ServerSettings::from_json_value(server.to_json_value()), server);
  EXPECT_EQ(SummarySettings::from_json_value(summary.to_json_value()), summary);
  EXPECT_EQ(ShortcutSettings::from_json_value(shortcuts.to_json_value()), shortcuts);

  // All three sections go into one document, so this also checks that each table can be found
  // under its own name after the text is parsed again.
  toml::Table document;
  server.to_toml(document.set_table("server"));
  summary.to_toml(document.set_table("summary"));
  shortcuts.to_toml(document.set_table("shortcuts"));
  const Result<json::Value> parsed = toml::parse(toml::write(document));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(ServerSettings::from_toml(*parsed->find("server")), server);
  EXPECT_EQ(SummarySettings::from_toml(*parsed->find("summary")), summary);
  EXPECT_EQ(ShortcutSettings::from_toml(*parsed->find("shortcuts")), shortcuts);
}

}  // namespace
}  // namespace tovu::domain::model::settings
