#include "domain/model/jobs/reading.h"

#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

const rec::Table<ReadingPoint>& reading_point_table() {
  static const rec::Table<ReadingPoint> table{"ReadingPoint",
                                              rec::Unknown::skip,
                                              {rec::required("topic", &ReadingPoint::topic),
                                               rec::required("summary", &ReadingPoint::summary),
                                               rec::required("evidence", &ReadingPoint::evidence)}};
  return table;
}

const rec::Table<Reading>& reading_table() {
  static const rec::Table<Reading> table{
      "Reading",
      rec::Unknown::skip,
      {rec::defaulted("version", &Reading::version), rec::defaulted("key", &Reading::key),
       rec::defaulted("language", &Reading::language), rec::defaulted("state", &Reading::state),
       rec::defaulted("token", &Reading::token), rec::defaulted("started_at", &Reading::started_at),
       rec::defaulted("error", &Reading::error),
       rec::defaulted("points", &Reading::points, rec::list_of(reading_point_table()))}};
  return table;
}

Result<ReadingPoint> ReadingPoint::from_text(std::string_view text) {
  return rec::from_text(text, reading_point_table());
}
Result<ReadingPoint> ReadingPoint::from_value(const json::Value& value) {
  return rec::from_value(value, reading_point_table());
}
std::string ReadingPoint::to_text() const { return rec::to_text(*this, reading_point_table()); }
json::Value ReadingPoint::to_value() const { return rec::to_value(*this, reading_point_table()); }

Result<Reading> Reading::from_text(std::string_view text) {
  return rec::from_text(text, reading_table());
}
Result<Reading> Reading::from_value(const json::Value& value) {
  return rec::from_value(value, reading_table());
}
std::string Reading::to_text() const { return rec::to_text(*this, reading_table()); }
json::Value Reading::to_value() const { return rec::to_value(*this, reading_table()); }

}  // namespace tovu::domain::model::jobs
