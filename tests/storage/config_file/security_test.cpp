// The protection data of security.json, as read and as written.
#include "storage/config_file/security.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "support/record_text.h"

namespace tovu::storage::config_file {
namespace {

using tovu::testing::outcome;

// Text that is not JSON gets an answer of its own, so a typo in a case can't pass for an error of
// the record reader.
Result<Security> read(std::string_view text) {
  const Result<json::Value> value = json::parse(text);
  if (!value) return fail("(not JSON)");
  return Security::from_json_value(*value);
}

TEST(SecurityRecord, Reading) {
  struct Case {
    std::string_view json;
    Security expected;
  };
  // Absent members keep their defaults and unknown ones such as "x" are skipped. A repeated key
  // takes its last value, so "a" ends as "2" and a password hash followed by null ends empty. An
  // array fills the members by position, and a short or empty one leaves the rest at their
  // defaults.
  const Case cases[] = {
      {R"({"history_password_hash":null,"source_token_hashes":{}})", {}},
      {"{}", {}},
      {"[]", {}},
      {R"({"history_password_hash":"h","source_token_hashes":{"b":"2","a":"1"},"x":[{}]})",
       {"h", {{"a", "1"}, {"b", "2"}}}},
      {R"({"source_token_hashes":{"a":"1","a":"2"}})", {{}, {{"a", "2"}}}},
      {R"({"history_password_hash":"old","history_password_hash":null})", {}},
      {R"(["h",{"s":"t"}])", {"h", {{"s", "t"}}}},
      {R"([null])", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.json), c.expected) << c.json;

  struct Failure {
    std::string_view json;
    std::string_view message;
  };
  // Null is accepted for the password hash but not for the token map. The array form takes at most
  // two elements, so a third is refused by count.
  const Failure failures[] = {
      {R"({"source_token_hashes":{"a":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"source_token_hashes":null})", "invalid type: null, expected a map"},
      {R"({"source_token_hashes":["a"]})", "invalid type: sequence, expected a map"},
      {R"({"history_password_hash":5})", "invalid type: integer `5`, expected a string"},
      {R"(["h",{},3])", "invalid length 3, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct Security"},
  };
  for (const Failure& f : failures) EXPECT_EQ(outcome(read(f.json)), f.message) << f.json;
}

TEST(SecurityRecord, WrittenPrettyInKeyOrder) {
  const Security none;
  EXPECT_EQ(none.to_json_text(),
            "{\n  \"history_password_hash\": null,\n  \"source_token_hashes\": {}\n}");

  // The sources are given with src-b first, while the text below lists src-a first: output follows
  // key order, not the order of insertion.
  const Security some{"$argon2id$v=19$x", {{"src-b", "hash-b"}, {"src-a", "hash-a"}}};
  const std::string text = some.to_json_text();
  EXPECT_EQ(text,
            "{\n  \"history_password_hash\": \"$argon2id$v=19$x\",\n"
            "  \"source_token_hashes\": {\n    \"src-a\": \"hash-a\",\n"
            "    \"src-b\": \"hash-b\"\n  }\n}");
  // Reading the written text back must give an equal record, which ties the writer to the reader
  // tested above.
  EXPECT_EQ(read(text), some);
}

}  // namespace
}  // namespace tovu::storage::config_file
