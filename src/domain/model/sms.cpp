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

std::string watermark_key(const jobs::Source& source) {
  std::string key = "sms-watermark:";
  key.append(source.id).push_back(':');
  const json::Value* epoch = source.config.find("sms_epoch");
  const std::string* text = epoch != nullptr ? epoch->as_string() : nullptr;
  key.append(text != nullptr ? std::string_view(*text) : std::string_view("initial"));
  return key;
}

std::string counts_key(std::string_view source_id) {
  return std::string("sms-counts:").append(source_id);
}

}  // namespace tovu::domain::model::sms
