// Mail credential bindings: per mail source, the fingerprint of the name,
// origin and value of its password variable (configuration_fingerprints,
// kind "mail_binding"); a refresh that finds another fingerprint advances
// the source's revision.
#ifndef TOVU_STORAGE_DB_MAIL_CREDENTIALS_H_
#define TOVU_STORAGE_DB_MAIL_CREDENTIALS_H_

#include <optional>
#include <string>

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

// A staged value of a variable that the fingerprints must already show.
struct OverridePair {
  std::string name;
  std::optional<std::string> value;
};

// Records the binding of a source just written (mail sources only).
// Completed by the credential bindings work.
Result<void> record(Connection& connection, const config_file::ConfigFiles& files,
                    const domain::model::jobs::Source& source);

// Compares the bindings of every mail source (or of the one given) with
// their recorded fingerprints and advances the revision of each source
// whose binding changed; answers whether one did.
// Completed by the credential bindings work (no mail source on empty tables).
Result<bool> refresh(Connection& connection, const config_file::ConfigFiles& files,
                     const std::optional<std::string>& source_id,
                     const std::optional<OverridePair>& override_pair);

}  // namespace tovu::storage::db::mail_credentials

#endif  // TOVU_STORAGE_DB_MAIL_CREDENTIALS_H_
