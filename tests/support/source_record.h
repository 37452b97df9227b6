// A source record for tests: enabled, normal sensitivity, empty options.
#ifndef TOVU_TESTS_SUPPORT_SOURCE_RECORD_H_
#define TOVU_TESTS_SUPPORT_SOURCE_RECORD_H_

#include <string>

#include "domain/model/jobs/source.h"

namespace tovu::testing {

inline domain::model::jobs::Source source_record(std::string id, std::string kind, std::string name = "Source") {
  domain::model::jobs::Source source;
  source.id = std::move(id);
  source.name = std::move(name);
  source.kind = std::move(kind);
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = json::Value::object();
  return source;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SOURCE_RECORD_H_
