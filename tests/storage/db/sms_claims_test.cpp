// SMS claims and counters on a real database: each outcome counted once
// when its claim moves, the claim that a stored receipt finishes, and the
// read position stored with the batch's counts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "domain/model/sms.h"
#include "storage/db/sms.h"
#include "storage/db/store_fixture.h"

namespace {

using tovu::testing::await;
using tovu::testing::quoted;
namespace sms = tovu::storage::db::sms;
using tovu::domain::model::sms::Watermark;

// Claims and finishes go through the store's calls, while counters and states are read back with
// plain SQL, so each test compares an answer with the rows it left behind.
class SmsClaims : public tovu::testing::StoreTest {
 protected:
  // The counters of a source are one JSON text in meta, for s1 under the key sms-counts:s1. Tests
  // compare the whole text, so the order of its fields matters as much as the numbers.
  std::string counts(const std::string& source) {
    return value("SELECT value FROM meta WHERE key=" + quoted("sms-counts:" + source));
  }
  std::string state(const std::string& key) { return value("SELECT state FROM sms_claims WHERE key=" + quoted(key)); }
  // True only when the call succeeded and handed the key out. A failed call returns false too, but
  // it also records a test failure, so an expected refusal cannot hide an error.
  bool claim(const std::string& source, const std::string& key) {
    auto mine = await(sms::claim(db(), source, key));
    EXPECT_TRUE(mine) << mine.error().message;
    return mine && *mine;
  }
  // The ASSERT leaves only this helper, not the test that called it. Success does not mean that a
  // claim moved: finishing a key that was never claimed succeeds as well.
  void finish(const std::string& source, const std::string& key, const std::string& outcome,
              std::optional<std::string> failure = std::nullopt) {
    auto done = await(db().finish_claim(source, key, outcome, std::move(failure)));
    ASSERT_TRUE(done) << done.error().message;
  }
};

TEST_F(SmsClaims, EachOutcomeCountsOnceWhenItsClaimMoves) {
  // The rows share one source, so each expected text is a running total and a row added in the
  // middle changes all the later ones. "ignored" raises both classified (2 to 3) and skipped (0 to
  // 1), while "private_or_other" raises skipped alone. The two "_changed" outcomes leave the
  // counters as they are. A failure without a text still counts and sets last_failure back to
  // null.
  const struct {
    const char* outcome;
    std::optional<std::string> failure;
    const char* counts;
  } cases[] = {
      {"code", std::nullopt,
       R"({"excluded":0,"classified":1,"unsupported":0,"failed":0,"last_failure":null,"skipped":0})"},
      {"notice", std::nullopt,
       R"({"excluded":0,"classified":2,"unsupported":0,"failed":0,"last_failure":null,"skipped":0})"},
      {"ignored", std::nullopt,
       R"({"excluded":0,"classified":3,"unsupported":0,"failed":0,"last_failure":null,"skipped":1})"},
      {"excluded", std::nullopt,
       R"({"excluded":1,"classified":3,"unsupported":0,"failed":0,"last_failure":null,"skipped":1})"},
      {"private_or_other", std::nullopt,
       R"({"excluded":1,"classified":3,"unsupported":0,"failed":0,"last_failure":null,"skipped":2})"},
      {"classification_failed", "短信分类超时",
       R"({"excluded":1,"classified":3,"unsupported":0,"failed":1,"last_failure":"短信分类超时","skipped":2})"},
      {"permission_changed", std::nullopt,
       R"({"excluded":1,"classified":3,"unsupported":0,"failed":1,"last_failure":"短信分类超时","skipped":2})"},
      {"classification_failed", std::nullopt,
       R"({"excluded":1,"classified":3,"unsupported":0,"failed":2,"last_failure":null,"skipped":2})"},
      {"policy_changed", std::nullopt,
       R"({"excluded":1,"classified":3,"unsupported":0,"failed":2,"last_failure":null,"skipped":2})"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each row needs a key of its own, k1 to k9, because a finished key is refused.
    const std::string key = "k" + std::to_string(++n);
    ASSERT_TRUE(claim("s1", key)) << c.outcome;
    EXPECT_EQ(state(key), "claimed");
    finish("s1", key, c.outcome, c.failure);
    EXPECT_EQ(state(key), c.outcome);
    EXPECT_EQ(counts("s1"), c.counts) << c.outcome;
  }
  // A second finish, or a finish of a key never claimed, counts nothing.
  finish("s1", "k1", "ignored");
  finish("s1", "never", "code");
  EXPECT_EQ(state("k1"), "code");
  EXPECT_EQ(state("never"), "<no row>");
  // Index 8 is the last row of the table and has to follow it when rows are added.
  EXPECT_EQ(counts("s1"), cases[8].counts);
  // A finished claim is never handed out again, for any source.
  EXPECT_FALSE(claim("s1", "k1"));
  // k2 was finished for s1, yet s2 is refused it too: the key alone decides, not the pair of
  // source and key.
  EXPECT_FALSE(claim("s2", "k2"));
  EXPECT_EQ(counts("s2"), "<no row>");
}

TEST_F(SmsClaims, ALeftClaimGoesAgainUnlessItsReceiptShowsTheNotice) {
  ASSERT_TRUE(claim("s1", "left"));
  EXPECT_TRUE(claim("s1", "left"));  // an earlier pass stopped after claiming
  // A receipt belongs to a claim when its source is the same and its key is the claim's key after
  // "sms:". This one stands for a pass that stored the notice but stopped before finishing the
  // claim, so the next claim call finishes it as "notice" and counts it.
  sql("INSERT INTO receipts(source_id,key,fingerprint,job_id,created_at) VALUES('s1','sms:left','f','j',1)");
  EXPECT_FALSE(claim("s1", "left"));
  EXPECT_EQ(state("left"), "notice");
  EXPECT_EQ(counts("s1"),
            R"({"excluded":0,"classified":1,"unsupported":0,"failed":0,"last_failure":null,"skipped":0})");
  // The claim is finished by now, so asking again must leave classified at 1.
  EXPECT_FALSE(claim("s1", "left"));
  EXPECT_EQ(counts("s1"),
            R"({"excluded":0,"classified":1,"unsupported":0,"failed":0,"last_failure":null,"skipped":0})");
  // A receipt of another source proves nothing for this one.
  ASSERT_TRUE(claim("s2", "other"));
  sql("INSERT INTO receipts(source_id,key,fingerprint,job_id,created_at) VALUES('s1','sms:other','f','j',1)");
  EXPECT_TRUE(claim("s2", "other"));
}

TEST_F(SmsClaims, UnreadableCountersFailTheFinishAndKeepTheClaim) {
  ASSERT_TRUE(claim("s1", "k"));
  // Valid JSON, but five of the six counters are absent, so it cannot be read as counters. The
  // state must then stay "claimed": moving the claim without counting it would lose the outcome
  // for good.
  sql("INSERT INTO meta(key,value) VALUES('sms-counts:s1','{\"excluded\":1}')");
  auto done = await(db().finish_claim("s1", "k", "code", std::nullopt));
  EXPECT_FALSE(done);
  EXPECT_EQ(state("k"), "claimed");
}

TEST_F(SmsClaims, APositionIsStoredWithItsCountsOnce) {
  const Watermark mark{"1:2", 40, 10, 20};
  auto saved = await(sms::save_watermark(db(), "s1", "initial", mark, 0, 0));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(value("SELECT value FROM meta WHERE key='sms-watermark:s1:initial'"),
            R"({"identity":"1:2","row":40,"since_ms":10,"observed_at":20})");
  EXPECT_EQ(counts("s1"), "<no row>");  // nothing to add
  // Same identity as the first mark, with the row moved on from 40 to 45.
  const Watermark next{"1:2", 45, 10, 30};
  // The second round repeats the save with the same mark and must add nothing: skipped stays 3 and
  // unsupported 2, not 6 and 4.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(await(sms::save_watermark(db(), "s1", "initial", next, 3, 2)));
  EXPECT_EQ(counts("s1"),
            R"({"excluded":0,"classified":0,"unsupported":2,"failed":0,"last_failure":null,"skipped":3})");
  ASSERT_TRUE(await(sms::save_watermark(db(), "s1", "e2", next, 1, 0)));  // another epoch, another key
  EXPECT_EQ(value("SELECT count(*) FROM meta WHERE key LIKE 'sms-watermark:s1:%'"), "2");
  // The mark is the same as before, but under "e2" it is a new position, so its one skipped
  // message is added: 3 + 1 = 4.
  EXPECT_EQ(counts("s1"),
            R"({"excluded":0,"classified":0,"unsupported":2,"failed":0,"last_failure":null,"skipped":4})");
  // record_counts with nothing to add still writes the empty counters.
  auto recorded = on_thread([](tovu::storage::db::Connection& c) { return sms::record_counts(c, "s3", 0, 0); });
  ASSERT_TRUE(recorded);
  EXPECT_EQ(counts("s3"),
            R"({"excluded":0,"classified":0,"unsupported":0,"failed":0,"last_failure":null,"skipped":0})");
}

}  // namespace
