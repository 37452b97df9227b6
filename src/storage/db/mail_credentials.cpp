#include "storage/db/mail_credentials.h"

namespace tovu::storage::db::mail_credentials {

// Completed by the credential bindings work.
Result<void> record(Connection&, const config_file::ConfigFiles&,
                    const domain::model::jobs::Source&) {
  return {};
}

// Completed by the credential bindings work.
Result<bool> refresh(Connection&, const config_file::ConfigFiles&, const std::optional<std::string>&,
                     const std::optional<OverridePair>&) {
  return false;
}

}  // namespace tovu::storage::db::mail_credentials
