/*
 * Checks the revision counters that guard configuration items against stale writes, calling them
 * on a real database. Calls made through the fixture run on the database thread inside a
 * transaction, and their answers become short strings such as "changed 2" or the error text.
 * Revising a source moves its counter and fills in its revision, but leaves the source's own row
 * alone. A test therefore has to store the row itself before the next revision can compare against
 * it.
 */
#include "storage/db/revisions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/parse.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/source.h"
#include "storage/db/config_store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace revisions = tovu::storage::db::revisions;
using tovu::Result;
using tovu::domain::model::jobs::AutomationRule;
using tovu::domain::model::jobs::Source;
using tovu::testing::outcome;

// Compared as a whole, so a change of wording in the store fails these tests.
constexpr const char* kConflict = "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";

class Revisions : public tovu::testing::ConfigStoreTest {
 protected:
  // Blocks until work has finished, which is why callers may capture locals by reference and read
  // them straight afterwards.
  template <class F>
  auto on_thread(F work) {
    return database().call_blocking([&](db::Connection& c) {
      return db::transaction(c, [&] { return work(c); });
    });
  }
  // Reads the table directly, to show what was stored and not what a call answered.
  std::string revision_row(const std::string& kind, const std::string& id) {
    return sql("SELECT revision FROM configuration_revisions WHERE kind='" + kind + "' AND id='" +
               id + "'");
  }
  // Stores the source's row as the source store would.
  void store(const Source& s, const std::string& hash_sql) {
    // hash_sql is pasted in as SQL, so it is NULL or a quoted literal such as 'h1'. The source's
    // text is pasted too and must hold no single quote.
    exec_sql("INSERT OR REPLACE INTO sources VALUES('" + s.id + "'," + hash_sql + ",'" + s.to_text() +
             "')");
  }
  // The revisions::source answer and the revision it left in the source.
  std::string revise(Source& s, std::optional<std::string> hash,
                     std::optional<std::uint64_t> expected = std::nullopt) {
    auto changed = on_thread([&](db::Connection& c) {
      // The view borrows from hash, which outlives the blocking call. No hash and an empty hash
      // stay distinct: the first leaves the token out of the comparison, the second says there is
      // no token.
      const std::optional<std::string_view> view =
          hash ? std::optional<std::string_view>(*hash) : std::nullopt;
      return revisions::source(c, s, view, expected);
    });
    if (!changed) return changed.error().message;
    // Read only after the call, which writes the counter's value into s.
    return std::string(*changed ? "changed " : "same ") + std::to_string(s.revision);
  }
};

TEST_F(Revisions, AnItemNeverWrittenIsAtZero) {
  auto check = [&](std::optional<std::uint64_t> expected) {
    return outcome(on_thread([&](db::Connection& c) { return revisions::check(c, "source", "x", expected); }));
  };
  // Without an expectation nothing is compared. An expected 0 agrees with a missing row, while 1
  // conflicts.
  EXPECT_EQ(check(std::nullopt), "ok");
  EXPECT_EQ(check(0), "ok");
  EXPECT_EQ(check(1), kConflict);
  EXPECT_EQ(*on_thread([](db::Connection& c) { return revisions::current(c, "source", "x"); }), 0u);
}

TEST_F(Revisions, ASourceAdvancesOnlyWhenItChanges) {
  Source s = source("s", "local");
  EXPECT_EQ(revise(s, std::nullopt), "changed 1");  // new
  store(s, "NULL");

  Source same = s;
  same.revision = 40;  // the record's own copy does not count
  EXPECT_EQ(revise(same, std::nullopt), "same 1");
  // The stored 1 has replaced the copied 40.
  EXPECT_EQ(same.revision, 1u);
  EXPECT_EQ(revise(same, std::string("")), "same 1");  // empty: no token, as stored

  EXPECT_EQ(revise(same, std::string("h1")), "changed 2");
  store(same, "'h1'");
  EXPECT_EQ(revise(same, std::string("h1")), "same 2");
  // This change is not stored, so the row keeps h1 while the counter moves to 3, the value the
  // next expectations start from.
  EXPECT_EQ(revise(same, std::string("")), "changed 3");  // the token went away

  Source renamed = same;
  renamed.name = "Other";
  EXPECT_EQ(revise(renamed, std::nullopt, 2), kConflict);
  EXPECT_EQ(renamed.revision, 3u);  // a refusal leaves it as it was
  EXPECT_EQ(revise(renamed, std::nullopt, 3), "changed 4");
  EXPECT_EQ(revision_row("source", "s"), "4");

  // Config members compare as values, whatever their order in the text.
  Source reordered = same;
  reordered.config = *tovu::json::parse(R"({"b":1,"a":[true]})");
  store(reordered, "'h1'");
  // Rewrites only the stored text, putting a before b where reordered has b before a.
  exec_sql(R"(UPDATE sources SET data=json_set(data,'$.config',json('{"a":[true],"b":1}')) WHERE id='s')");
  // The counter stands at 4 from the rename, though reordered came in with 3. The stored h1 makes
  // no difference because no hash is passed.
  EXPECT_EQ(revise(reordered, std::nullopt), "same 4");

  // Stored text that cannot be parsed is an error and does not count as a change.
  exec_sql("UPDATE sources SET data='{' WHERE id='s'");
  EXPECT_NE(revise(reordered, std::nullopt).find("EOF while parsing"), std::string::npos);
}

TEST_F(Revisions, ADeletedItemKeepsItsRevision) {
  exec_sql("INSERT INTO configuration_revisions VALUES('source','s',4)");
  auto remove = [&](std::optional<std::uint64_t> expected) {
    return outcome(on_thread([&](db::Connection& c) { return revisions::deleted(c, "source", "s", expected); }));
  };
  EXPECT_EQ(remove(4), "ok");
  // A deletion advances the counter and keeps its row. A writer still holding 4 is refused, and
  // the item created again goes on to 6 instead of restarting at 1.
  EXPECT_EQ(revision_row("source", "s"), "5");
  EXPECT_EQ(remove(4), kConflict);
  Source again = source("s", "local");
  EXPECT_EQ(revise(again, std::nullopt, 5), "changed 6");
}

TEST_F(Revisions, TheLargestRevisionCannotAdvance) {
  // The largest signed 64-bit integer, so one more would not fit the column.
  exec_sql("INSERT INTO configuration_revisions VALUES('source','s',9223372036854775807)");
  Source s = source("s", "local");
  EXPECT_EQ(revise(s, std::nullopt), "Configuration revision exhausted");
  EXPECT_EQ(outcome(on_thread([](db::Connection& c) { return revisions::deleted(c, "source", "s", std::nullopt); })),
            "Configuration revision exhausted");
  EXPECT_EQ(revision_row("source", "s"), "9223372036854775807");

  // A revision is read as unsigned, so a negative number is a range error, while text in the
  // column is a type error.
  exec_sql("UPDATE configuration_revisions SET revision=-1");
  EXPECT_EQ(outcome(on_thread([](db::Connection& c) { return revisions::current(c, "source", "s"); })),
            "Integer -1 out of range at index 0");
  exec_sql("UPDATE configuration_revisions SET revision='x'");
  EXPECT_NE(outcome(on_thread([](db::Connection& c) { return revisions::current(c, "source", "s"); }))
                .find("Invalid column type"),
            std::string::npos);
}

TEST_F(Revisions, AFingerprintStampAdvancesOnAChange) {
  auto stamp = [&](const std::string& fingerprint) {
    auto revision = on_thread(
        [&](db::Connection& c) { return revisions::fingerprint(c, "credential", "summary", fingerprint); });
    return revision ? std::to_string(*revision) : revision.error().message;
  };
  EXPECT_EQ(stamp("f1"), "1");
  // The same fingerprint keeps its revision. A new one advances it and replaces the stored text.
  EXPECT_EQ(stamp("f1"), "1");
  EXPECT_EQ(stamp("f2"), "2");
  EXPECT_EQ(sql("SELECT fingerprint FROM configuration_fingerprints WHERE kind='credential'"), "f2");
}

TEST_F(Revisions, ARuleComparesWithoutItsRevision) {
  AutomationRule rule;
  rule.id = "r";
  rule.name = "Rule";
  rule.trigger = "summary.ready";
  rule.executable = "/bin/true";
  auto revise_rule = [&](std::optional<std::uint64_t> expected) {
    auto changed = on_thread([&](db::Connection& c) { return revisions::rule(c, rule, expected); });
    return changed ? std::string(*changed ? "changed " : "same ") + std::to_string(rule.revision)
                   : changed.error().message;
  };
  EXPECT_EQ(revise_rule(std::nullopt), "changed 1");
  exec_sql("INSERT INTO automations VALUES('r','" + rule.write_json() + "')");
  // Only the revision now differs from the stored rule, so the answer is "same", and the 9 gives
  // way to the counter's 1.
  rule.revision = 9;
  EXPECT_EQ(revise_rule(1), "same 1");
  rule.args = {"-x"};
  // The stale expectation is refused although the rule did change, and the counter stays at 1 for
  // the next call.
  EXPECT_EQ(revise_rule(0), kConflict);
  EXPECT_EQ(revise_rule(1), "changed 2");
}

TEST_F(Revisions, TheCheckCallAnswersTheCurrentRevision) {
  exec_sql("INSERT INTO configuration_revisions VALUES('source','s',3)");
  auto check = [&](std::optional<std::uint64_t> expected) {
    auto answer = tovu::testing::await(database().check_configuration_revision("source", "s", expected));
    return answer ? std::to_string(*answer) : answer.error().message;
  };
  EXPECT_EQ(check(std::nullopt), "3");
  EXPECT_EQ(check(3), "3");
  EXPECT_EQ(check(2), kConflict);
  // An item with no row answers 0. The fallback of 99 keeps an error from passing as that 0.
  EXPECT_EQ(tovu::testing::await(database().check_configuration_revision("automation_rule", "r", 0))
                .value_or(99),
            0u);
}

}  // namespace
