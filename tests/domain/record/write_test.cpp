// The two written forms of a record.
#include <limits>

#include <gtest/gtest.h>

#include "base/json/write.h"
#include "helpers.h"
#include "records.h"

namespace tovu::domain::record::testing {
namespace {

// The sample is chosen so that the rules show in the output: config gets b before a to make
// sorting visible, token_hint stays empty to show null, and name mixes Chinese letters, written as
// they are, with quotes, which have to be escaped.
SourceRecord sample_source() {
  SourceRecord s;
  s.revision = 3;
  s.id = "s1";
  s.name = "邮件 \"work\"";
  s.enabled = true;
  s.config["b"] = 1;
  s.config["a"] = json::Value::array();
  s.created_at = -5;
  return s;
}

TEST(WriteRecord, TextFormFollowsDeclarationOrderAndWritesAbsentAsNull) {
  // config is written as {"a":[],"b":1} although b was set first: declaration order holds for the
  // record's own keys, not for those inside a json::Value.
  EXPECT_EQ(to_text(sample_source(), source_table()),
            R"({"revision":3,"id":"s1","name":"邮件 \"work\"","enabled":true,"token_hint":null,)"
            R"("config":{"a":[],"b":1},"created_at":-5})");
  EXPECT_EQ(to_text(ReplayParams{"a", "b"}, replay_params_table()),
            R"({"id":"a","request_id":"b"})");
  EXPECT_EQ(to_text(Empty{}, empty_table()), "{}");
}

TEST(WriteRecord, ValueFormSortsKeys) {
  // The same record now starts with config and ends with token_hint, so a test that compares
  // written text has to know which form it is looking at.
  EXPECT_EQ(json::write_compact(to_value(sample_source(), source_table())),
            R"({"config":{"a":[],"b":1},"created_at":-5,"enabled":true,"id":"s1",)"
            R"("name":"邮件 \"work\"","revision":3,"token_hint":null})");
}

TEST(WriteRecord, KeysMarkedLeftOutAreWrittenOnlyWhenPresent) {
  Incoming item;
  // A fresh item has no mail_identity and its key is missing altogether, while the equally empty
  // event_id is written as null.
  EXPECT_EQ(to_text(item, incoming_table()),
            R"({"text":"","priority":"normal","event_id":null,"ttl_seconds":86400})");
  item.mail_identity = "m1";
  // Clearing the optional must be written as null. Falling back to the default 86400 would turn
  // "no value" into a real one.
  item.ttl_seconds.reset();
  EXPECT_EQ(to_text(item, incoming_table()),
            R"({"text":"","priority":"normal","event_id":null,"ttl_seconds":null,)"
            R"("mail_identity":"m1"})");
  EXPECT_EQ(json::write_compact(to_value(item, incoming_table())),
            R"({"event_id":null,"mail_identity":"m1","priority":"normal","text":"",)"
            R"("ttl_seconds":null})");
}

struct Reply {
  std::string summary;
  // Accepted on input but held back on output, so writing a Reply and reading it back does not
  // keep this field.
  std::optional<std::string> secret;
  bool operator==(const Reply&) const = default;
};

// Local to this file because no other test needs a field marked never_written().
const Table<Reply>& reply_table() {
  static const Table<Reply> table{"Reply", Unknown::refuse, {
      required("summary", &Reply::summary),
      optional("secret", &Reply::secret).never_written()}};
  return table;
}

TEST(WriteRecord, KeysNeverWrittenAreReadButLeftOutOfBothForms) {
  const Reply reply = read_text(R"({"summary":"s","secret":"482913"})", reply_table());
  EXPECT_EQ(reply.secret, "482913");
  EXPECT_EQ(to_text(reply, reply_table()), R"({"summary":"s"})");
  // Both writers need the check, since the text form and the value form are produced by separate
  // calls.
  EXPECT_EQ(json::write_compact(to_value(reply, reply_table())), R"({"summary":"s"})");
  // Still a known key of the closed record.
  EXPECT_EQ(read_text(R"({"summary":"s","secret":null})", reply_table()).secret, std::nullopt);
}

TEST(WriteRecord, NestedKindsWriteThroughTheirOwnRules) {
  // The fields set below are the ones whose written form is special. The rest keep their defaults
  // and show how zero, false, empty and null are written.
  Kinds k;
  k.speed = 1.1f;
  k.ratio = std::numeric_limits<double>::infinity();
  k.maybe = 7;
  k.list = {"x", "y"};
  // Inserted as z, a but written as a, z, because std::map sorts them.
  k.map = {{"z", "1"}, {"a", "2"}};
  k.cursor = std::make_pair(std::int64_t{-1}, std::string("c"));
  k.inners = {Inner{1}, Inner{2}};
  k.client = Client::open_code;
  const std::string text = to_text(k, kinds_table());
  // speed is written as 1.1, the short form that still reads back to the same float, and ratio as
  // null, since JSON cannot express infinity.
  EXPECT_EQ(text,
            R"({"text":"","flag":false,"small":0,"medium":0,"large":0,"size":0,"pitch":0,)"
            R"("at":0,"speed":1.1,"ratio":null,"maybe":7,"list":["x","y"],"map":{"a":"2","z":"1"},)"
            R"("any":null,"cursor":[-1,"c"],"inner":{"n":0},"inners":[{"n":1},{"n":2}],)"
            R"("client":"open_code"})");
  // The value form holds the f32 as the double of its exact value.
  const json::Value value = to_value(k, kinds_table());
  EXPECT_EQ(json::write_compact(*value.find("speed")), "1.100000023841858");
  EXPECT_TRUE(value.find("ratio")->is_null());
  // What this writer wrote reads back to the same text.
  Kinds finite = k;
  // The infinity has to go before the round trip, because the null written for it would not come
  // back as infinity. 0.5 is exact in binary and returns unchanged.
  finite.ratio = 0.5;
  const std::string finite_text = to_text(finite, kinds_table());
  EXPECT_EQ(to_text(read_text(finite_text, kinds_table()), kinds_table()), finite_text);
  // The value form carries speed as 1.100000023841858. Narrowed back to a float this is 1.1f
  // again, so the records compare equal.
  EXPECT_EQ(read_value(json::write_compact(to_value(finite, kinds_table())), kinds_table()),
            finite);
}

TEST(WriteRecord, NestedRecordsListsAndTaggedRecordsInOneBatch) {
  Batch batch;
  batch.version = 1;
  batch.anchors = {{"morning", "08:00"}};
  // Only count is set in the end, so the output shows one present and one absent optional side by
  // side.
  batch.plans.push_back({"k1", "Title", Once{"2026-11-14T08:00:00+08:00"}, End{2, std::nullopt}});
  const std::string text = to_text(batch, batch_table());
  EXPECT_EQ(text,
            R"({"version":1,"anchors":{"morning":"08:00"},"plans":[{"key":"k1","title":"Title",)"
            R"("schedule":{"kind":"once","at":"2026-11-14T08:00:00+08:00"},)"
            R"("end":{"count":2,"until":null}}]})");
  // Sorting applies at each level: anchors before plans, end before key, and at before the tag
  // kind.
  EXPECT_EQ(json::write_compact(to_value(batch, batch_table())),
            R"({"anchors":{"morning":"08:00"},"plans":[{"end":{"count":2,"until":null},)"
            R"("key":"k1","schedule":{"at":"2026-11-14T08:00:00+08:00","kind":"once"},)"
            R"("title":"Title"}],"version":1})");
  EXPECT_EQ(read_text(text, batch_table()), batch);
}

TEST(WriteRecord, PrettyTextKeepsDeclarationOrder) {
  // Pretty text indents by two spaces and, like the compact text, writes an absent count as null.
  EXPECT_EQ(to_pretty_text(End{std::nullopt, "2026"}, end_table()),
            "{\n  \"count\": null,\n  \"until\": \"2026\"\n}");
}

}  // namespace
}  // namespace tovu::domain::record::testing
