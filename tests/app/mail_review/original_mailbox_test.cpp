// The mailbox a review run's mails are read again from, over a real source
// store.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/mail_review/original_mailbox.h"
#include "base/json/parse.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/mail_config.h"
#include "storage/db/original_location.h"
#include "storage/db/summary.h"
#include "tests/storage/db/store_fixture.h"
#include "tests/support/source_record.h"

namespace tovu::testing {
namespace {

using app::mail_review::kInvalidMailConfig;
using app::mail_review::kRunSourceDeleted;
using domain::mail_review::ReviewRun;
using domain::model::jobs::MailConfig;
using storage::db::summary::kScopeChanged;

// The id matches the source_id in run_of and the row written by put_source, which is what lets a
// run find its source in the store tests.
MailConfig configured(std::string mailbox) {
  MailConfig config;
  config.id = "mail-1";
  config.host = "imap.example.test";
  config.port = 993;
  config.username = "owner@example.test";
  config.mailbox = std::move(mailbox);
  return config;
}

// The account is derived from the config handed in here. Giving this one config and the code under
// test another plays a source that was edited after the run was made.
ReviewRun run_of(const MailConfig& config, std::string mailbox) {
  ReviewRun run;
  run.id = "run-1";
  run.source_id = "mail-1";
  run.account = domain::mail_review::account(config);
  run.mailbox = std::move(mailbox);
  return run;
}

// The folder answered, or the failure text.
std::string folder_of(const Result<MailConfig>& resolved) {
  return resolved ? resolved->mailbox : resolved.error().message;
}

TEST(ResolveReviewMailbox, NarrowsToTheRunsFolderOnlyWhileAccountAndFolderHold) {
  // Mixes the separators a folder list may have: a comma, a newline and a full-width comma, with
  // stray spaces around the names. " Work " and "Archive" are both expected to match, so white
  // space at the ends does not count in the comparison.
  const MailConfig base = configured("INBOX, Work\nLetters，Archive ");
  struct Case {
    const char* what;
    MailConfig config;
    std::string run_mailbox;
    std::string expected;
  };
  MailConfig upper_host = base;
  upper_host.host = "IMAP.Example.TEST";
  MailConfig other_port = base;
  other_port.port = 143;
  MailConfig other_user = base;
  other_user.username = "someone@example.test";
  MailConfig other_host = base;
  other_host.host = "imap.other.test";
  // Eleven names, of which only the first ten are watched, so "Late" is listed and still refused.
  MailConfig eleven = configured("a,b,c,d,e,f,g,h,i,j,Late");
  const Case cases[] = {
      {"the inbox in another case, named as the run holds it", base, "inbox", "inbox"},
      {"a folder with white space at its ends", base, " Work ", " Work "},
      {"a folder after a full-width comma", base, "Archive", "Archive"},
      {"a folder no longer configured", base, "Drafts", std::string(kScopeChanged)},
      {"a folder that differs by case", base, "work", std::string(kScopeChanged)},
      {"a folder past the watched ten", eleven, "Late", std::string(kScopeChanged)},
      {"the host in another case is the same account", upper_host, "Work", "Work"},
      {"another port", other_port, "Work", std::string(kScopeChanged)},
      {"another user", other_user, "Work", std::string(kScopeChanged)},
      {"another host", other_host, "Work", std::string(kScopeChanged)},
  };
  for (const Case& c : cases) {
    // The run is always made from the unchanged base, so in the rows with another host, port or
    // user it is the config that has moved away from the run.
    auto resolved = app::mail_review::resolve_review_mailbox_config(c.config, run_of(base, c.run_mailbox));
    EXPECT_EQ(folder_of(resolved), c.expected) << c.what;
    if (resolved) {
      // Compares the whole config and not just the folder. With the host in capitals, for example,
      // the account counts as the same, yet the answer must keep "IMAP.Example.TEST" as
      // configured. The folder is the run's own spelling, "inbox" and not "INBOX".
      MailConfig expected = c.config;
      expected.mailbox = c.run_mailbox;
      EXPECT_EQ(*resolved, expected) << c.what << ": only the folder changes";
    }
  }
}

TEST(ValidateOriginalLocation, HoldsOnlyForTheConfiguredAccountFolderAndKey) {
  const MailConfig config = configured("INBOX\nWork");
  const std::string account = domain::mail_review::account(config);
  const storage::db::mail_ledger::LedgerLocation work{account, "Work", 7, 42};
  // The key is made from the same account, folder, UIDVALIDITY 7 and UID 42 as the location, so
  // the two can be checked against each other.
  const std::string key = domain::mail_review::identity(account, "Work", 7, 42);
  struct Case {
    const char* what;
    storage::db::mail_ledger::LedgerLocation location;
    std::string key;
    bool holds;
  };
  // Each refused row breaks one thing only. The rows with another account or folder carry a key
  // that fits their own location, so the key cannot be the cause; the last two keep the stored
  // location and change one number in the key, 42 to 43 or 7 to 8.
  const Case cases[] = {
      {"the stored location", work, key, true},
      {"the inbox stored in another case",
       {account, "inbox", 7, 1},
       domain::mail_review::identity(account, "inbox", 7, 1),
       true},
      {"another account", {"other-account", "Work", 7, 42}, domain::mail_review::identity("other-account", "Work", 7, 42),
       false},
      {"a folder not configured", {account, "Archive", 7, 42}, domain::mail_review::identity(account, "Archive", 7, 42),
       false},
      {"a key of another UID", work, domain::mail_review::identity(account, "Work", 7, 43), false},
      {"a key of another UIDVALIDITY", work, domain::mail_review::identity(account, "Work", 8, 42), false},
  };
  for (const Case& c : cases) {
    auto valid = app::mail_review::validate_original_location(config, c.key, c.location);
    EXPECT_EQ(valid.has_value(), c.holds) << c.what;
    if (!valid) {
      EXPECT_EQ(valid.error().message, kScopeChanged) << c.what;
    }
  }
}

class OriginalMailbox : public StoreTest {
 protected:
  // Writes the row with plain SQL, so a test can store a kind or a config that does not fit a mail
  // source. The id is fixed, which is why the tests empty the table before they put a second
  // source.
  void put_source(const std::string& kind, json::Value config) {
    domain::model::jobs::Source source = source_record("mail-1", kind, "Mail");
    source.config = std::move(config);
    sql("INSERT INTO sources(id,data) VALUES('mail-1'," + quoted(source.to_text()) + ")");
  }
  Result<MailConfig> resolve(const ReviewRun& run) { return await(app::mail_review::original_mailbox(db(), run)); }
};

// A source of kind "webhook" with a sound mail config resolves just like a mail source: this step
// does not judge the kind. The refusal for a wrong kind is tested with the whole read.
TEST_F(OriginalMailbox, ReadsTheRunsSourceForItsFolderWhateverItsKind) {
  const MailConfig config = configured("INBOX\nWork");
  for (const char* kind : {"mail", "webhook"}) {
    SCOPED_TRACE(kind);
    sql("DELETE FROM sources");
    put_source(kind, config.to_value());
    auto resolved = resolve(run_of(config, "Work"));
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(*resolved, config.for_mailbox("Work"));
  }
}

TEST_F(OriginalMailbox, AnswersItsOwnTextsForAGoneSourceABadConfigAndAChangedScope) {
  const MailConfig config = configured("INBOX");
  EXPECT_EQ(folder_of(resolve(run_of(config, "INBOX"))), kRunSourceDeleted) << "no such source";

  // The row exists but cannot be parsed, and the answer is the same as for no row at all.
  sql("INSERT INTO sources(id,data) VALUES('mail-1','not json')");
  EXPECT_EQ(folder_of(resolve(run_of(config, "INBOX"))), kRunSourceDeleted) << "an unreadable row";

  sql("DELETE FROM sources");
  // Valid JSON this time, so the source is found, but the port is a string and other fields are
  // absent. That must give the config's own failure and not the one for a deleted source.
  put_source("mail", json::parse(R"({"host":"imap.example.test","port":"993"})").value());
  EXPECT_EQ(folder_of(resolve(run_of(config, "INBOX"))), kInvalidMailConfig);

  sql("DELETE FROM sources");
  put_source("mail", config.to_value());
  EXPECT_EQ(folder_of(resolve(run_of(config, "Work"))), kScopeChanged) << "a folder not configured";
}

}  // namespace
}  // namespace tovu::testing
