/*
 * Converts the installation receipt to and from text and JSON through one record table, so that
 * key names, their order and which are required are settled in one place. Reading goes through
 * decode, writing through encode, and complete tells whether a decoded receipt allows a start.
 */
#include "storage/recovery/receipt.h"

#include "base/text/utf8.h"
#include "domain/record/file_path.h"
#include "domain/record/record.h"

namespace tovu::storage::recovery {

namespace record = domain::record;

// Built once, on first use, and shared by reference afterwards. A key missing from this list is
// refused on reading.
const record::Table<Receipt>& receipt_table() {
  static const record::Table<Receipt> table{
      "Receipt",
      record::Unknown::refuse,
      {record::required("schema", &Receipt::schema),
       record::required("phase", &Receipt::phase),
       record::required("database_id", &Receipt::database_id),
       record::required("backup", &Receipt::backup),
       record::required("prepared_at", &Receipt::prepared_at),
       record::required("contract", &Receipt::contract),
       record::optional("legacy_data_dir", &Receipt::legacy_data_dir).left_out_when_absent(),
       record::optional("legacy_executable", &Receipt::legacy_executable).left_out_when_absent(),
       record::optional("legacy_executable_sha256", &Receipt::legacy_executable_sha256)
           .left_out_when_absent(),
       record::optional("legacy_source_sha256", &Receipt::legacy_source_sha256)
           .left_out_when_absent(),
       record::optional("legacy_credentials_dir", &Receipt::legacy_credentials_dir)
           .left_out_when_absent()}};
  return table;
}

// The reader's detailed error is replaced by one fixed text.
Result<Receipt> Receipt::decode(std::string_view bytes) {
  auto receipt = record::from_text(bytes, receipt_table());
  if (!receipt) return fail(std::string(kInvalidReceipt));
  return receipt;
}

// UTF-8 is checked on the compact text, which covers every path and string at once, before it is
// indented.
Result<std::string> Receipt::encode() const {
  std::string compact = record::to_text(*this, receipt_table());
  if (!text::is_valid_utf8(compact)) return fail(std::string(kCannotEncodeReceipt));
  return json::reformat_pretty(compact);
}

// Encodes to text only for the same UTF-8 check, then builds the value separately.
Result<json::Value> Receipt::to_json_value() const {
  if (!text::is_valid_utf8(record::to_text(*this, receipt_table()))) {
    return fail(std::string(kCannotEncodeReceipt));
  }
  return record::to_value(*this, receipt_table());
}

// A receipt can decode correctly and still fail here, for instance with schema 2 or phase
// "preparing".
bool Receipt::complete() const { return schema == 1 && contract == 1 && phase == kPhaseReady; }

}  // namespace tovu::storage::recovery
