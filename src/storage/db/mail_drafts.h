// Mail setup attempts, drafts and the mail credentials the service owns:
// one row per attempt to set up a mail source (mail_setup_attempts, in
// creation order), the draft of a source while its attempt is tested or
// after it ended (the `meta` row draft_key(source id): {source, setup_id,
// state}), and one row per managed credential variable
// (mail_owned_credentials).
//
// `finish` ends an attempt that is still staging or testing and mirrors the
// end in the source's draft when the draft is this attempt's;
// `remember_active` records the managed credential of a mail source that is
// about to be replaced or removed, so that the clean-up (`collect`) can
// delete it once nothing uses it. These run inside the caller's
// transaction. `collect` is the clean-up: one page of owned rows a run,
// after the cursor `mail_cleanup_cursor`, each left owned while leased or
// named by a source, a draft or an open attempt, else made "external"
// (a value the setup did not write) or "collected" (its unchanged value
// removed from .env). The storage calls (finish_mail_setup,
// discard_mail_draft, collect_mail_credentials, the flow's saves of
// mail_setup.cpp, ...) are members of Database (database.h).
#ifndef TOVU_STORAGE_DB_MAIL_DRAFTS_H_
#define TOVU_STORAGE_DB_MAIL_DRAFTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::config_file {
class ConfigFiles;
}  // namespace tovu::storage::config_file

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_drafts {

inline constexpr std::string_view kDraftPrefix = "mail_draft:";
inline constexpr std::string_view kCleanupNeedsHealthyConfiguration =
    "Credential cleanup requires healthy configuration";
inline constexpr std::string_view kInvalidSetupIdentity = "Invalid mail setup identity";
inline constexpr std::string_view kCredentialReferenceMissing = "Mail credential reference missing";
inline constexpr std::string_view kCredentialIdentityMissing = "Managed credential identity missing";
inline constexpr std::string_view kInvalidOwnership = "Invalid setup credential ownership";
inline constexpr std::string_view kCredentialExists =
    "Setup credential already exists; not overwritten";
inline constexpr std::string_view kSuperseded = "此草稿已被较新的保存取代；原连接保持不变";
inline constexpr std::string_view kSourceChanged =
    "邮箱已被其他操作修改或删除；草稿保留，请重新打开后再保存";
inline constexpr std::string_view kLegacyDraftUnreadable = "Legacy mail draft requires repair";

// A managed authorization code the save brings: its secret name
// ("mail:" + credential id) and the code.
struct NewCredential {
  std::string name;
  std::string code;
};

// One save of a mail source as Database::stage_mail_setup takes it.
struct Staging {
  std::string setup_id;
  std::string source_id;
  std::string variable;  // the candidate's secret_env
  std::optional<std::string> operation_id;
  std::optional<std::uint64_t> expected_revision;
  json::Value config;  // the candidate's config
  std::optional<NewCredential> new_credential;
};

// A tested save as Database::publish_mail_setup takes it: the candidate,
// the live source the save started from (none: a new source) and the test
// fingerprint, stored as given under "mail_test:" + the source id.
struct Activation {
  std::string setup_id;
  domain::model::jobs::Source candidate;
  std::optional<domain::model::jobs::Source> base;
  std::optional<std::uint64_t> expected_revision;
  std::optional<std::string> operation_id;
  std::string test_fingerprint;
};

// Schema step: creates both tables and the source index when missing and
// adds `published` and `discarded` to an older attempts table.
Result<void> migrate(Connection& connection);

// The `meta` key of a source's draft: "mail_draft:" + the source id.
std::string draft_key(std::string_view source_id);

// Sets the attempt's state to `state` while it is staging or testing, and
// then the draft's state too when the draft carries this attempt's id.
// Answers whether it does (also when the attempt had ended already); an
// attempt that does not exist answers false and changes nothing.
Result<bool> finish(Connection& connection, std::string_view attempt_id, std::string_view state);

// Whether the credential id is one a setup makes for the source: the
// source id, "-" and a UUID in any usual form.
bool is_setup_credential_id(std::string_view source_id, std::string_view credential_id);

// The fingerprint of an owned credential's value: the operation fingerprint
// "owned.mail.credential.v1" of [revision key of the set, variable, value],
// so that the value itself is never stored.
std::string fingerprint(const config_file::ConfigFiles& files, std::string_view variable,
                        std::string_view value);

// Records the managed credential of a stored mail source as owned, with the
// fingerprint of its value, when the source's credential qualifies: not a
// reference, a credential id that is the source id or the source id, "-"
// and a UUID, `secret_env` naming that credential's variable, the value held
// by the managed .env file. Any other source records nothing. A name already
// owned for another variable or source stays as it is; the same one gets
// the new fingerprint and is owned again.
Result<void> remember_active(Connection& connection, const config_file::ConfigFiles& files,
                             const domain::model::jobs::Source& source);

// The clean-up of owned mail credentials: answers how many values it
// removed from .env. Refused with kCleanupNeedsHealthyConfiguration while
// the configuration-index latch is set, and with "Credential usage state
// unavailable" while the lease table's lock is broken; the lease table is
// held for the whole run. A removal whose commit fails is taken back; when
// that fails too the configuration-index latch is set.
Result<std::uint64_t> collect(Connection& connection, config_file::ConfigFiles& files);

}  // namespace tovu::storage::db::mail_drafts

#endif  // TOVU_STORAGE_DB_MAIL_DRAFTS_H_
