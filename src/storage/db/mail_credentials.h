// Mail credential bindings: a mail source keeps no password, only the name
// of the variable that holds it (`config.secret_env`). So that a change of
// that secret shows on the source, the database keeps per mail source a
// binding fingerprint (configuration_fingerprints, kind "mail_binding");
// when a refresh finds another fingerprint, the source's configuration
// revision advances and its row is rewritten with the new revision.
//
// The fingerprint is domain::operation::fingerprint("mail.credential.v1",
// [revision key, source id, secret_env or "", origin or null, value or
// null]). The first fingerprint of a source never advances it. The
// functions run inside the caller's transaction; no message carries the
// secret.
#ifndef TOVU_STORAGE_DB_MAIL_CREDENTIALS_H_
#define TOVU_STORAGE_DB_MAIL_CREDENTIALS_H_

#include <optional>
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

namespace tovu::storage::db::mail_credentials {

inline constexpr std::string_view kFingerprintKind = "mail.credential.v1";

// A change of one variable that is staged but not published yet: the
// fingerprint of a source of that variable takes this value (none: a
// removal) with the origin "env_file".
struct OverridePair {
  std::string name;
  std::optional<std::string> value;
};

std::string binding_fingerprint(const config_file::ConfigFiles& files, const domain::model::jobs::Source& source,
                                const std::optional<OverridePair>& override_pair);

// Stores the fingerprint of a mail source that was just written; other
// kinds: nothing.
Result<void> record(Connection& connection, const config_file::ConfigFiles& files,
                    const domain::model::jobs::Source& source);

// Compares the fingerprint of every mail source (or of the one given) with
// the stored one: none stored, store it; another stored, advance the
// source's revision, rewrite its row and store the new one. Whether any
// source advanced.
Result<bool> refresh(Connection& connection, const config_file::ConfigFiles& files,
                     const std::optional<std::string>& source_id, const std::optional<OverridePair>& override_pair);

}  // namespace tovu::storage::db::mail_credentials

#endif  // TOVU_STORAGE_DB_MAIL_CREDENTIALS_H_
