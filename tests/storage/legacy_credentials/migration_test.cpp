/*
 * Checks how old Keychain items and the old hook token move into the .env file and the profile
 * file, and what the state record says afterwards. A LegacyMigration test seeds a test Keychain
 * registry, calls migrate_once or retry_with_reference in a child process, then compares the
 * returned message, the record, the files and the number of Keychain reads. Mismatches travel back
 * as one text, and an empty text is a pass. Files needed at start are written before the child
 * opens the store, Keychain items inside the body, because run() clears the registry first. The
 * last test calls read_legacy directly in the gtest process.
 */
#include "storage/legacy_credentials/migration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TovuNative/keychain_registry.h"
#include "base/json/write.h"
#include "storage/child_process.h"
#include "storage/db_fixture.h"
#include "storage/env_file/store.h"
#include "storage/face/profile.h"
#include "storage/legacy_credentials/legacy_items.h"
#include "storage/legacy_credentials/pending.h"
#include "storage/legacy_credentials/state.h"
#include "storage/legacy_credentials/status.h"
#include "storage/paths.h"
#include "storage/secrets/secrets.h"

namespace tovu::storage::legacy_credentials {
namespace {

namespace fs = std::filesystem;
namespace keychain = native::keychain;
using domain::model::jobs::Source;
using testing::in_child;
using testing::outcome;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Collects the mismatches of checks made in a child process.
class Checks {
 public:
  // Notes the name of a failed check and goes on, so one report can list several. The text is what
  // reaches the parent; a gtest failure recorded in the child would stay there. The values
  // themselves are not reported, so `what` has to identify the check.
  template <class A, class B>
  void eq(const A& actual, const B& expected, std::string_view what) {
    if (!(actual == expected)) report_ += std::string(what) + "; ";
  }
  const std::string& report() const { return report_; }

 private:
  std::string report_;
};

// The config starts as an empty object so that a caller can add members to it.
Source source_of(std::string kind, std::string id) {
  Source source;
  source.id = std::move(id);
  source.kind = std::move(kind);
  source.config = json::Value::object();
  return source;
}

// Without `secret_env` the password belongs in a variable made from the id, as
// TOVU_MAIL_A_PASSWORD for "a"; with it, in the variable named there.
Source mail_source(std::string id, std::optional<std::string> secret_env = std::nullopt) {
  Source source = source_of("mail", std::move(id));
  if (secret_env) source.config["secret_env"] = *secret_env;
  return source;
}

// The sample already has norm 1, so normalising leaves it as it is and repeated calls give the
// same bytes to compare with.
std::string valid_profile() {
  storage::face::Embedding sample{};
  sample[0] = 1.0f;
  return *storage::face::encode_profile({sample});
}

void put_secret(std::string_view account, keychain::TestItem item) {
  keychain::put_test_item(keychain::kSecretService, account, std::move(item));
}

void put_identity(keychain::TestItem item) {
  keychain::put_test_item(keychain::kIdentityService, keychain::kIdentityAccount, std::move(item));
}

// Counts the Keychain reads logged so far in this process. The tests use it to tell an item that
// was skipped from one that was read again with the same result.
std::size_t reads() { return keychain::test_reads().size(); }

// The error get_secret gives for an item that still waits for its migration, as opposed to an
// empty result for one that has no value.
const std::string kWaiting = "旧凭据尚未迁移；请显式迁移一次或在界面填写新值";

// Each test runs its checks in a child process of its own: the service
// data directory and the process-wide environment store are set once per
// process, and the Keychain registry starts empty there.
class LegacyMigration : public ::testing::Test {
 protected:
  // Runs `body` in a child and returns its mismatches. A setup step that fails returns its own
  // text, which fails the caller's comparison with "" just as a mismatch does. `process` stands
  // for the launch environment; `install` false leaves the global store unset, for the test that
  // needs that state.
  std::string run(env_file::Variables process, const std::function<void(Checks&)>& body, bool install = true) {
    return in_child([&]() -> std::string {
      if (!paths::set_service_data_dir(dir_.path())) return "data directory not set";
      if (install) {
        auto store = env_file::EnvStore::open(dir_.path(), std::move(process), {});
        if (!store) return "store: " + store.error().message;
        if (!env_file::set_global(*store)) return "store not installed";
      }
      keychain::clear_test_items();
      Checks checks;
      body(checks);
      return checks.report();
    });
  }

  // Decodes the record from disk on each call, so a check sees what was written and not a state
  // kept in memory. An undecodable record becomes a default State, and the comparison that follows
  // then reports the mismatch.
  State record() const {
    auto state = State::decode(read_file(dir_ / kStateFileName));
    return state ? *state : State{};
  }
  std::map<std::string, std::string> items() const { return record().items; }
  std::string env_file() const { return read_file(dir_ / ".env"); }

  TempDir dir_;
};

TEST_F(LegacyMigration, WithNothingToMoveASecondAutomaticRunChangesNothing) {
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  c.eq(outcome(migrate_once({}, false)), "ok", "first run");
                  // These three items exist without any source; mail items are added per mail
                  // source.
                  c.eq(items(),
                       std::map<std::string, std::string>{
                           {"identity:owner", "missing"}, {"minimax", "missing"}, {"summary", "missing"}},
                       "items");
                  c.eq(record().attempted, true, "attempted");
                  // The whole file is compared, so even a rewrite that changed the text but kept
                  // the statuses would show.
                  const std::string before = read_file(dir_ / kStateFileName);
                  c.eq(outcome(migrate_once({}, false)), "ok", "second run");
                  c.eq(read_file(dir_ / kStateFileName), before, "record unchanged");
                }),
            "");
}

TEST_F(LegacyMigration, TheAutomaticRunMovesEveryItemOnce) {
  // One mail source with a variable of its own, one without, and a webhook, which must yield no
  // item.
  const std::vector<Source> sources = {mail_source("a", "TOVU_MAIL_WORK_PASSWORD"), mail_source("b"),
                                       source_of("webhook", "hook")};
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  put_secret("minimax", {.data = "mm-key"});
                  // The spaces around the key are deliberate: the value has to arrive exactly as
                  // the Keychain held it.
                  put_secret("summary", {.data = " sum key "});
                  put_secret("mail:a", {.data = "pw-a"});
                  put_identity({.data = valid_profile()});
                  c.eq(outcome(migrate_once(sources, false)), "ok", "first run");
                  const State state = record();
                  // The hook counts as attempted although there is no hook file here; an absent
                  // file is not an error.
                  c.eq(state.attempted && state.hook_attempted && !state.hook_error, true, "flags");
                  c.eq(state.items,
                       std::map<std::string, std::string>{{"identity:owner", "migrated"},
                                                          {"mail:a", "migrated"},
                                                          {"mail:b", "missing"},
                                                          {"minimax", "migrated"},
                                                          {"summary", "migrated"}},
                       "items");
                  // Only mail:a is listed, because a target is recorded for the source that names
                  // a variable; mail:b falls back on the variable made from its id.
                  c.eq(state.targets, std::map<std::string, std::string>{{"mail:a", "TOVU_MAIL_WORK_PASSWORD"}},
                       "targets");
                  // get_secret yields a Result around an optional. value_or(std::nullopt) folds an
                  // error into "no value", so either one fails the comparison without
                  // dereferencing an error.
                  c.eq(secrets::get_secret("summary").value_or(std::nullopt),
                       std::optional<std::string>(" sum key "), "summary key, untrimmed");
                  c.eq(secrets::get_secret("minimax").value_or(std::nullopt), std::optional<std::string>("mm-key"),
                       "minimax key");
                  c.eq((*env_file::global())->file_value("TOVU_MAIL_WORK_PASSWORD"),
                       std::optional<std::string>("pw-a"), "mail password in its target");
                  c.eq(read_file(dir_ / "identity" / "owner.bin"), valid_profile(), "profile file");
                  bool prompted = false;
                  for (const auto& read : keychain::test_reads()) prompted |= read.allow_interaction;
                  c.eq(prompted, false, "no Keychain prompt");
                  // identity:owner, mail:a, mail:b, minimax and summary: an item that turns out to
                  // be missing costs a read too.
                  c.eq(reads(), std::size_t{5}, "one read per item");

                  // mail:b was recorded as missing by the first run. The value put here would be
                  // found if the second run looked again, so the unchanged count and status show
                  // that it doesn't.
                  put_secret("mail:b", {.data = "late"});
                  c.eq(outcome(migrate_once(sources, false)), "ok", "second run");
                  c.eq(reads(), std::size_t{5}, "second run reads nothing");
                  // mail:a's target has a value now, so the plan calls it present.
                  c.eq(items(),
                       std::map<std::string, std::string>{{"identity:owner", "migrated"},
                                                          {"mail:a", "file_present"},
                                                          {"mail:b", "missing"},
                                                          {"minimax", "migrated"},
                                                          {"summary", "migrated"}},
                       "items after the second run");
                  // Neither "missing" nor "file_present" counts as pending, just as "migrated"
                  // does not.
                  c.eq(json::write_compact(status(sources)), std::string(R"({"attempted":true,"pending":0})"),
                       "status");
                }),
            "");
}

TEST_F(LegacyMigration, AValueTheUserSetMeanwhileIsNeverOverwritten) {
  // Written before run(), because the store is opened inside the child and has to find these
  // values there.
  write_file(dir_ / ".env", "TOVU_SUMMARY_API_KEY=mine\nTOVU_MAIL_A_PASSWORD=set\n");
  // This text is no valid profile. The existing file is enough to keep the old one out; its
  // content is not judged.
  write_file(dir_ / "identity" / "owner.bin", "enrolled");
  const std::string env_before = env_file();
  const std::vector<Source> sources = {mail_source("a", "TOVU_MAIL_A_PASSWORD")};
  // The value for minimax comes from the launch environment alone. It protects the item as a value
  // in .env does, and is recorded under the same name, "file_present".
  EXPECT_EQ(run({{"TOVU_MINIMAX_API_KEY", "launch"}},
                [&](Checks& c) {
                  put_secret("minimax", {.data = "old"});
                  put_secret("summary", {.data = "old"});
                  put_secret("mail:a", {.data = "old"});
                  put_identity({.data = valid_profile()});
                  c.eq(outcome(migrate_once(sources, false)), "ok", "run");
                  c.eq(items(),
                       std::map<std::string, std::string>{{"identity:owner", "file_present"},
                                                          {"mail:a", "file_present"},
                                                          {"minimax", "file_present"},
                                                          {"summary", "file_present"}},
                       "items");
                  // The check for an existing value comes before the Keychain, so a Keychain item
                  // that is no longer needed cannot cause a prompt or a failure.
                  c.eq(reads(), std::size_t{0}, "nothing read from the Keychain");
                  c.eq(env_file(), env_before, ".env unchanged");
                  c.eq(read_file(dir_ / "identity" / "owner.bin"), std::string("enrolled"), "profile unchanged");
                  // An explicit retry gets no right to overwrite: it succeeds and leaves the
                  // user's value in place.
                  c.eq(outcome(retry_with_reference("summary", std::nullopt, sources)), "ok", "retry");
                  c.eq(env_file(), env_before, ".env still unchanged");
                }),
            "");
}

TEST_F(LegacyMigration, TheAutomaticRunTriesEveryItemAndAnExplicitRetryFinishesThem) {
  const std::vector<Source> sources = {mail_source("a")};
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  // Two kinds of failure: needs_interaction fails a read that may not prompt, with
                  // -25308, and can succeed later; a fixed status such as -25293 fails with or
                  // without a prompt.
                  put_identity({.data = valid_profile(), .needs_interaction = true});
                  put_secret("mail:a", {.status = -25293});
                  put_secret("minimax", {.data = "mm"});
                  put_secret("summary", {.data = "sum", .needs_interaction = true});
                  ::testing::internal::CaptureStderr();
                  // Three items fail, but the answer is the error of the first one, and
                  // identity:owner comes before the others. minimax is still moved, which shows
                  // that the automatic run goes on after a failure.
                  c.eq(outcome(migrate_once(sources, false)), std::string("旧身份档案尚未获系统授权（状态码 -25308）"),
                       "first failure");
                  const std::string log = ::testing::internal::GetCapturedStderr();
                  const std::string paused = "LEGACY_MIGRATION_PAUSED; remaining items require explicit retry\n";
                  c.eq(log, paused + paused + paused, "one pause per failed item");
                  c.eq(items(),
                       std::map<std::string, std::string>{{"identity:owner", "failed"},
                                                          {"mail:a", "failed"},
                                                          {"minimax", "migrated"},
                                                          {"summary", "failed"}},
                       "items");
                  c.eq(outcome(secrets::get_secret("summary")), kWaiting, "a failed item still waits");
                  c.eq(secrets::get_secret_origin("mail:a"), secrets::kLegacyPending, "mail origin");
                  // The three failed items are the pending ones: 4 items less the migrated
                  // minimax.
                  c.eq(json::write_compact(status(sources)), std::string(R"({"attempted":true,"pending":3})"),
                       "status");

                  // "ok" here means that there was nothing left for the automatic run to do, not
                  // that the failed items were moved. Reading them again would make each start
                  // fail anew.
                  c.eq(outcome(migrate_once(sources, false)), "ok", "the automatic run moves items only once");
                  c.eq(reads(), std::size_t{4}, "nothing read again");

                  // A retry names one item, so the other two failed items stay as they are until
                  // their own retry below.
                  c.eq(outcome(retry_with_reference("summary", std::nullopt, sources)), "ok", "retry summary");
                  c.eq(keychain::test_reads().back().allow_interaction, true, "the retry may prompt");
                  c.eq(secrets::get_secret("summary").value_or(std::nullopt), std::optional<std::string>("sum"),
                       "summary moved");
                  // The profile depends on no source, so an empty source list is enough.
                  c.eq(outcome(retry_with_reference("identity:owner", std::nullopt, {})), "ok", "retry profile");
                  c.eq(read_file(dir_ / "identity" / "owner.bin"), valid_profile(), "profile moved");
                  c.eq(outcome(retry_with_reference("mail:a", std::nullopt, sources)),
                       std::string("钥匙串暂不可读，请点击恢复访问（状态码 -25293）"), "still refused");
                  c.eq(items().at("mail:a"), std::string("failed"), "mail item failed again");
                  // Summary and the profile have left the pending count; mail:a failed again and
                  // remains.
                  c.eq(json::write_compact(status(sources)), std::string(R"({"attempted":true,"pending":1})"),
                       "status after the retries");
                }),
            "");
}

// With `true` as its second argument migrate_once may prompt, and it ends at the first error,
// where the automatic run would carry on with the next item.
TEST_F(LegacyMigration, AnInteractiveRunStopsAtTheFirstFailure) {
  const std::vector<Source> sources = {mail_source("a"), mail_source("b")};
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  // mail:a fails while mail:b and summary have values that could be moved, so a
                  // run that went on would show up in their statuses.
                  put_secret("mail:a", {.status = -25293});
                  put_secret("mail:b", {.data = "pw-b"});
                  put_secret("summary", {.data = "sum"});
                  c.eq(outcome(migrate_once(sources, true)), std::string("钥匙串暂不可读，请点击恢复访问（状态码 -25293）"),
                       "failure");
                  // "pending" marks the items the run did not get to. The record is saved in spite
                  // of the failure, with the outcome of identity:owner and mail:a in it.
                  c.eq(items(),
                       std::map<std::string, std::string>{{"identity:owner", "missing"},
                                                          {"mail:a", "failed"},
                                                          {"mail:b", "pending"},
                                                          {"minimax", "pending"},
                                                          {"summary", "pending"}},
                       "items after the failure keep their status");
                  // The size is tested before the elements are used, so a wrong number of reads
                  // gives a mismatch and not an access past the end.
                  const auto seen = keychain::test_reads();
                  c.eq(seen.size(), std::size_t{2}, "two reads");
                  c.eq(seen.size() == 2 && seen[0].service == keychain::kIdentityService &&
                           seen[1].account == "mail:a" && seen[1].allow_interaction,
                       true, "identity:owner, then mail:a, with prompts allowed");

                  // Replaces the refusing item with a readable one. The second explicit run then
                  // takes up the failed item together with those still pending.
                  put_secret("mail:a", {.data = "pw-a"});
                  c.eq(outcome(migrate_once(sources, true)), "ok", "explicit run again");
                  c.eq(items(),
                       std::map<std::string, std::string>{{"identity:owner", "missing"},
                                                          {"mail:a", "migrated"},
                                                          {"mail:b", "migrated"},
                                                          {"minimax", "missing"},
                                                          {"summary", "migrated"}},
                       "items");
                  // Values are appended in the order the items were handled, in double quotes.
                  // minimax was missing and leaves no line.
                  c.eq(env_file(),
                       std::string("TOVU_MAIL_A_PASSWORD=\"pw-a\"\nTOVU_MAIL_B_PASSWORD=\"pw-b\"\nTOVU_SUMMARY_API_KEY=\"sum\"\n"),
                       ".env");
                }),
            "");
}

TEST_F(LegacyMigration, MailItemsFollowTheirSources) {
  // Gives TOVU_NEW a value before the store opens, so that the last step below finds its target
  // already filled.
  write_file(dir_ / ".env", "TOVU_NEW=there\n");
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  c.eq(outcome(migrate_once({mail_source("a")}, false)), "ok", "first run");
                  c.eq(items().at("mail:a"), std::string("missing"), "nothing to move");
                  // The item is kept and marked when its source goes away. The mark also makes it
                  // wait again once the source is back, where a plain "missing" would not be read
                  // a second time.
                  c.eq(outcome(migrate_once({}, false)), "ok", "source deleted");
                  c.eq(items().at("mail:a"), std::string("source_removed"), "removed");
                  c.eq(outcome(migrate_once({mail_source("a")}, false)), "ok", "source back");
                  c.eq(items().at("mail:a"), std::string("missing"), "read again, nothing to move");
                  c.eq(pending("mail:a"), false, "not pending");
                  // A new target opens the item again: "missing" was found for the old
                  // destination, so the Keychain is read once more.
                  c.eq(outcome(migrate_once({mail_source("a", "TOVU_OLD")}, false)), "ok", "a target");
                  c.eq(record().targets.at("mail:a"), std::string("TOVU_OLD"), "target recorded");
                  c.eq(items().at("mail:a"), std::string("missing"), "read for the new target");
                  c.eq(outcome(migrate_once({mail_source("a", "TOVU_NEW")}, false)), "ok", "a target with a value");
                  c.eq(items().at("mail:a"), std::string("file_present"), "its value stands");
                  // The first run reads four items (identity:owner, mail:a, minimax, summary), the
                  // returned source makes it 5 and the TOVU_OLD target 6. Deleting the source and
                  // switching to TOVU_NEW, which has a value, add none.
                  c.eq(reads(), std::size_t{6}, "each time the item waited, one read");
                }),
            "");
}

// A mail source added after the first automatic run (as the mailbox of the
// launch environment, written later in the first start) is read by the next
// automatic run, once and without a prompt: it waits for the explicit retry
// only when the Keychain has something it could not move.
TEST_F(LegacyMigration, MailSourcesAddedLaterAreReadOnceByTheNextAutomaticRun) {
  // One source for each outcome: a password that can be moved, nothing in the Keychain, and a read
  // that is refused.
  const std::vector<Source> later = {mail_source("found"), mail_source("mail-env", "TOVU_IMAP_PASSWORD"),
                                     mail_source("refused")};
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  // Sets `attempted` before the mail sources exist. The next run must still notice
                  // their items, so that flag alone cannot decide whether there is work.
                  c.eq(outcome(migrate_once({}, false)), "ok", "first run, no mail source yet");
                  put_secret("mail:found", {.data = "pw-found"});
                  put_secret("mail:refused", {.status = -25293});
                  ::testing::internal::CaptureStderr();
                  c.eq(outcome(migrate_once(later, false)), std::string("钥匙串暂不可读，请点击恢复访问（状态码 -25293）"),
                       "second run");
                  (void)::testing::internal::GetCapturedStderr();
                  c.eq(items(),
                       std::map<std::string, std::string>{{"identity:owner", "missing"},
                                                          {"mail:found", "migrated"},
                                                          {"mail:mail-env", "missing"},
                                                          {"mail:refused", "failed"},
                                                          {"minimax", "missing"},
                                                          {"summary", "missing"}},
                       "items");
                  bool prompted = false;
                  for (const auto& read : keychain::test_reads()) prompted |= read.allow_interaction;
                  c.eq(prompted, false, "no Keychain prompt");
                  c.eq((*env_file::global())->file_value("TOVU_MAIL_FOUND_PASSWORD"), std::optional<std::string>("pw-found"),
                       "the password found is moved");
                  // The origin tells the two apart: a missing item is simply unset and can be
                  // filled in, while a failed one still has an old value that may be recovered.
                  c.eq(secrets::get_secret_origin("mail:mail-env"), secrets::kMissing, "nothing waits for the mailbox");
                  c.eq(secrets::get_secret_origin("mail:refused"), secrets::kLegacyPending, "the refused one waits");
                  // Taken after the second run, so the comparison below covers the third run
                  // alone, whatever the earlier ones read.
                  const std::size_t read = reads();
                  c.eq(outcome(migrate_once(later, false)), "ok", "third run");
                  c.eq(reads(), read, "nothing read again");
                  c.eq(items().at("mail:refused"), std::string("failed"), "left for the explicit retry");
                }),
            "");
}

TEST_F(LegacyMigration, FaceProfilesAreCheckedBeforeTheyAreStored) {
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  // The magic is right, but the byte after it is '-', which is neither version 1
                  // nor version 2. The data is decoded before it is written, so no file appears.
                  put_identity({.data = "TOVUFACE-not-a-profile"});
                  c.eq(outcome(migrate_once({}, false)), std::string("身份档案格式不兼容，请移除后重新录入"), "refused");
                  c.eq(items().at("identity:owner"), std::string("failed"), "item failed");
                  c.eq(fs::exists(dir_ / "identity" / "owner.bin"), false, "no profile file");
                  // One byte above the limit of 8192. The size is refused with its own message,
                  // before the format is looked at.
                  put_identity({.data = std::string(8193, 'x')});
                  c.eq(outcome(retry_with_reference("identity:owner", std::nullopt, {})),
                       std::string("旧身份档案大小异常"), "too large");
                  // An item that exists without data is an error, unlike an absent item, which is
                  // recorded as missing.
                  put_identity({});
                  c.eq(outcome(retry_with_reference("identity:owner", std::nullopt, {})), std::string("旧身份档案为空"),
                       "no data");
                  // The profile goes to a file and not to a variable, so a target for it is
                  // refused like an unknown item.
                  c.eq(outcome(retry_with_reference("identity:owner", "TOVU_FACE", {})), std::string(kUnknownItem),
                       "no target for the profile");
                }),
            "");
}

TEST_F(LegacyMigration, RetryTargetsAreTheItemsOwnVariablesOrTheSourcesSecretVariable) {
  // The webhook's id "w" is the one in mail:w below. Its source is not a mail source, so that item
  // has no configured variable to fall back on.
  const std::vector<Source> sources = {mail_source("a", "TOVU_MAIL_WORK_PASSWORD"),
                                       source_of("webhook", "w")};
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  put_secret("mail:a", {.data = "pw"});
                  put_secret("mail:w", {.data = "pw"});
                  put_secret("summary", {.data = "sum"});
                  struct Case {
                    std::string item;
                    std::string target;
                  };
                  // Each target here is a variable that the item has no claim to, among them the
                  // variable of another item and the secret of another source. Accepting one would
                  // put a password where a different setting is read.
                  const Case refused[] = {
                      {"mail:a", "TOVU_SOURCE_X_TOKEN"},
                      {"mail:a", "TOVU_API_HOST"},
                      {"summary", "TOVU_MAIL_WORK_PASSWORD"},
                      {"minimax", "TOVU_SUMMARY_API_KEY"},
                      {"mail:b", "TOVU_MAIL_WORK_PASSWORD"},  // not a's item
                  };
                  for (const Case& k : refused) {
                    c.eq(outcome(retry_with_reference(k.item, k.target, sources)), std::string(kUnknownItem),
                         k.item + " -> " + k.target);
                  }
                  // The target is checked before the Keychain is read and the record saved, so a
                  // refusal leaves no trace, not even a first record.
                  c.eq(fs::exists(dir_ / kStateFileName), false, "a refused target changes nothing");
                  c.eq(reads(), std::size_t{0}, "and reads nothing");

                  c.eq(outcome(retry_with_reference("mail:a", "TOVU_MAIL_WORK_PASSWORD", sources)), "ok", "a's secret");
                  c.eq(record().targets.at("mail:a"), std::string("TOVU_MAIL_WORK_PASSWORD"), "target recorded");
                  c.eq(items().at("mail:a"), std::string("migrated"), "migrated");
                  // A retry of a single item also sets `attempted`, though no full run has taken
                  // place.
                  c.eq(record().attempted, true, "attempted");
                  // Naming the item's own variable is allowed and has the same effect as giving no
                  // target.
                  c.eq(outcome(retry_with_reference("summary", "TOVU_SUMMARY_API_KEY", sources)), "ok", "own variable");
                  // Accepted because the variable is made from the item's id, w giving
                  // TOVU_MAIL_W_PASSWORD, without asking for a mail source of that id.
                  c.eq(outcome(retry_with_reference("mail:w", "TOVU_MAIL_W_PASSWORD", sources)), "ok",
                       "own variable of any mail item");
                  c.eq(env_file(),
                       std::string("TOVU_MAIL_WORK_PASSWORD=\"pw\"\nTOVU_SUMMARY_API_KEY=\"sum\"\nTOVU_MAIL_W_PASSWORD=\"pw\"\n"),
                       ".env");
                  c.eq(outcome(retry_with_reference("unknown", std::nullopt, sources)), std::string(kUnknownItem),
                       "an item without a destination");
                }),
            "");
}

// Runs each row in its own directory and child, since the data directory and the global store can
// be set once per process. The token is taken from codex-hook.json and ends up in
// TOVU_CODEX_HOOK_TOKEN.
TEST_F(LegacyMigration, HookTokenTable) {
  const std::string token32(32, 't');
  struct Case {
    const char* what;
    std::optional<std::string> file;
    env_file::Variables process;
    std::string answer;
    std::optional<std::string> variable;  // TOVU_CODEX_HOOK_TOKEN afterwards
    bool hook_error;
  };
  // 32 and 256 bytes are the inclusive limits. The control character row has 31 letters plus
  // U+0085, two bytes in UTF-8, so its 33 bytes pass the length check and the character itself is
  // refused. A token that is not a text counts as no token. With a variable already set, the short
  // token in the file raises no error.
  const Case cases[] = {
      {"32 bytes", "{\"token\":\"" + token32 + "\"}", {}, "ok", token32, false},
      {"256 bytes", "{\"token\":\"" + std::string(256, 'u') + "\"}", {}, "ok", std::string(256, 'u'), false},
      {"31 bytes", "{\"token\":\"" + std::string(31, 't') + "\"}", {}, "旧 Hook 令牌格式无效；未修改", {}, true},
      {"257 bytes", "{\"token\":\"" + std::string(257, 't') + "\"}", {}, "旧 Hook 令牌格式无效；未修改", {}, true},
      {"a control character", "{\"token\":\"" + std::string(31, 't') + "\\u0085\"}", {}, "旧 Hook 令牌格式无效；未修改",
       {}, true},
      {"not JSON", "{\"token\":", {}, "旧 Hook 配置无效；内容已隐藏", {}, true},
      {"token not a text", "{\"token\":32}", {}, "ok", {}, false},
      {"no file", std::nullopt, {}, "ok", {}, false},
      {"already configured", "{\"token\":\"short\"}", {{"TOVU_CODEX_HOOK_TOKEN", "launch"}}, "ok", "launch", false},
  };
  for (const Case& k : cases) {
    TempDir dir;
    // The row without a file leaves the directory empty, which has to differ from a file that
    // cannot be parsed.
    if (k.file) write_file(dir / "codex-hook.json", *k.file);
    const std::string report = in_child([&]() -> std::string {
      if (!paths::set_service_data_dir(dir.path())) return "data directory not set";
      auto store = env_file::EnvStore::open(dir.path(), k.process, {});
      if (!store || !env_file::set_global(*store)) return "store not installed";
      Checks c;
      c.eq(outcome(migrate_once({}, false)), k.answer, "answer");
      c.eq((*store)->get("TOVU_CODEX_HOOK_TOKEN"), k.variable, "variable");
      auto state = State::decode(read_file(dir / kStateFileName));
      // The attempt is recorded in every row, also when there was no file; hook_error alone tells
      // whether something is left to check.
      c.eq(state && state->hook_attempted && state->hook_error == k.hook_error, true, "flags");
      // The old file stays byte for byte as it was, after a successful move as well as after a
      // refusal.
      if (k.file) c.eq(read_file(dir / "codex-hook.json"), *k.file, "hook file unchanged");
      if (k.hook_error) {
        // The items are all missing here, so the pending 1 is the hook itself. The error text is a
        // general one and repeats nothing from the file.
        c.eq(json::write_compact(status({})),
             std::string(R"({"attempted":true,"error":"旧 Hook 配置需要检查，当前有效凭据仍保留","pending":1})"),
             "status");
        // The automatic run skips a hook that was attempted and answers "ok", although hook_error
        // is still set. The explicit run handles the hook before the items and returns its error.
        c.eq(outcome(migrate_once({}, false)), "ok", "the automatic run tries the hook once");
        c.eq(outcome(migrate_once({}, true)), k.answer, "an explicit run tries it again, first");
        c.eq(State::decode(read_file(dir / kStateFileName))->items.at("summary"), std::string("missing"),
             "items are left for later");
      }
      return c.report();
    });
    EXPECT_EQ(report, "") << k.what;
  }
}

TEST_F(LegacyMigration, ARecordThatCannotBeReadIsNeverOverwritten) {
  // Present before the child starts, so the first call already meets the broken record.
  write_file(dir_ / kStateFileName, "{not json");
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  const std::string invalid = "旧凭据迁移记录无效；未覆盖";
                  c.eq(outcome(migrate_once({}, false)), invalid, "migration");
                  c.eq(outcome(retry_with_reference("summary", std::nullopt, {})), invalid, "retry");
                  // With an unreadable record nobody can tell whether the item was moved, so
                  // pending() answers yes. status() cannot count in that case and gives 0 together
                  // with an error.
                  c.eq(pending("summary"), true, "pending");
                  c.eq(json::write_compact(status({})),
                       std::string(R"({"attempted":true,"error":"迁移记录暂不可读","pending":0})"), "status");
                  c.eq(read_file(dir_ / kStateFileName), std::string("{not json"), "file untouched");
                  // A readable record replaces the broken one and `attempted` is false, so this
                  // run does its work and saves. The record is written from the decoded State,
                  // which does not carry unknown members over.
                  write_file(dir_ / kStateFileName, R"({"attempted":false,"extra":[1,2]})");
                  c.eq(outcome(migrate_once({}, false)), "ok", "an extra member reads fine");
                  c.eq(read_file(dir_ / kStateFileName).find("extra"), std::string::npos, "and is dropped");
                }),
            "");
}

// Two children, because the two conditions must not mix: the first has no global store, the second
// has one but a poisoned lock.
TEST_F(LegacyMigration, WithoutTheStoreOrWithABrokenLockNothingRuns) {
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  c.eq(outcome(migrate_once({}, true)), std::string("环境配置尚未初始化"), "migration");
                  c.eq(outcome(retry_with_reference("summary", std::nullopt, {})), std::string("环境配置尚未初始化"),
                       "retry");
                  // status() reports the missing store as an error text inside its normal answer,
                  // so its caller still gets a complete object.
                  c.eq(json::write_compact(status({})),
                       std::string(R"({"attempted":false,"error":"迁移状态暂不可读","pending":0})"), "status");
                },
                false),
            "");
  EXPECT_EQ(run({},
                [&](Checks& c) {
                  // Marks the lock as broken. From then on migrate_once and retry_with_reference
                  // both refuse to run, since the state it guards may be half changed. The mark
                  // ends with this child.
                  migration_lock().lock()->poison();
                  c.eq(outcome(migrate_once({}, true)), std::string(kMigrationBusy), "migration");
                  c.eq(outcome(retry_with_reference("summary", std::nullopt, {})), std::string(kMigrationBusy),
                       "retry");
                  c.eq(fs::exists(dir_ / kStateFileName), false, "nothing written");
                }),
            "");
}

// Tests read_legacy without a store or a data directory, so no child is needed. The registry is
// shared by the whole process, which is why it is cleared before, between the rows and at the end.
TEST(LegacyItems, ReadLegacyTable) {
  keychain::clear_test_items();
  struct Case {
    const char* what;
    std::optional<keychain::TestItem> identity;
    std::string answer;
  };
  // 8192 bytes is the largest size accepted. "p" repeated is no valid profile, so the first size
  // row also shows that read_legacy checks the size and leaves the format to a later step.
  const Case cases[] = {
      {"absent", std::nullopt, "none"},
      {"8192 bytes", keychain::TestItem{.data = std::string(8192, 'p')}, "8192 bytes"},
      {"8193 bytes", keychain::TestItem{.data = std::string(8193, 'p')}, "旧身份档案大小异常"},
      {"no data", keychain::TestItem{}, "旧身份档案为空"},
      {"refused", keychain::TestItem{.status = -25293}, "旧身份档案尚未获系统授权（状态码 -25293）"},
  };
  for (const Case& k : cases) {
    keychain::clear_test_items();
    // No put for the absent row: an empty TestItem would be an existing item without data and give
    // a different answer.
    if (k.identity) put_identity(*k.identity);
    auto legacy = read_legacy("identity:owner", true);
    // Three results in one text: an error, a value given by its size, or "none" for an item that
    // is not there, which is a success.
    const std::string answer =
        !legacy ? legacy.error().message : (*legacy ? std::to_string((*legacy)->size()) + " bytes" : "none");
    EXPECT_EQ(answer, k.answer) << k.what;
  }
  put_secret("summary", {.data = "key"});
  EXPECT_EQ(read_legacy("summary", false).value_or(std::nullopt), std::optional<std::string>("key"));
  // Leaves the registry empty for tests that run later in the same process.
  keychain::clear_test_items();
}

}  // namespace
}  // namespace tovu::storage::legacy_credentials
