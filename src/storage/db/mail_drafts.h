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
// transaction. The storage calls finish_mail_setup and
// draft_uses_credential are members of Database (database.h).
#ifndef TOVU_STORAGE_DB_MAIL_DRAFTS_H_
#define TOVU_STORAGE_DB_MAIL_DRAFTS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Source;
}  // namespace tovu::domain::model::jobs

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

// The clean-up of owned mail credentials: answers how many it collected.
// Refused with kCleanupNeedsHealthyConfiguration while the
// configuration-index latch is set.
Result<std::uint64_t> collect(Connection& connection, config_file::ConfigFiles& files);

}  // namespace tovu::storage::db::mail_drafts

#endif  // TOVU_STORAGE_DB_MAIL_DRAFTS_H_
