// A database of its own for each mail review test: runs stored as records,
// ledger rows with their analyses made members of a run, statements with
// text parameters ("NULL" binds NULL), and one-value reads.
#ifndef TOVU_TESTS_STORAGE_DB_REVIEW_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_REVIEW_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"
#include "support/mail_analysis.h"
#include "support/record_text.h"

namespace tovu::testing {

// A run of account "account", INBOX, UID validity 7, January 2024.
inline domain::mail_review::ReviewRun review_run(const std::string& id, std::string_view state = "running") {
  domain::mail_review::ReviewRun r;
  r.id = id;
  r.attempt = "attempt-1";
  r.source_id = "mail";
  r.source_name = "Mail";
  r.from = "2024-01-01";
  r.through = "2024-01-31";
  r.account = "account";
  r.mailbox = "INBOX";
  r.uid_validity = 7;
  r.state = std::string(state);
  r.created_at = 1;
  r.updated_at = 1;
  return r;
}

inline domain::mail_policy::MailMessage mail(std::uint32_t uid, const std::string& body = "Hello there") {
  return domain::mail_policy::MailMessage{uid, "Subject " + std::to_string(uid), "sender@example.com",
                                          "Mon, 1 Jan 2024 10:00:00 +0000", body};
}

class ReviewStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  void TearDown() override { close_database(*handle_); }
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  storage::db::Database& db() { return *handle_; }

  void sql(const std::string& text, std::vector<std::string> values = {}) {
    auto done = handle_->call_blocking([text, values](storage::db::Connection& c) -> Result<void> {
      auto statement = storage::db::Statement::prepare(c, text);
      if (!statement) return fail(statement.error().message);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        auto bound = values[i] == "NULL" ? statement->bind_null(index) : statement->bind_text(index, values[i]);
        if (!bound) return fail(bound.error().message);
      }
      return statement->run();
    });
    ASSERT_EQ(outcome(done), "ok") << text;
  }
  std::string value(const std::string& text) { return scalar(file(), text); }
  std::vector<std::string> values(const std::string& text) { return column_of(file(), text); }

  void store_run(const domain::mail_review::ReviewRun& r) {
    sql("INSERT INTO mail_reviews VALUES(?1,?2,?3,?4) ON CONFLICT(id) DO UPDATE SET data=excluded.data",
        {r.id, r.source_id, std::to_string(r.created_at),
         domain::record::to_text(r, domain::mail_review::review_run_table())});
  }
  domain::mail_review::ReviewRun stored_run(const std::string& id) {
    return *domain::record::from_text(value("SELECT data FROM mail_reviews WHERE id='" + id + "'"),
                                      domain::mail_review::review_run_table());
  }
  // The ledger row of the INBOX UID (unless `key` is given; kept when it
  // exists) with the state, the analysis and the mail (none: NULL; the mail
  // also as headers), made a member of the run.
  void add_member(const std::string& run_id, std::uint32_t uid, const std::string& state,
                  const std::optional<domain::mail_policy::Analysis>& analysis,
                  const std::optional<domain::mail_policy::MailMessage>& message = std::nullopt,
                  std::string key = "") {
    using domain::mail_policy::analysis_table;
    using domain::mail_policy::mail_message_table;
    if (key.empty()) key = domain::mail_review::identity("account", "INBOX", 7, uid);
    const std::string mail_text = message ? domain::record::to_text(*message, mail_message_table()) : "NULL";
    sql("INSERT OR IGNORE INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,"
        "analysis_state,analysis_json) VALUES(?1,'account','INBOX',7,?2,?3,?3,?4,?5)",
        {key, std::to_string(uid), mail_text, state,
         analysis ? domain::record::to_text(*analysis, analysis_table()) : "NULL"});
    sql("INSERT INTO mail_review_members VALUES(?1,?2)", {run_id, key});
  }
  // `count` members analysed "done" with ordinary mail, UIDs from `first`.
  void add_done(const std::string& run_id, std::uint32_t count, std::uint32_t first = 1) {
    for (std::uint32_t uid = first; uid < first + count; ++uid) {
      add_member(run_id, uid, "done", analysis("important", "Note " + std::to_string(uid)), mail(uid));
    }
  }

  TempDir dir_;
  std::optional<storage::db::Database> handle_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_REVIEW_FIXTURE_H_
