// An item as a source hands it to the core's intake, with the defaults of
// the fields it is stored with: normal priority and sensitivity, and a time
// to live of one day.
//
// Serialized forms: the request body of the local API's `/v1/events` and
// `/v1/speak`, read as an open record in which every key has the default
// above (`ttl_seconds` absent is 86400, null is none; `mail_identity` is
// never read); and the text form, in declaration order with `mail_identity`
// only when present, which the intake hashes into the submission
// fingerprint, so its bytes are fixed. The fields only the caller of the
// intake fills in (when the job is ready, a prepared notice text, ...) are
// in neither form.
#ifndef TOVU_DOMAIN_MODEL_JOBS_INCOMING_H_
#define TOVU_DOMAIN_MODEL_JOBS_INCOMING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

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

  // Filled in by the caller of the intake; never part of a serialized form.
  std::optional<std::int64_t> ready_at_override;  // when the job becomes ready, ms
  std::optional<std::int64_t> occurred_at;        // when a captured notification was posted, ms
  std::string output_language;                    // copied to the job
  std::optional<std::string> mail_date;           // copied to the event
  std::optional<std::string> notice_text;         // a prepared spoken text: the job is a mail notice
  bool holds_code = false;                        // a code mail: settled at once, never summarised or spoken

  static Result<Incoming> from_text(std::string_view body);
  // As from_text; on failure `failing_path` names the failing value
  // ("ttl_seconds", "." for the body as a whole).
  static Result<Incoming> from_text_tracked(std::string_view body, std::string& failing_path);
  std::string to_text() const;

  bool operator==(const Incoming&) const = default;
};

const record::Table<Incoming>& incoming_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_INCOMING_H_
