// Saving a chosen list of notification application sources in one call.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/model/jobs/source.h"
#include "storage/db/config_store_fixture.h"

namespace {

using tovu::Result;
using tovu::domain::model::jobs::Source;
using tovu::testing::outcome;
using tovu::testing::read_file;
using tovu::testing::Request;

// The tests save a list of sources through one call and compare the answer, the rows of the
// sources table and the text of the configuration file. Small helpers turn answers and rows into
// short strings, so that a case can state its whole expectation as literals such as "[a,b]" and
// "a=com.a,b=com.b". The Request given to save carries either the revision the caller expects or
// the operation the call belongs to. Tests that name an operation insert its row before they save.
constexpr const char* kConflict = "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";

class NotificationSources : public tovu::testing::ConfigStoreTest {
 protected:
  // bundle "-": no bundle_id at all.
  static Source app(const std::string& id, const std::string& bundle, const std::string& kind = "notification") {
    // An empty bundle still writes the key, as {"bundle_id":""}, so a missing application and an
    // empty one are separate inputs. The text goes into the JSON unescaped: a bundle must hold no
    // quotes or backslashes.
    return source(id, kind, bundle == "-" ? "{}" : R"({"bundle_id":")" + bundle + R"("})");
  }
  Result<std::vector<Source>> save(std::vector<Source> list, const Request& request = {}) {
    return in_request<Result<std::vector<Source>>>(
        request, [&] { return database().save_notification_sources(list); });
  }
  // id=bundle of every stored source, by id.
  std::string rows() {
    // The inner ifnull shows a source without a bundle as "id=-". The outer one is needed because
    // group_concat over no rows gives NULL, which becomes the empty string here.
    return sql("SELECT ifnull(group_concat(id||'='||ifnull(json_extract(data,'$.config.bundle_id'),'-'),','),'') "
               "FROM (SELECT * FROM sources WHERE id<>'local-ui' ORDER BY id)");
  }
  void add_operation(const std::string& id) {
    exec_sql("INSERT INTO control_operations(id,principal,request_key,method,fingerprint,state,created_at,"
             "updated_at) VALUES('" + id + "','owner','k-" + id + "','save_notification_apps','f','running',1,1)");
  }
  // A failure gives its bare message, while success is bracketed, so "[]" means a call that
  // succeeded and wrote nothing.
  static std::string ids(const Result<std::vector<Source>>& written) {
    if (!written) return written.error().message;
    std::string text;
    for (const Source& s : *written) text += (text.empty() ? "" : ",") + s.id;
    return "[" + text + "]";
  }
};

TEST_F(NotificationSources, ListIsWrittenWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::vector<Source> list;
    // Left empty, the request carries no expected revision.
    std::optional<int> revision_offset;  // expected: the stored revision plus this
    std::string answer;
    std::string rows;
  };
  // The state that the seeding save leaves. A case expecting exactly this must leave the file
  // alone too.
  const std::string before = "old=com.old";
  // Refused lists start with an acceptable source "a", except the single webhook one, so a partial
  // write would show up as "a=com.a" in the rows. A webhook without an application gets the
  // application message, not the one about its kind.
  const std::vector<Case> cases = {
      {"new ones", {app("a", "com.a"), app("b", "com.b")}, {}, "[a,b]", "a=com.a,b=com.b,old=com.old"},
      {"a new one for a taken application is skipped", {app("a", "com.old"), app("b", "com.b")}, {}, "[b]",
       "b=com.b,old=com.old"},
      {"of two new ones for one application the first counts", {app("a", "com.a"), app("b", "com.a")}, {}, "[a]",
       "a=com.a,old=com.old"},
      {"everything skipped", {app("a", "com.old")}, {}, "[]", before},
      {"an existing one moved onto a taken application", {app("a", "com.a"), app("old", "com.a")}, {},
       "Notification application is already configured", before},
      {"no application", {app("a", "com.a"), app("b", "-")}, {}, "Notification application required", before},
      {"an empty application", {app("a", "com.a"), app("b", "")}, {}, "Notification application required",
       before},
      {"another kind", {app("a", "com.a"), app("b", "com.b", "webhook")}, {}, "Invalid notification source", before},
      {"another kind without an application", {app("b", "-", "webhook")}, {}, "Notification application required",
       before},
      {"an edit at the stored revision", {app("a", "com.a"), app("old", "com.new")}, 0, "[a,old]",
       "a=com.a,old=com.new"},
      {"an edit at an older revision", {app("a", "com.a"), app("old", "com.new")}, -1, kConflict, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    exec_sql("DELETE FROM sources WHERE id<>'local-ui'");
    auto old = save({app("old", "com.old")});
    ASSERT_EQ(ids(old), "[old]");
    Request request;
    if (c.revision_offset) {
      // The revision is taken from the seeding answer instead of being assumed: if that was 5,
      // offset 0 expects 5 and matches, and offset -1 expects 4 and conflicts.
      request.expected = tovu::context::ExpectedConfiguration{"source", "old", old->front().revision + *c.revision_offset};
    }
    // Read after the seeding save, so the comparison below sees only what the case itself wrote.
    const std::string toml = read_file(config());
    auto written = save(c.list, request);
    EXPECT_EQ(ids(written), c.answer);
    EXPECT_EQ(rows(), c.rows);
    if (c.rows == before) {
      EXPECT_EQ(read_file(config()), toml);
    }
  }
}

TEST_F(NotificationSources, WrittenSourcesAreNormalTokenlessAndConfigured) {
  // Inserted by SQL because the row needs a token hash before the save, which must then leave it
  // in place.
  exec_sql("INSERT INTO sources(id,token_hash,data) VALUES('kept','hash-of-old','" + app("kept", "com.kept").to_text() +
           "')");
  add_operation("op-1");
  ASSERT_EQ(sql("SELECT token_hash FROM sources WHERE id='kept'"), "hash-of-old");
  // "kept" comes with the application it already has. That does not count as taken: the links
  // below include kept:result.
  auto written = save({app("kept", "com.kept"), app("fresh", "com.fresh")}, Request{"op-1", std::nullopt});
  ASSERT_TRUE(written) << written.error().message;
  for (const Source& s : *written) {
    EXPECT_EQ(s.sensitivity, "normal");
    EXPECT_GE(s.revision, 1u);
  }
  EXPECT_EQ(sql("SELECT token_hash FROM sources WHERE id='kept'"), "hash-of-old");
  EXPECT_EQ(sql("SELECT token_hash FROM sources WHERE id='fresh'"), "NULL");
  EXPECT_EQ(sql("SELECT json_extract(data,'$.sensitivity') FROM sources WHERE id='fresh'"), "normal");
  const std::string toml = read_file(config());
  EXPECT_NE(toml.find("com.fresh"), std::string::npos);
  EXPECT_NE(toml.find("com.kept"), std::string::npos);
  // Both sources get an intent and a result, whether they were stored before or not.
  EXPECT_EQ(sql("SELECT group_concat(resource_id||':'||relation) FROM (SELECT * FROM operation_resources "
                "WHERE operation_id='op-1' ORDER BY resource_id, relation)"),
            "fresh:intent,fresh:result,kept:intent,kept:result");
}

TEST_F(NotificationSources, FailedCommitTakesTheFileBackAndKeepsOnlyIntents) {
  const std::string toml = read_file(config());
  add_operation("op-2");
  // With 1, one commit passes and the next fails, so the failure hits the commit of the sources
  // and not that of the intent.
  breaker_.arm({}, 1);  // the intent link commits on its own first
  auto written = save({app("a", "com.a")}, Request{"op-2", std::nullopt});
  EXPECT_FALSE(written);
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(read_file(config()), toml);
  // The intent survives as a commit of its own; there is no result link because no source was
  // stored.
  EXPECT_EQ(sql("SELECT group_concat(relation) FROM operation_resources WHERE operation_id='op-2'"), "intent");
}

}  // namespace
