// Sources in their text, value and table forms.
#include "domain/model/jobs/source.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/toml/document.h"
#include "base/toml/read.h"
#include "base/toml/write.h"
#include "helpers.h"

namespace tovu::domain::model::jobs {
namespace {

using testing::expect_round_trip;
using testing::read_text;
using testing::read_value;
using testing::text_failure;
using testing::value_failure;
using testing::value_text;

// The keys are out of record order, `revision` and `token_hint` are left out, and `extra` is no
// field of the record, so one input covers defaults, reordering and skipping. Several golden
// strings below are derived from it, so a change here has to be carried into them.
constexpr std::string_view kMailSource =
    R"({"id":"mail-1","name":"工作邮箱","kind":"mail","enabled":true,"sensitivity":"normal",)"
    R"("summary_enabled":false,"config":{"username":"me","port":993,"mailbox":"INBOX, Work",)"
    R"("host":"imap.example.com"},"created_at":1700000000000,"extra":{"x":1}})";

TEST(Source, TextFormBeginsWithRevisionAndWritesAbsentHintAsNull) {
  const Source source = read_text<Source>(kMailSource);
  EXPECT_EQ(source.revision, 0u);
  EXPECT_EQ(source.token_hint, std::nullopt);
  // The text form follows the record's own order, while the keys inside `config` come out sorted:
  // username, port, mailbox, host go in, and host, mailbox, port, username come out. `extra` is
  // dropped on reading, so it cannot reappear.
  EXPECT_EQ(source.to_text(),
            R"({"revision":0,"id":"mail-1","name":"工作邮箱","kind":"mail","enabled":true,)"
            R"("sensitivity":"normal","summary_enabled":false,"token_hint":null,)"
            R"("config":{"host":"imap.example.com","mailbox":"INBOX, Work","port":993,)"
            R"("username":"me"},"created_at":1700000000000})");
  EXPECT_EQ(read_value<Source>(kMailSource), source);
  expect_round_trip<Source>(source.to_text());
  // The largest u64 revision and a negative timestamp must survive unchanged; passing the revision
  // through a double or a signed integer would break this.
  expect_round_trip<Source>(
      R"({"revision":18446744073709551615,"id":"w","name":"n","kind":"webhook","enabled":false,)"
      R"("sensitivity":"normal","summary_enabled":true,"token_hint":"…abcd",)"
      R"("config":{"token_env":"TOVU_HOOK","token_mode":"reference"},"created_at":-1})");
}

TEST(Source, ValueFormSortsKeys) {
  // Here the sort covers the top level too, so `config` leads and `revision` moves behind `name`.
  EXPECT_EQ(value_text(read_text<Source>(kMailSource)),
            R"({"config":{"host":"imap.example.com","mailbox":"INBOX, Work","port":993,)"
            R"("username":"me"},"created_at":1700000000000,"enabled":true,"id":"mail-1",)"
            R"("kind":"mail","name":"工作邮箱","revision":0,"sensitivity":"normal",)"
            R"("summary_enabled":false,"token_hint":null})");
}

TEST(Source, ConfigIsAnyValueButMustBePresent) {
  const std::string_view local =
      R"({"id":"local-ui","name":"本机","kind":"local","enabled":true,"sensitivity":"normal",)"
      R"("summary_enabled":true,"created_at":0})";
  EXPECT_EQ(value_failure<Source>(local), "missing field `config`");
  // The column counts bytes, not characters, and points at the closing brace, where the key is
  // known to be absent. The two characters of the name take 6 bytes, which puts the brace at 124
  // instead of 120.
  EXPECT_EQ(text_failure<Source>(local), "missing field `config` at line 1 column 124");

  const Source null_config = read_text<Source>(
      R"({"id":"s","name":"n","kind":"sms","enabled":true,"sensitivity":"normal",)"
      R"("summary_enabled":true,"config":null,"created_at":0})");
  // An explicit null counts as a present value and is kept, unlike the absent key above.
  EXPECT_TRUE(null_config.config.is_null());
  EXPECT_NE(null_config.to_text().find(R"("config":null)"), std::string::npos);

  struct Case {
    std::string_view text;
    std::string message;
  };
  // A bad value is reported ahead of missing keys: `{"revision":-1}` lacks `id` as well, yet the
  // message is about the revision. Keys match by exact case, so `ID` is skipped and `id` is
  // missing. Arrays are read by position, which makes "s" land on `revision`.
  const Case cases[] = {
      {R"({"revision":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"revision":null})", "invalid type: null, expected u64"},
      {R"({"token_hint":5})", "invalid type: integer `5`, expected a string"},
      {R"({"ID":"a"})", "missing field `id`"},
      {R"(["s","n"])", "invalid type: string \"s\", expected u64"},
      {R"([0,"s","n"])", "invalid length 3, expected struct Source with 10 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_failure<Source>(c.text), c.message) << c.text;
  // The positional form needs all ten elements, including null for the hint; the last one is
  // `created_at`.
  EXPECT_EQ(read_text<Source>(R"([1,"s","n","sms",true,"normal",false,null,{},2])").created_at, 2);
}

// Extends the fixture with the shapes that are harder to lay out as TOML: a string array, a nested
// table, and an array mixing an empty object with a number.
Source mail_source() {
  Source source = read_text<Source>(kMailSource);
  source.revision = 7;
  source.config["exclude_keywords"] = json::Value::array({"验证码", "ad"});
  source.config["nested"]["ratio"] = 0.5;
  source.config["nested"]["list"] = json::Value::array({json::Value::object(), -2});
  return source;
}

TEST(Source, TableFormGolden) {
  auto table = mail_source().to_toml();
  ASSERT_TRUE(table) << table.error().message;
  // TOML has no null, so an absent hint is left out instead of being written as in the JSON forms.
  EXPECT_EQ(table->find("token_hint"), nullptr);
  toml::Table document;
  document.set("sources", toml::TableArray{{*table}});
  // `created_at` comes before `config` here, unlike in the text form, because a plain key after
  // the `[sources.config]` header would belong to that table. For the same reason `nested` follows
  // `username` although it sorts before `port`.
  EXPECT_EQ(toml::write(document),
            "[[sources]]\n"
            "revision = 7\n"
            "id = \"mail-1\"\n"
            "name = \"工作邮箱\"\n"
            "kind = \"mail\"\n"
            "enabled = true\n"
            "sensitivity = \"normal\"\n"
            "summary_enabled = false\n"
            "created_at = 1700000000000\n"
            "\n"
            "[sources.config]\n"
            "exclude_keywords = [\"验证码\", \"ad\"]\n"
            "host = \"imap.example.com\"\n"
            "mailbox = \"INBOX, Work\"\n"
            "port = 993\n"
            "username = \"me\"\n"
            "\n"
            "[sources.config.nested]\n"
            "list = [{}, -2]\n"
            "ratio = 0.5\n");
}

TEST(Source, TableFormReadsBackAsTheSameSource) {
  for (Source source : {mail_source(), read_text<Source>(kMailSource)}) {
    // Both sources start without a hint, so it is set here to make the key take part in the round
    // trip.
    source.token_hint = "…wxyz";
    auto table = source.to_toml();
    ASSERT_TRUE(table) << table.error().message;
    toml::Table document;
    document.set("sources", toml::TableArray{{*table}});
    auto parsed = toml::parse(toml::write(document));
    ASSERT_TRUE(parsed) << parsed.error().message;
    const json::Value* tables = parsed->find("sources");
    ASSERT_TRUE(tables != nullptr && tables->is_array());
    auto read = Source::from_value(tables->as_array()->at(0));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, source);
  }
}

TEST(Source, TableFormRefusesWhatTomlCannotHold) {
  struct Case {
    const char* config;
    std::uint64_t revision;
    std::string message;
  };
  // The message gives the full path to the offending value, with array positions from zero: the
  // null in `{"a":{"b":[1,null]}}` is `config.a.b[1]`. TOML integers are signed 64-bit, so
  // 9223372036854775808, one above the limit, is refused both inside `config` and as the revision.
  const Case cases[] = {
      {"null", 0, "Cannot write source as TOML: null at config"},
      {R"({"a":{"b":[1,null]}})", 0, "Cannot write source as TOML: null at config.a.b[1]"},
      {R"({"big":9223372036854775808})", 0,
       "Cannot write source as TOML: integer above 9223372036854775807 at config.big"},
      {"{}", 9223372036854775808u,
       "Cannot write source as TOML: integer above 9223372036854775807 at revision"},
  };
  for (const Case& c : cases) {
    Source source = read_text<Source>(kMailSource);
    source.config = *json::parse(c.config);
    source.revision = c.revision;
    auto table = source.to_toml();
    ASSERT_FALSE(table) << c.config;
    EXPECT_EQ(table.error().message, c.message);
  }
  // The exact ends of the signed 64-bit range still fit, so the refusal must begin only beyond
  // them.
  Source largest = read_text<Source>(kMailSource);
  largest.revision = std::numeric_limits<std::int64_t>::max();
  largest.config = *json::parse(R"({"n":9223372036854775807,"m":-9223372036854775808})");
  EXPECT_TRUE(largest.to_toml());
}

}  // namespace
}  // namespace tovu::domain::model::jobs
