// An item as a source hands it to the core's intake, with the defaults of
// the fields it is stored with: normal priority and sensitivity, and a time
// to live of one day. The fields that only the intake fills in come with
// the item's stored form.
#ifndef TOVU_DOMAIN_MODEL_JOBS_INCOMING_H_
#define TOVU_DOMAIN_MODEL_JOBS_INCOMING_H_

#include <cstdint>
#include <optional>
#include <string>

namespace tovu::domain::model::jobs {

struct Incoming {
  std::string text;
  std::string title;
  std::string body;
  std::string conversation_id;
  std::string priority = "normal";
  std::string sensitivity = "normal";
  std::optional<std::string> event_id;
  std::optional<std::uint64_t> ttl_seconds = 86'400;  // none: never expires
  std::optional<std::string> mail_identity;  // the message key of a mail (domain::mail_review::identity)

  bool operator==(const Incoming&) const = default;
};

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_INCOMING_H_
