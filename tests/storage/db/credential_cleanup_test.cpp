// The clean-up of owned mail credentials against a real database, .env and
// lease table: what stays owned, what becomes external or collected, the
// page of 64 after the cursor, and the file kept in step with the rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "storage/db/credential_fixture.h"
#include "storage/db/mail_drafts.h"
#include "storage/env_file/store.h"

namespace {

namespace mail_drafts = tovu::storage::db::mail_drafts;
using tovu::testing::await;
using tovu::testing::outcome;

class CredentialCleanup : public tovu::testing::CredentialTest {
 protected:
  // An owned row for `variable` recording the fingerprint of `value`.
  void own(const std::string& name, const std::string& variable, const std::string& value) {
    exec_sql("INSERT INTO mail_owned_credentials VALUES('" + name + "','" + variable + "','box','" +
             mail_drafts::fingerprint(*files_, variable, value) + "','owned',1)");
  }
  tovu::Result<std::uint64_t> collect() { return await(db().collect_mail_credentials()); }
  std::string state_of(const std::string& name) {
    return query("SELECT state||'|'||fingerprint FROM mail_owned_credentials WHERE name='" + name + "'");
  }
  std::string cursor() { return query("SELECT value FROM meta WHERE key='mail_cleanup_cursor'"); }
};

TEST_F(CredentialCleanup, KeepsWhatIsUsedOrNotTheSetupsAndCollectsTheRest) {
  open("TOVU_SOURCE=a\nTOVU_TOKEN=a\nTOVU_DRAFT=a\nTOVU_ATTEMPT=a\nTOVU_LEASED=a\nTOVU_LAUNCHED=a\nTOVU_EDITED=changed\nTOVU_MATCHING=a\n",
       {{"TOVU_LAUNCHED", "a"}});
  insert(source("s1", "mail", R"({"secret_env":"TOVU_SOURCE"})"));
  insert(source("s2", "webhook", R"({"token_env":"TOVU_TOKEN"})"));
  exec_sql(R"(INSERT INTO meta VALUES('mail_draft:s3','{"source":{"config":{"secret_env":"TOVU_DRAFT"}}}');)"
           "INSERT INTO mail_setup_attempts(id,source_id,variable,state,created_at) VALUES"
           "('open','s4','TOVU_ATTEMPT','testing',1),('ended','s4','TOVU_GONE','failed',1)");
  struct Case {
    const char* name;
    const char* variable;
    const char* after;
  };
  const Case cases[] = {
      {"mail:a-source", "TOVU_SOURCE", "owned"},    {"mail:b-token", "TOVU_TOKEN", "owned"},
      {"mail:c-draft", "TOVU_DRAFT", "owned"},      {"mail:d-attempt", "TOVU_ATTEMPT", "owned"},
      {"mail:e-leased", "TOVU_LEASED", "owned"},    {"mail:f-launched", "TOVU_LAUNCHED", "external|"},
      {"mail:g-edited", "TOVU_EDITED", "external|"}, {"mail:h-gone", "TOVU_GONE", "collected|"},
      {"mail:i-matching", "TOVU_MATCHING", "collected|"},
  };
  for (const Case& c : cases) own(c.name, c.variable, "a");
  std::optional<tovu::storage::env_file::CredentialLease> lease;
  lease.emplace(*env_->lease("TOVU_LEASED"));
  auto removed = collect();
  ASSERT_EQ(outcome(removed), "ok");
  EXPECT_EQ(*removed, 1u);  // the gone one had nothing to remove
  for (const Case& c : cases) {
    const std::string after = state_of(c.name);
    if (std::string(c.after) == "owned") {
      EXPECT_EQ(after, "owned|" + mail_drafts::fingerprint(*files_, c.variable, "a")) << c.name;
    } else {
      EXPECT_EQ(after, c.after) << c.name;
    }
  }
  EXPECT_EQ(cursor(), "mail:i-matching");
  EXPECT_FALSE(env_->get("TOVU_MATCHING"));
  EXPECT_EQ(env_->get("TOVU_EDITED"), "changed");
  EXPECT_EQ(env_->file_value("TOVU_LAUNCHED"), "a");
  const std::string file = tovu::testing::read_file(env_file());
  EXPECT_EQ(file.find("TOVU_MATCHING"), std::string::npos);
  EXPECT_NE(file.find("TOVU_EDITED=changed"), std::string::npos);

  // The next run wraps around to the rows still owned; the lease over, the
  // leased one goes too.
  lease.reset();
  removed = collect();
  ASSERT_EQ(outcome(removed), "ok");
  EXPECT_EQ(*removed, 1u);
  EXPECT_EQ(state_of("mail:e-leased"), "collected|");
  EXPECT_EQ(state_of("mail:a-source").substr(0, 6), "owned|");
}

// A run that found nothing owned is not made again over the same store;
// the next owned row is a change of the store and is judged at once.
TEST_F(CredentialCleanup, ARunThatFoundNothingOwnedStillSeesTheNextOwnedRow) {
  open("TOVU_A=a\n");
  for (int run = 0; run < 2; ++run) {
    auto removed = collect();
    ASSERT_EQ(outcome(removed), "ok");
    EXPECT_EQ(*removed, 0u);
  }
  own("mail:a", "TOVU_A", "a");
  auto removed = collect();
  ASSERT_EQ(outcome(removed), "ok");
  EXPECT_EQ(*removed, 1u);
  EXPECT_EQ(state_of("mail:a"), "collected|");
}

TEST_F(CredentialCleanup, WorksThroughSeventyRowsAsOnePageAfterAnother) {
  std::string env_text;
  for (int i = 0; i < 70; ++i) env_text += "TOVU_V" + std::to_string(100 + i) + "=x\n";
  open(env_text);
  for (int i = 0; i < 70; ++i) {
    own("mail:" + std::to_string(100 + i), "TOVU_V" + std::to_string(100 + i), "x");
  }
  std::vector<std::uint64_t> runs;
  for (int run = 0; run < 3; ++run) {
    auto removed = collect();
    ASSERT_EQ(outcome(removed), "ok");
    runs.push_back(*removed);
  }
  EXPECT_EQ(runs, (std::vector<std::uint64_t>{64, 6, 0}));
  EXPECT_EQ(query("SELECT COUNT(*) FROM mail_owned_credentials WHERE state='collected'"), "70");
  EXPECT_EQ(cursor(), "mail:169");
  EXPECT_EQ(tovu::testing::read_file(env_file()).find("TOVU_V1"), std::string::npos);
}

TEST_F(CredentialCleanup, TheFileAndTheRowsChangeTogetherOrNotAtAll) {
  open("TOVU_A=a\n");
  own("mail:a", "TOVU_A", "a");
  // The file edited by hand since the store read it: the removal is
  // refused and the row stays owned.
  tovu::testing::write_file(env_file(), "TOVU_A=b\n");
  EXPECT_NE(outcome(collect()), "ok");
  EXPECT_EQ(state_of("mail:a").substr(0, 6), "owned|");
  EXPECT_EQ(tovu::testing::read_file(env_file()), "TOVU_A=b\n");

  // A failed commit takes the removal back (the cursor's own write
  // commits first).
  open("TOVU_A=a\n");
  breaker_.arm({}, 1);
  EXPECT_NE(outcome(collect()), "ok");
  EXPECT_EQ(state_of("mail:a").substr(0, 6), "owned|");
  EXPECT_EQ(env_->get("TOVU_A"), "a");
  EXPECT_NE(tovu::testing::read_file(env_file()).find("TOVU_A"), std::string::npos);
  EXPECT_FALSE(files_->index_diverged());

  // A failed commit whose take-back fails too sets the latch.
  breaker_.arm(env_file(), 1);
  EXPECT_NE(outcome(collect()), "ok");
  EXPECT_EQ(state_of("mail:a").substr(0, 6), "owned|");
  EXPECT_TRUE(files_->index_diverged());
  EXPECT_EQ(outcome(collect()), "配置与运行索引不一致，已停止使用旧索引；请重启后检查");
}

TEST_F(CredentialCleanup, ABrokenLeaseTableStopsTheRunBeforeAnyRead) {
  open("TOVU_A=a\n");
  own("mail:a", "TOVU_A", "a");
  tovu::storage::env_file::EnvStoreFaults::break_lease_lock(*env_);
  EXPECT_EQ(outcome(collect()), "Credential usage state unavailable");
  EXPECT_EQ(cursor(), "<no row>");
  EXPECT_EQ(env_->get("TOVU_A"), "a");
}

TEST(CredentialCleanupWithoutFiles, AnswersNothingCollected) {
  tovu::testing::TempDir dir;
  auto handle = tovu::testing::open_database(dir / "tovu.sqlite");
  auto removed = await(handle.collect_mail_credentials());
  ASSERT_EQ(outcome(removed), "ok");
  EXPECT_EQ(*removed, 0u);
  tovu::testing::close_database(handle);
}

}  // namespace
