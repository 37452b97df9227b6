/*
 * Checks the JSON forms of AutomationRule and AutomationRun and the save_check that a rule must
 * pass. The field lists kRule and kRun hold each key with its raw JSON value in declaration order;
 * the tests alter copies of them, join them into an object or array text, and read that. Reading
 * from text reports positions and refuses repeated keys, while reading from a json::Value does
 * neither. Columns in the expected messages count bytes of the joined text, so changing a value in
 * kRule shifts those of the later keys.
 */
#include "domain/model/jobs/automation.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "support/record_text.h"

namespace {

using tovu::domain::model::jobs::AutomationRule;
using tovu::domain::model::jobs::AutomationRun;
using tovu::domain::model::jobs::save_check;
using tovu::testing::array_text;
using tovu::testing::Fields;
using tovu::testing::object_text;
using tovu::testing::outcome;
using tovu::testing::repeated;
using tovu::testing::with;
using tovu::testing::without;

// Values are JSON source, so strings carry their own quotes. The order matters twice: write_json()
// must reproduce it, and the positional form has only the order to go by.
const Fields kRule = {
    {"revision", "3"},
    {"id", "\"r1\""},
    {"name", "\"备份\""},
    {"trigger", "\"summary.ready\""},
    {"source_id", "\"s1\""},
    {"enabled", "true"},
    {"executable", "\"/usr/local/bin/backup\""},
    {"args", "[\"--quiet\",\"a\\\"b\"]"},
    {"timeout_seconds", "30"},
};

// `error` is null here, yet it is listed because a run is written with all its keys.
const Fields kRun = {
    {"id", "\"u1\""},
    {"operation_id", "\"u1\""},
    {"state", "\"succeeded\""},
    {"event_id", "\"e1\""},
    {"rule_version", "\"v1\""},
    {"rule_id", "\"r1\""},
    {"rule_name", "\"备份\""},
    {"event", "\"summary.ready\""},
    {"started_at", "1700000000000"},
    {"finished_at", "1700000000500"},
    {"success", "true"},
    {"output", "\"done\\n\""},
    {"error", "null"},
};

TEST(AutomationRule, TextFormKeepsDeclarationOrderByteForByte) {
  const std::string text = object_text(kRule);
  auto rule = AutomationRule::from_json(text);
  ASSERT_TRUE(rule) << rule.error().message;
  EXPECT_EQ(rule->name, "备份");
  // The escaped quote is decoded on reading and has to be escaped again on writing for the texts
  // below to match.
  EXPECT_EQ(rule->args, (std::vector<std::string>{"--quiet", "a\"b"}));
  EXPECT_EQ(rule->write_json(), text);
}

TEST(AutomationRule, ValueFormListsKeysInByteOrder) {
  auto rule = AutomationRule::from_json(object_text(kRule));
  ASSERT_TRUE(rule);
  // The value form sorts its keys, so `args` leads here while `revision` leads in the text form.
  // Reading accepts either order.
  EXPECT_EQ(tovu::json::write_compact(rule->to_json_value()),
            "{\"args\":[\"--quiet\",\"a\\\"b\"],\"enabled\":true,"
            "\"executable\":\"/usr/local/bin/backup\",\"id\":\"r1\",\"name\":\"备份\","
            "\"revision\":3,\"source_id\":\"s1\",\"timeout_seconds\":30,"
            "\"trigger\":\"summary.ready\"}");
  auto again = AutomationRule::from_json_value(rule->to_json_value());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *rule);
}

TEST(AutomationRule, AbsentKeysTakeTheirDefaultsAndAreWrittenAgain) {
  auto rule = AutomationRule::from_json(
      object_text(without(without(with(kRule, "note", "\"x\""), "revision"), "source_id")));
  ASSERT_TRUE(rule) << rule.error().message;
  EXPECT_EQ(rule->revision, 0u);
  EXPECT_FALSE(rule->source_id);
  EXPECT_EQ(rule->write_json(),
            "{\"revision\":0,\"id\":\"r1\",\"name\":\"备份\",\"trigger\":\"summary.ready\","
            "\"source_id\":null,\"enabled\":true,\"executable\":\"/usr/local/bin/backup\","
            "\"args\":[\"--quiet\",\"a\\\"b\"],\"timeout_seconds\":30}");
  // An explicit null reads like an absent key for `source_id`. `revision` differs: it may be
  // absent, but null is refused, as the failure cases show.
  auto null_source = AutomationRule::from_json(object_text(with(kRule, "source_id", "null")));
  ASSERT_TRUE(null_source);
  EXPECT_FALSE(null_source->source_id);
}

TEST(AutomationRule, ReadFailures) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The full rule text has 182 bytes. Without `timeout_seconds` the brace moves to column 161,
  // where the missing key is reported. A repeated `id` is added at the end and reported at the end
  // of its key, column 186. With both `id` and `trigger` gone, only `id`, the earlier one, is
  // named.
  const Case cases[] = {
      {object_text(without(kRule, "timeout_seconds")),
       "missing field `timeout_seconds` at line 1 column 161"},
      {object_text(with(kRule, "timeout_seconds", "-1")),
       "invalid value: integer `-1`, expected u64 at line 1 column 181"},
      {object_text(with(kRule, "timeout_seconds", "1.5")),
       "invalid type: floating point `1.5`, expected u64 at line 1 column 182"},
      {object_text(with(kRule, "args", "[\"a\",1]")),
       "invalid type: integer `1`, expected a string at line 1 column 148"},
      {object_text(with(kRule, "enabled", "null")),
       "invalid type: null, expected a boolean at line 1 column 97"},
      {object_text(with(kRule, "revision", "null")),
       "invalid type: null, expected u64 at line 1 column 16"},
      {object_text(repeated(kRule, "id")), "duplicate field `id` at line 1 column 186"},
      {object_text(without(without(kRule, "id"), "trigger")),
       "missing field `id` at line 1 column 146"},
      {"\"r1\"", "invalid type: string \"r1\", expected struct AutomationRule at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {object_text(kRule) + " {}", "trailing characters at line 1 column 184"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(AutomationRule::from_json(c.text)), c.message) << c.text;
  }
}

TEST(AutomationRule, ValueReadsKeepTheLastOfARepeatedKeyAndHaveNoPositions) {
  Fields twice = kRule;
  twice.emplace_back("id", "\"r2\"");
  // Parsing keeps one entry per key, the last one, so the reader never sees the first "r1" and has
  // no duplicate to report.
  auto value = tovu::json::parse(object_text(twice));
  ASSERT_TRUE(value);
  auto rule = AutomationRule::from_json_value(*value);
  ASSERT_TRUE(rule) << rule.error().message;
  EXPECT_EQ(rule->id, "r2");

  auto missing = tovu::json::parse(object_text(without(kRule, "executable")));
  ASSERT_TRUE(missing);
  EXPECT_EQ(outcome(AutomationRule::from_json_value(*missing)), "missing field `executable`");
}

TEST(AutomationRule, PositionalForm) {
  auto rule = AutomationRule::from_json(array_text(kRule));
  ASSERT_TRUE(rule) << rule.error().message;
  EXPECT_EQ(rule->write_json(), object_text(kRule));

  Fields short_rule = kRule;
  // Drops `timeout_seconds`, the last element. It has no default, so the eight elements left are
  // too few.
  short_rule.pop_back();
  EXPECT_EQ(outcome(AutomationRule::from_json(array_text(short_rule))),
            "invalid length 8, expected struct AutomationRule with 9 elements at line 1 column 86");
  // The tenth element is never read as part of the rule; it is reported at column 90, where it
  // stands in the text.
  EXPECT_EQ(outcome(AutomationRule::from_json(array_text(with(kRule, "extra", "1")))),
            "trailing characters at line 1 column 90");
}

TEST(AutomationRule, EmptyArgumentsAreAList) {
  auto rule = AutomationRule::from_json(object_text(with(kRule, "args", "[]")));
  ASSERT_TRUE(rule);
  EXPECT_TRUE(rule->args.empty());
}

TEST(AutomationRun, TextFormKeepsDeclarationOrderByteForByte) {
  const std::string text = object_text(kRun);
  auto run = AutomationRun::from_json(text);
  ASSERT_TRUE(run) << run.error().message;
  // `finished_at` may be null, so this comparison also checks that a value is present.
  EXPECT_EQ(run->finished_at, 1700000000500);
  EXPECT_FALSE(run->error);
  EXPECT_EQ(run->write_json(), text);
  EXPECT_EQ(tovu::json::write_compact(run->to_json_value()),
            "{\"error\":null,\"event\":\"summary.ready\",\"event_id\":\"e1\","
            "\"finished_at\":1700000000500,\"id\":\"u1\",\"operation_id\":\"u1\","
            "\"output\":\"done\\n\",\"rule_id\":\"r1\",\"rule_name\":\"备份\","
            "\"rule_version\":\"v1\",\"started_at\":1700000000000,\"state\":\"succeeded\","
            "\"success\":true}");
}

TEST(AutomationRun, AbsentKeysAndOpenReading) {
  // Holds the seven required keys plus two special cases: a null `finished_at` and an unknown key
  // given twice with different types. The negative `started_at` shows that the time is signed.
  Fields minimal = {{"id", "\"u1\""},          {"rule_id", "\"r1\""},
                    {"rule_name", "\"n\""},    {"event", "\"summary.ready\""},
                    {"started_at", "-5"},      {"success", "false"},
                    {"output", "\"\""},        {"finished_at", "null"},
                    {"future", "{\"a\":[1]}"}, {"future", "2"}};
  auto run = AutomationRun::from_json(object_text(minimal));
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->state, "");
  EXPECT_FALSE(run->finished_at);
  // Absent optional keys come back as null, but `state` comes back as an empty string, and
  // `future` is gone.
  EXPECT_EQ(run->write_json(),
            "{\"id\":\"u1\",\"operation_id\":null,\"state\":\"\",\"event_id\":null,"
            "\"rule_version\":null,\"rule_id\":\"r1\",\"rule_name\":\"n\","
            "\"event\":\"summary.ready\",\"started_at\":-5,\"finished_at\":null,"
            "\"success\":false,\"output\":\"\",\"error\":null}");
}

TEST(AutomationRun, FirstMissingRequiredKeyInDeclarationOrder) {
  struct Case {
    Fields fields;
    std::string missing;
  };
  // The third case lacks two keys and must name `event`, which is declared before `output`. The
  // empty object names `id`, the first of all.
  const Case cases[] = {
      {{}, "id"},
      {without(kRun, "rule_id"), "rule_id"},
      {without(without(kRun, "event"), "output"), "event"},
      {without(kRun, "started_at"), "started_at"},
      {without(kRun, "success"), "success"},
      {without(kRun, "output"), "output"},
  };
  for (const Case& c : cases) {
    auto value = tovu::json::parse(object_text(c.fields));
    ASSERT_TRUE(value);
    EXPECT_EQ(outcome(AutomationRun::from_json_value(*value)), "missing field `" + c.missing + "`");
  }
}

TEST(AutomationSaveCheck, RefusesWhatCannotBeStored) {
  auto base = AutomationRule::from_json(object_text(kRule));
  ASSERT_TRUE(base);
  // Every refusal gives this one message, which lists all the conditions, so it does not tell
  // which of them failed.
  const std::string refused = "请填写名称、有效事件、脚本绝对路径和 1–120 秒超时";
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(AutomationRule&);
    bool ok;
  };
  // The blank name includes U+3000, the ideographic space, so trimming ASCII whitespace alone
  // would let it pass. Triggers are compared with their case, and the timeout limits are
  // inclusive: 1 and 120 pass, 0 and 121 do not.
  const Case cases[] = {
      {"valid", [](AutomationRule&) {}, true},
      {"blank name", [](AutomationRule& r) { r.name = " \t\u3000"; }, false},
      {"empty name", [](AutomationRule& r) { r.name.clear(); }, false},
      {"unknown trigger", [](AutomationRule& r) { r.trigger = "message.sent"; }, false},
      {"trigger case", [](AutomationRule& r) { r.trigger = "Summary.ready"; }, false},
      {"each trigger", [](AutomationRule& r) { r.trigger = "presence.returned"; }, true},
      {"relative", [](AutomationRule& r) { r.executable = "bin/x"; }, false},
      {"empty executable", [](AutomationRule& r) { r.executable.clear(); }, false},
      {"timeout 0", [](AutomationRule& r) { r.timeout_seconds = 0; }, false},
      {"timeout 1", [](AutomationRule& r) { r.timeout_seconds = 1; }, true},
      {"timeout 120", [](AutomationRule& r) { r.timeout_seconds = 120; }, true},
      {"timeout 121", [](AutomationRule& r) { r.timeout_seconds = 121; }, false},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy of the valid rule, so a refusal comes from that one change
    // and not from an earlier case.
    AutomationRule rule = *base;
    c.change(rule);
    EXPECT_EQ(outcome(save_check(rule)), c.ok ? "ok" : refused) << c.what;
  }
}

}  // namespace
