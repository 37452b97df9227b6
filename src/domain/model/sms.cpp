#include "domain/model/sms.h"

#include "domain/record/table.h"

namespace tovu::domain::model::sms {

const record::Table<Watermark>& watermark_table() {
  static const record::Table<Watermark> table{
      "Watermark",
      record::Unknown::skip,
      {
          record::required("identity", &Watermark::identity),
          record::required("row", &Watermark::row),
          record::required("since_ms", &Watermark::since_ms),
          record::defaulted("observed_at", &Watermark::observed_at),
      }};
  return table;
}

const record::Table<SmsCounts>& sms_counts_table() {
  static const record::Table<SmsCounts> table{
      "SmsCounts",
      record::Unknown::skip,
      {
          record::required("excluded", &SmsCounts::excluded),
          record::required("classified", &SmsCounts::classified),
          record::required("unsupported", &SmsCounts::unsupported),
          record::required("failed", &SmsCounts::failed),
          record::optional("last_failure", &SmsCounts::last_failure),
          record::required("skipped", &SmsCounts::skipped),
      }};
  return table;
}

std::string watermark_key(const jobs::Source& source) { return watermark_key(source.id, read_epoch(source)); }

std::string watermark_key(std::string_view source_id, std::string_view epoch) {
  std::string key = "sms-watermark:";
  key.append(source_id).push_back(':');
  key.append(epoch);
  return key;
}

std::string read_epoch(const jobs::Source& source) {
  const json::Value* epoch = source.config.find("sms_epoch");
  const std::string* text = epoch != nullptr ? epoch->as_string() : nullptr;
  return text != nullptr ? *text : std::string("initial");
}

std::string counts_key(std::string_view source_id) {
  return std::string("sms-counts:").append(source_id);
}

}  // namespace tovu::domain::model::sms
