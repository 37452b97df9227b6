/*
 * Reads and writes the protection record through one shared field table, so that both directions
 * agree on the key names and the key order.
 */
#include "storage/config_file/security.h"

#include "domain/record/record.h"

namespace tovu::storage::config_file {

namespace {

namespace record = domain::record;

const record::Table<Security>& security_table() {
  // Built on the first call and kept for the life of the process; C++ makes this initialisation
  // thread-safe.
  static const record::Table<Security> table{
      "Security",
      record::Unknown::skip,
      {record::optional("history_password_hash", &Security::history_password_hash),
       record::defaulted("source_token_hashes", &Security::source_token_hashes)},
      record::Options{record::Defaults::whole}};
  return table;
}

}  // namespace

Result<Security> Security::from_json_value(const json::Value& value) {
  return record::from_value(value, security_table());
}

std::string Security::to_json_text() const {
  return record::to_pretty_text(*this, security_table());
}

}  // namespace tovu::storage::config_file
