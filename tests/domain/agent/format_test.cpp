/*
 * Pins down the stored and transmitted forms of the agent records: preferences with their project
 * rules, signals, deliveries and the enumerations inside them. Good input goes through read_both
 * and bad input mostly through failure_of, so the text reader and the value reader are held to the
 * same result. Where the two differ on purpose of the test, each is called directly. Error
 * messages are compared word for word, including field lists and text positions, so a change to a
 * field's name or order shows up here.
 */
#include "domain/agent/format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/toml/read.h"
#include "base/toml/write.h"
#include "domain/agent/preferences.h"
#include "domain/agent/signal.h"

namespace tovu::domain::agent {
namespace {

// 64 characters, used wherever a test needs a full-length project, session or event id.
const std::string kId(64, 'a');

// A record read from JSON text and from the parsed value, which must agree.
template <class R>
R read_both(std::string_view json) {
  // The text after << is built only when the check fails, so error() is not called on a good
  // result.
  const Result<R> from_text = R::from_json_text(json);
  EXPECT_TRUE(from_text) << json << ": " << from_text.error().message;
  const Result<json::Value> value = json::parse(json);
  EXPECT_TRUE(value) << json;
  const Result<R> from_value = R::from_json_value(*value);
  EXPECT_TRUE(from_value) << json << ": " << from_value.error().message;
  // Gives an empty record after a failure, so the calling test can go on to its own comparisons.
  if (!from_text || !from_value) return R{};
  EXPECT_EQ(*from_text, *from_value) << json;
  return *from_text;
}

// The failure of reading the parsed value; JSON text must fail with the same
// message and a position after it.
template <class R>
std::string failure_of(std::string_view json) {
  const Result<json::Value> value = json::parse(json);
  // The bracketed results are no real messages. They make a wrong case fail its comparison with a
  // hint: the input was not JSON, or it was read without an error.
  if (!value) return "(not JSON)";
  const Result<R> from_value = R::from_json_value(*value);
  if (from_value) return "(read)";
  const Result<R> from_text = R::from_json_text(json);
  EXPECT_FALSE(from_text) << json;
  if (!from_text) {
    EXPECT_TRUE(from_text.error().message.starts_with(from_value.error().message + " at line "))
        << from_text.error().message;
  }
  return from_value.error().message;
}

// One rejected input and its full message, without the position. The TOML test reuses the type,
// with TOML text in `json`.
struct FailureCase {
  std::string_view json;
  std::string_view message;
};

TEST(PreferencesReading, AbsentFlagsAreFalseAndRulesAreNotChecked) {
  Preferences only_project;
  // A default-constructed Preferences has this flag on, while an absent key reads as false, so the
  // expected value must turn it off.
  only_project.announce_completion = false;
  only_project.include_project = true;
  EXPECT_EQ(read_both<Preferences>(R"({"include_project":true})"), only_project);

  Preferences empty;
  empty.announce_completion = false;
  EXPECT_EQ(read_both<Preferences>("{}"), empty);
  // Records can also be given as arrays in field order, and the preferences accept a short one: an
  // empty array equals an empty object.
  EXPECT_EQ(read_both<Preferences>("[]"), empty);
  // The third position is mcp_reminders, after announce_completion and include_project.
  EXPECT_EQ(read_both<Preferences>(R"([true,false,true])").mcp_reminders, true);

  // Rules are read as given: validation is a separate step.
  std::string many = R"({"rules":[)";
  for (int i = 0; i < 150; ++i) {
    // The comma goes before every entry but the first, since JSON allows none at the end.
    many += std::string(i ? "," : "") + R"({"project_id":"short","alias":"","route":"normal"})";
  }
  many += "]}";
  const Preferences read = read_both<Preferences>(many);
  EXPECT_EQ(read.rules.size(), 150u);
  // The same data that was read without complaint is refused by validate(), so callers have to run
  // it themselves.
  EXPECT_FALSE(read.validate());

  // The two rules use both notations: an object with its keys in another order, and an array whose
  // route is a map with a single key.
  const Preferences rules = read_both<Preferences>(
      R"({"announce_completion":true,"rules":[{"route":"quiet","alias":"","project_id":"x"},)"
      R"(["y","Shop",{"permissions":null}]]})");
  ASSERT_EQ(rules.rules.size(), 2u);
  EXPECT_EQ(rules.rules[0], (ProjectRule{"x", "", Route::quiet}));
  EXPECT_EQ(rules.rules[1], (ProjectRule{"y", "Shop", Route::permissions}));
  EXPECT_TRUE(rules.announce_completion);
}

TEST(PreferencesReading, StrictFailures) {
  // When several things are wrong, one is reported. A rule with only a project_id lacks alias and
  // route, and the message names alias, the earlier field. Null is not taken as absent: it fails
  // for a flag, for the rules and for an alias.
  const FailureCase cases[] = {
      {R"({"mcp_reminder":true})",
       "unknown field `mcp_reminder`, expected one of `announce_completion`, `include_project`, "
       "`mcp_reminders`, `mcp_playback`, `mcp_presence`, `rules`"},
      {R"({"announce_completion":null})", "invalid type: null, expected a boolean"},
      {R"({"include_project":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"rules":null})", "invalid type: null, expected a sequence"},
      {R"({"rules":{}})", "invalid type: map, expected a sequence"},
      {R"("agents")", "invalid type: string \"agents\", expected struct Preferences"},
      {R"({"rules":[{"project_id":"p","route":"quiet"}]})", "missing field `alias`"},
      {R"({"rules":[{"project_id":"p"}]})", "missing field `alias`"},
      {R"({"rules":[{"alias":"a","route":"quiet"}]})", "missing field `project_id`"},
      {R"({"rules":[{"project_id":"p","alias":null,"route":"quiet"}]})",
       "invalid type: null, expected a string"},
      {R"({"rules":[{"project_id":"p","alias":"","route":"Quiet"}]})",
       "unknown variant `Quiet`, expected one of `normal`, `captions`, `quiet`, `permissions`"},
      {R"({"rules":[{"project_id":"p","alias":"","route":{"quiet":1}}]})",
       "invalid type: integer `1`, expected unit"},
      {R"({"rules":[{"project_id":"p","alias":"","route":null}]})",
       "invalid type: null, expected string or map"},
      {R"({"rules":[{"project_id":"p","alias":"","route":"quiet","note":1}]})",
       "unknown field `note`, expected one of `project_id`, `alias`, `route`"},
      {R"({"rules":[["p","a"]]})", "invalid length 2, expected struct ProjectRule with 3 elements"},
      {R"({"rules":[5]})", "invalid type: integer `5`, expected struct ProjectRule"},
      {R"({"rules":[null]})", "invalid type: null, expected struct ProjectRule"},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(failure_of<Preferences>(c.json), c.message) << c.json;
  }

  // An over-long array fails with its length, from a value and from text alike
  // (the preferences are a section of the settings document).
  EXPECT_EQ(Preferences::from_json_value(*json::parse("[true,true,true,true,true,[],true]"))
                .error()
                .message,
            "invalid length 7, expected fewer elements in array");
  // Column 34 is the closing bracket: 1 for the opening one, 25 for five times `true,`, then 2, 1
  // and 4 for `[]`, the comma and the last `true` make 33.
  EXPECT_EQ(Preferences::from_json_text("[true,true,true,true,true,[],true]").error().message,
            "invalid length 7, expected fewer elements in array at line 1 column 34");
  EXPECT_EQ(ProjectRule::from_json_value(*json::parse(R"(["p","a","quiet","x"])")).error().message,
            "invalid length 4, expected fewer elements in array");
  // Column 31 is the bracket that closes the inner array, so the position points at the rule and
  // not at the end of the document.
  EXPECT_EQ(Preferences::from_json_text(R"({"rules":[["p","a","quiet","x"]]})").error().message,
            "invalid length 4, expected fewer elements in array at line 1 column 31");
  // Column 35 is the closing quote of the second key: the duplicate is reported before its value
  // is read. It is tested from text only, where both keys are still there to be seen.
  EXPECT_EQ(
      Preferences::from_json_text(R"({"mcp_playback":true,"mcp_playback":false})").error().message,
      "duplicate field `mcp_playback` at line 1 column 35");
}

TEST(PreferencesWriting, JsonValueAndText) {
  // Keys come out in alphabetical order in the value form, not in field order, and an empty rule
  // list is written and not left out.
  EXPECT_EQ(json::write_compact(Preferences{}.to_json_value()),
            R"({"announce_completion":true,"include_project":false,"mcp_playback":false,)"
            R"("mcp_presence":false,"mcp_reminders":false,"rules":[]})");
  Preferences preferences;
  preferences.mcp_reminders = true;
  preferences.rules = {{std::string(64, 'f'), "Shop", Route::captions}, {kId, "", Route::normal}};
  const json::Value value = preferences.to_json_value();
  EXPECT_EQ(json::write_compact(*value.find("rules")),
            R"([{"alias":"Shop","project_id":")" + std::string(64, 'f') +
                R"(","route":"captions"},{"alias":"","project_id":")" + kId +
                R"(","route":"normal"}])");
  EXPECT_EQ(*Preferences::from_json_value(value), preferences);
  EXPECT_EQ(
      json::write_compact(preferences.rules[0].to_json_value()),
      R"({"alias":"Shop","project_id":")" + std::string(64, 'f') + R"(","route":"captions"})");
}

TEST(PreferencesToml, ReadsBackWhatIsWrittenAndRefusesUnknownKeys) {
  Preferences two;
  two.include_project = true;
  two.rules = {{kId, "Shop", Route::quiet}, {std::string(64, 'b'), "", Route::permissions}};
  // The defaults and a filled record both go through writing, parsing and reading. The first
  // covers the empty rule list, the second two rules, one of them with an empty alias.
  for (const Preferences& preferences : {Preferences{}, two}) {
    toml::Table document;
    preferences.to_toml(document.set_table("agents"));
    const std::string text = toml::write(document);
    const Result<json::Value> parsed = toml::parse(text);
    ASSERT_TRUE(parsed) << text;
    const Result<Preferences> back = Preferences::from_toml(*parsed->find("agents"));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, preferences) << text;
  }

  // The bare 2026-01-02 is a TOML date, not a string, yet it must arrive as the text of the
  // project id. The inline array of tables has to read like [[rules]] sections.
  const Result<json::Value> inline_rules = toml::parse(
      "include_project = true\n"
      "rules = [{ project_id = 2026-01-02, alias = \"\", route = \"quiet\" }]\n");
  ASSERT_TRUE(inline_rules);
  const Result<Preferences> read = Preferences::from_toml(*inline_rules);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_FALSE(read->announce_completion);
  EXPECT_EQ(read->rules, (std::vector<ProjectRule>{{"2026-01-02", "", Route::quiet}}));

  // TOML errors name the place by key path instead of line and column. An unknown route points at
  // `rules[0].route`, a missing field at the rule itself, and an unknown key at the top level has
  // no path.
  const FailureCase cases[] = {
      {"mcp_reminder = true\n",
       "unknown field `mcp_reminder`, expected one of `announce_completion`, `include_project`, "
       "`mcp_reminders`, `mcp_playback`, `mcp_presence`, `rules`"},
      {"[[rules]]\nproject_id = \"p\"\nroute = \"quiet\"\n",
       "missing field `alias` for key `rules[0]`"},
      {"[[rules]]\nproject_id = \"p\"\nalias = \"\"\nroute = \"Quiet\"\n",
       "unknown variant `Quiet`, expected one of `normal`, `captions`, `quiet`, `permissions` for "
       "key `rules[0].route`"},
  };
  for (const FailureCase& c : cases) {
    const Result<json::Value> parsed = toml::parse(c.json);
    ASSERT_TRUE(parsed) << c.json;
    const Result<Preferences> failed = Preferences::from_toml(*parsed);
    ASSERT_FALSE(failed) << c.json;
    EXPECT_EQ(failed.error().message, c.message);
  }
  EXPECT_EQ(route_from_toml(json::Value("captions")), Route::captions);
  EXPECT_EQ(ProjectRule::from_toml(
                *toml::parse("project_id = \"p\"\nalias = \"a\"\nroute = \"normal\"\n")),
            (ProjectRule{"p", "a", Route::normal}));
}

TEST(Enumerations, WrittenByNameAndReadByNameOrSingleKeyMap) {
  std::string out;
  // to_json_text appends to the string and does not replace it, so two calls leave both names side
  // by side.
  to_json_text(Kind::finished, out);
  to_json_text(Client::open_code, out);
  EXPECT_EQ(out, R"("finished""open_code")");
  EXPECT_EQ(to_json_value(Route::permissions), json::Value("permissions"));
  EXPECT_EQ(to_json_value(Client::gemini), json::Value("gemini"));
  EXPECT_EQ(to_json_value(Kind::test), json::Value("test"));
  EXPECT_EQ(std::get<std::string>(to_toml_value(Route::quiet).data), "quiet");

  EXPECT_EQ(kind_from_json_text(R"("finished")"), Kind::finished);
  // A name may also be written as a map with that single key, whose value must be null.
  EXPECT_EQ(kind_from_json_text(R"({"finished":null})"), Kind::finished);
  EXPECT_EQ(kind_from_json_value(*json::parse(R"({"report":null})")), Kind::report);
  // Both spellings are read as the same client, but only "open_code" is written, so "opencode"
  // does not survive a round trip.
  EXPECT_EQ(client_from_json_text(R"("opencode")"), Client::open_code);
  EXPECT_EQ(client_from_json_value(json::Value("open_code")), Client::open_code);
  EXPECT_EQ(route_from_json_text(R"( {"captions" : null} )"), Route::captions);
  EXPECT_EQ(route_from_json_value(json::Value("normal")), Route::normal);

  // Names are case-sensitive, and the message lists every accepted spelling, "opencode" included.
  EXPECT_EQ(kind_from_json_value(json::Value("Finished")).error().message,
            "unknown variant `Finished`, expected one of `started`, `permission`, `answered`, "
            "`input`, `finished`, `cancelled`, `failed`, `ended`, `report`, `test`");
  EXPECT_EQ(client_from_json_value(json::Value("OpenCode")).error().message,
            "unknown variant `OpenCode`, expected one of `claude`, `codex`, `cursor`, `mcp`, "
            "`open_code`, `opencode`, `gemini`, `copilot`, `tovu`");
  // Column 14 is the closing brace, one past the offending 1.
  EXPECT_EQ(kind_from_json_text(R"({"finished":1})").error().message,
            "invalid type: integer `1`, expected unit at line 1 column 14");
  EXPECT_EQ(kind_from_json_text(R"({})").error().message,
            "invalid value: map, expected map with a single key at line 1 column 2");
  // Two keys fail with the same message as none: exactly one is allowed, even if each would be a
  // valid name.
  EXPECT_EQ(route_from_json_value(*json::parse(R"({"quiet":null,"normal":null})")).error().message,
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(route_from_json_value(json::Value(5)).error().message,
            "invalid type: integer `5`, expected string or map");
  // The name itself ends at column 10. The leftover 1 at column 12 makes the whole text fail, so a
  // valid start is not enough.
  EXPECT_EQ(kind_from_json_text(R"("finished" 1)").error().message,
            "trailing characters at line 1 column 12");
}

class SignalFormat : public testing::Test {
 protected:
  // A complete signal with `turn` null and `terminal` left out. `extra` goes in just before the
  // closing brace, so it must start with its own comma, as in `,"extra":true`.
  static std::string signal_json(std::string_view client = "codex", std::string_view extra = "") {
    return R"({"client":")" + std::string(client) + R"(","kind":"finished","project":"shop",)" +
           R"("project_id":")" + kId + R"(","session":")" + kId + R"(","turn":null,)" +
           R"("event_id":")" + kId + R"(","occurred_at":1700000000000)" + std::string(extra) + "}";
  }
};

TEST_F(SignalFormat, TextFormWritesEveryKeyInOrder) {
  const Signal signal = read_both<Signal>(signal_json("opencode"));
  EXPECT_EQ(signal.client, Client::open_code);
  EXPECT_FALSE(signal.turn);
  EXPECT_FALSE(signal.terminal);
  std::string text;
  signal.to_json_text(text);
  // The text form keeps the field order and writes null for both empty options, although the input
  // had no `terminal`. The client comes out as "open_code" whichever spelling was read.
  EXPECT_EQ(text, R"({"client":"open_code","kind":"finished","project":"shop","project_id":")" +
                      kId + R"(","session":")" + kId + R"(","turn":null,"event_id":")" + kId +
                      R"(","occurred_at":1700000000000,"terminal":null})");

  Signal full = signal;
  full.turn = std::string(64, 'c');
  full.terminal = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  // A negative time is read and written like any other; the format sets no lower limit.
  full.occurred_at = -5;
  // Needed because to_json_text appends: without it the text would hold two records and fail to
  // parse.
  text.clear();
  full.to_json_text(text);
  EXPECT_EQ(*Signal::from_json_text(text), full);
  EXPECT_EQ(*Signal::from_json_value(full.to_json_value()), full);
  // The value form sorts its keys, so event_id follows client where the text form has kind. The
  // expected start is 34 characters up to the opening quote, plus 16 of the id, which makes 50.
  EXPECT_EQ(json::write_compact(full.to_json_value()).substr(0, 50),
            R"({"client":"open_code","event_id":")" + kId.substr(0, 16));
}

TEST_F(SignalFormat, ClosedRecordFailures) {
  // Most of these inputs also lack required fields. The unknown field or the bad value is reported
  // first, so a missing field shows only when everything present is acceptable. The integer
  // 9223372036854775808 is one more than an i64 holds.
  const FailureCase cases[] = {
      {R"({"client":"codex","extra":1})",
       "unknown field `extra`, expected one of `client`, `kind`, `project`, `project_id`, "
       "`session`, `turn`, `event_id`, `occurred_at`, `terminal`"},
      {R"({"client":"OpenCode"})",
       "unknown variant `OpenCode`, expected one of `claude`, `codex`, `cursor`, `mcp`, "
       "`open_code`, `opencode`, `gemini`, `copilot`, `tovu`"},
      {R"({"client":"codex"})", "missing field `kind`"},
      {R"({"occurred_at":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"occurred_at":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"terminal":5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind":{"finished":null,"failed":null}})",
       "invalid value: map, expected map with a single key"},
      {"[]", "invalid length 0, expected struct Signal with 9 elements"},
      {R"(["codex","test","p","i","s",null,"e",1])",
       "invalid length 8, expected struct Signal with 9 elements"},
      {"true", "invalid type: boolean `true`, expected struct Signal"},
  };
  for (const FailureCase& c : cases) EXPECT_EQ(failure_of<Signal>(c.json), c.message) << c.json;

  EXPECT_EQ(failure_of<Signal>(signal_json("codex", R"(,"extra":true)")),
            "unknown field `extra`, expected one of `client`, `kind`, `project`, `project_id`, "
            "`session`, `turn`, `event_id`, `occurred_at`, `terminal`");
  // Ten elements where nine belong. The two readers differ here, so failure_of does not fit: the
  // value reader reports the length, while the text reader stops after the ninth element and
  // complains about the 0 at column 45.
  const std::string_view overlong = R"(["codex","test","p","i","s",null,"e",1,null,0])";
  EXPECT_EQ(Signal::from_json_value(*json::parse(overlong)).error().message,
            "invalid length 10, expected fewer elements in array");
  EXPECT_EQ(Signal::from_json_text(overlong).error().message,
            "trailing characters at line 1 column 45");
  // In the array form all nine positions must be filled, null included. Short ids such as "p" and
  // the terminal "t" pass, because reading does not check their content.
  const Signal positional =
      read_both<Signal>(R"(["tovu",{"test":null},"p","i","s",null,"e",1,"t"])");
  EXPECT_EQ(positional.kind, Kind::test);
  EXPECT_EQ(positional.terminal, "t");
}

TEST_F(SignalFormat, Delivery) {
  const std::string signal = signal_json();
  const Delivery without = read_both<Delivery>(R"({"signal":)" + signal + "}");
  EXPECT_FALSE(without.text);
  // A null text equals an absent one, and the order of the two keys does not matter.
  EXPECT_EQ(read_both<Delivery>(R"({"text":null,"signal":)" + signal + "}"), without);
  const Delivery with = read_both<Delivery>(R"({"text":"all green","signal":)" + signal + "}");
  EXPECT_EQ(with.text, "all green");
  EXPECT_EQ(with.signal, without.signal);
  EXPECT_EQ(*Delivery::from_json_value(with.to_json_value()), with);

  EXPECT_EQ(failure_of<Delivery>(R"({"text":"x"})"), "missing field `signal`");
  EXPECT_EQ(failure_of<Delivery>(R"({"signal":)" + signal + R"(,"urgent":true})"),
            "unknown field `urgent`, expected `signal` or `text`");
  // An error inside the nested signal comes out unchanged, with the signal's own field list and no
  // mention of the delivery around it.
  EXPECT_EQ(failure_of<Delivery>(R"({"signal":)" + signal_json("codex", R"(,"x":1)") + "}"),
            "unknown field `x`, expected one of `client`, `kind`, `project`, `project_id`, "
            "`session`, `turn`, `event_id`, `occurred_at`, `terminal`");
  EXPECT_EQ(failure_of<Delivery>(R"({"signal":)" + signal + R"(,"text":5})"),
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(failure_of<Delivery>("[]"),
            "invalid length 0, expected struct Delivery with 2 elements");
}

}  // namespace
}  // namespace tovu::domain::agent
