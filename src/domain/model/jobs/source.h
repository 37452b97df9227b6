// A configured source of items: a mail account, the text-message store, the
// notification centre, the local interface or a caller of the local API.
//
// `kind` is "sms", "mail", "local", "webhook" or "notification"; `config`
// holds the kind's own settings as a JSON value (an object for every stored
// source) and is kept as it is. Fields are in declaration order, the order of
// the record's written forms.
#ifndef TOVU_DOMAIN_MODEL_JOBS_SOURCE_H_
#define TOVU_DOMAIN_MODEL_JOBS_SOURCE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/value.h"

namespace tovu::domain::model::jobs {

struct Source {
  std::uint64_t revision = 0;  // every change names the revision it was based on
  std::string id;
  std::string name;
  std::string kind;
  bool enabled = false;
  std::string sensitivity;
  bool summary_enabled = false;
  std::optional<std::string> token_hint;
  json::Value config;
  std::int64_t created_at = 0;  // ms since the Unix epoch

  bool operator==(const Source&) const = default;
};

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_SOURCE_H_
