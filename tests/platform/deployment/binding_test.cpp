/*
 * Checks how an installation binding becomes JSON text and is read back. One list of sample fields
 * is edited by the support helpers into object or array text, which is decoded and compared by its
 * outcome. Decoding judges shape, types and number range but not meaning, so an unknown phase
 * still passes. A refused text gives one fixed message there; the last test reads the same kind of
 * text against the field table directly, where the detailed messages can be seen.
 */
#include "platform/deployment/binding.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/record/record.h"
#include "support/record_text.h"

namespace {

using tovu::platform::deployment::Binding;
using tovu::testing::array_text;
using tovu::testing::Fields;
using tovu::testing::object_text;
using tovu::testing::outcome;
using tovu::testing::repeated;
using tovu::testing::with;
using tovu::testing::without;

// Values are raw JSON, so strings carry their own quotes. The order matters: array text drops the
// names and leaves only positions, and both the expected encoding and the reader's list of known
// fields follow this order.
const Fields kBinding = {
    {"schema", "1"},
    {"installation_id", "\"5c0d2b9e-8f7a-4c3b-a1d2-e3f4a5b6c7d8\""},
    {"phase", "\"ready\""},
    {"data_dir", "\"/home/ana/.tovu\""},
    {"app", "\"/home/ana/Applications/TOVU.app\""},
    {"login_home", "\"/home/ana\""},
    {"database_id", "\"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\""},
    {"build_id", "\"2026.11.14-3f9c2e1\""},
    {"version", "\"1.4.0\""},
    {"team_id", "\"AB12CD34EF\""},
    {"code_hash", "\"3f9c2e1d4b5a69788796a5b4c3d2e1f00f1e2d3c\""},
    {"development", "false"},
    {"supervised", "true"},
    {"workers", "true"},
};

const std::string kInvalid = "Invalid installation binding";

TEST(Binding, WritesIndentedTextAndReadsItBack) {
  auto binding = Binding::decode(object_text(kBinding));
  ASSERT_TRUE(binding) << binding.error().message;
  EXPECT_EQ(binding->team_id, "AB12CD34EF");
  EXPECT_EQ(binding->login_home, "/home/ana");
  // Compared byte for byte: two-space indent, fixed field order, and no newline after the closing
  // brace.
  EXPECT_EQ(binding->encode(),
            "{\n"
            "  \"schema\": 1,\n"
            "  \"installation_id\": \"5c0d2b9e-8f7a-4c3b-a1d2-e3f4a5b6c7d8\",\n"
            "  \"phase\": \"ready\",\n"
            "  \"data_dir\": \"/home/ana/.tovu\",\n"
            "  \"app\": \"/home/ana/Applications/TOVU.app\",\n"
            "  \"login_home\": \"/home/ana\",\n"
            "  \"database_id\": \"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\",\n"
            "  \"build_id\": \"2026.11.14-3f9c2e1\",\n"
            "  \"version\": \"1.4.0\",\n"
            "  \"team_id\": \"AB12CD34EF\",\n"
            "  \"code_hash\": \"3f9c2e1d4b5a69788796a5b4c3d2e1f00f1e2d3c\",\n"
            "  \"development\": false,\n"
            "  \"supervised\": true,\n"
            "  \"workers\": true\n"
            "}");
  auto again = Binding::decode(*binding->encode());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *binding);
}

TEST(Binding, NoTeamIsWrittenAsNull) {
  auto binding = Binding::decode(object_text(without(kBinding, "team_id")));
  ASSERT_TRUE(binding);
  EXPECT_FALSE(binding->team_id);
  auto text = binding->encode();
  ASSERT_TRUE(text);
  // The pattern holds the indent and the comma too, so it matches only a whole line of its own: an
  // absent team is written out, not dropped.
  EXPECT_NE(text->find("\n  \"team_id\": null,\n"), std::string::npos);
  // 0xe4 opens a three-byte UTF-8 character but only one more byte follows, so the path has no
  // valid JSON form and encoding has to fail.
  binding->app = "/home/ana/\xe4\xb8";
  EXPECT_EQ(outcome(binding->encode()), "Cannot encode installation binding");
}

TEST(Binding, DecodingTable) {
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  // Only team_id may be null, and it may be left out only in object text; an array needs exactly
  // fourteen values because position alone identifies them. A repeated key is refused even when it
  // is the optional one. 4294967296 is one more than the largest unsigned 32-bit number.
  // Whitespace after the value is accepted, a second value is not.
  const Case cases[] = {
      {"team_id null", object_text(with(kBinding, "team_id", "null")), "ok"},
      {"without team_id", object_text(without(kBinding, "team_id")), "ok"},
      {"values are not judged",
       object_text(with(with(kBinding, "schema", "7"), "phase", "\"broken\"")), "ok"},
      {"positional, fourteen values", array_text(kBinding), "ok"},
      {"positional, team_id null", array_text(with(kBinding, "team_id", "null")), "ok"},
      {"positional, team_id left off", array_text(without(kBinding, "team_id")), kInvalid},
      {"positional, fifteen values", array_text(with(kBinding, "extra", "1")), kInvalid},
      {"extra key", object_text(with(kBinding, "note", "\"x\"")), kInvalid},
      {"without code_hash", object_text(without(kBinding, "code_hash")), kInvalid},
      {"without workers", object_text(without(kBinding, "workers")), kInvalid},
      {"repeated key", object_text(repeated(kBinding, "schema")), kInvalid},
      {"repeated team_id", object_text(repeated(kBinding, "team_id")), kInvalid},
      {"schema -1", object_text(with(kBinding, "schema", "-1")), kInvalid},
      {"schema 1.0", object_text(with(kBinding, "schema", "1.0")), kInvalid},
      {"schema above u32", object_text(with(kBinding, "schema", "4294967296")), kInvalid},
      {"schema as text", object_text(with(kBinding, "schema", "\"1\"")), kInvalid},
      {"supervised null", object_text(with(kBinding, "supervised", "null")), kInvalid},
      {"development as 0", object_text(with(kBinding, "development", "0")), kInvalid},
      {"team_id as number", object_text(with(kBinding, "team_id", "1")), kInvalid},
      {"trailing whitespace", object_text(kBinding) + "\n", "ok"},
      {"trailing value", object_text(kBinding) + "\n{}", kInvalid},
      {"not an object", "true", kInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(Binding::decode(c.text)), c.outcome) << c.what;
  }
}

TEST(Binding, ReaderMessages) {
  using tovu::platform::deployment::binding_table;
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count along a single line. The full object has 413 characters. An added key follows
  // the first 412 with a comma and six characters of quoted name, so it ends at 419. Dropping
  // code_hash and its comma removes 55, and the gap is noticed at the closing brace, 413 - 55 =
  // 358. The short array is likewise reported at its closing bracket.
  const Case cases[] = {
      {object_text(with(kBinding, "note", "1")),
       "unknown field `note`, expected one of `schema`, `installation_id`, `phase`, `data_dir`, "
       "`app`, `login_home`, `database_id`, `build_id`, `version`, `team_id`, `code_hash`, "
       "`development`, `supervised`, `workers` at line 1 column 419"},
      {array_text(without(kBinding, "workers")),
       "invalid length 13, expected struct Binding with 14 elements at line 1 column 249"},
      {object_text(without(kBinding, "code_hash")),
       "missing field `code_hash` at line 1 column 358"},
  };
  for (const Case& c : cases) {
    // Goes around Binding::decode, which would replace these texts with its fixed message.
    EXPECT_EQ(outcome(tovu::domain::record::from_text(c.text, binding_table())), c.message);
  }
}

}  // namespace
