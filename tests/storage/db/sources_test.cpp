// The source store's lookup by token hash on a real database.
#include <gtest/gtest.h>

#include <string>

#include "domain/model/jobs/source.h"
#include "storage/db/tokens.h"
#include "tests/storage/db/store_fixture.h"

namespace tovu::testing {
namespace {

class SourceByToken : public StoreTest {
 protected:
  void put_source(const std::string& id, const std::string& token) {
    domain::model::jobs::Source source;
    source.id = id;
    source.name = "Source " + id;
    source.kind = "webhook";
    source.enabled = true;
    source.sensitivity = "normal";
    source.config = json::Value::object();
    sql("INSERT INTO sources(id,token_hash,data) VALUES(" + quoted(id) + "," +
        quoted(storage::db::token_hash(token)) + "," + quoted(source.to_text()) + ")");
  }
  // The id of the source found for the token, "none", or the failure.
  std::string found(const std::string& token) {
    auto source = await(db().source_by_token(storage::db::token_hash(token)));
    if (!source) return source.error().message;
    return *source ? (*source)->id : "none";
  }
};

TEST_F(SourceByToken, FindsTheSourceOfTheExactTokenBytes) {
  put_source("api", "tovu_token-of-the-api");
  put_source("other", "tovu_token-of-the-other");
  EXPECT_EQ(found("tovu_token-of-the-api"), "api");
  EXPECT_EQ(found("tovu_token-of-the-other"), "other");
  EXPECT_EQ(found("tovu_token-of-the-api "), "none");
  EXPECT_EQ(found(" tovu_token-of-the-api"), "none");
  EXPECT_EQ(found("TOVU_TOKEN-OF-THE-API"), "none");
  EXPECT_EQ(found(""), "none");
}

TEST_F(SourceByToken, AnUnreadableRowIsAFailure) {
  sql("INSERT INTO sources(id,token_hash,data) VALUES('bad'," + quoted(storage::db::token_hash("t")) + ",'not json')");
  EXPECT_NE(found("t"), "none");
  EXPECT_NE(found("t"), "bad");
}

}  // namespace
}  // namespace tovu::testing
