// One event of a coding-agent session, and the request that carries it to
// the service.
//
// `Signal::validate` checks identifiers, label, terminal and time window
// against the `now` the caller passes; `announcement` is the sentence spoken
// and shown for it in Chinese or English, or nothing. `Delivery::
// validate_text` is the check of the message text that comes with a
// signal. The field tables of the serialized forms are in format.h.
#ifndef TOVU_DOMAIN_AGENT_SIGNAL_H_
#define TOVU_DOMAIN_AGENT_SIGNAL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/agent/enums.h"
#include "domain/agent/preferences.h"

namespace tovu::domain::agent {

struct Signal {
  Client client = Client::claude;
  Kind kind = Kind::started;
  std::string project;                  // display name, a valid label
  std::string project_id;               // 64 hexadecimal digits
  std::string session;                  // 64 hexadecimal digits
  std::optional<std::string> turn;      // 64 hexadecimal digits
  std::string event_id;                 // 64 hexadecimal digits
  std::int64_t occurred_at = 0;         // milliseconds since the Unix epoch
  std::optional<std::string> terminal;  // a UUID in any usual text form

  // "Invalid or expired agent signal: " and the first field at fault
  // ("session: must be 64 hexadecimal digits") unless every identifier and
  // the label are well formed and occurred_at lies in [now - 120000, now +
  // 5000].
  Result<void> validate(std::int64_t now_ms) const;

  // The sentence to speak, or nothing when this signal is not announced.
  // `rule` is the rule of the signal's project, nullptr when there is none.
  std::optional<std::string> announcement(const Preferences& preferences, const ProjectRule* rule,
                                          bool english) const;

  // Serialized forms (format.cpp): all nine keys in order, turn and
  // terminal null when absent.
  void to_json_text(std::string& out) const;
  json::Value to_json_value() const;
  static Result<Signal> from_json_text(std::string_view text);
  static Result<Signal> from_json_value(const json::Value& value);

  bool operator==(const Signal&) const = default;
};

struct Delivery {
  Signal signal;
  std::optional<std::string> text;  // spoken instead of the announcement

  // "Invalid agent message: " and what is wrong with `text` unless a text is
  // given exactly for a "report" signal and is non-empty after trimming
  // with at most 10000 characters.
  Result<void> validate_text() const;

  json::Value to_json_value() const;
  static Result<Delivery> from_json_text(std::string_view text);
  static Result<Delivery> from_json_value(const json::Value& value);

  bool operator==(const Delivery&) const = default;
};

}  // namespace tovu::domain::agent

#endif  // TOVU_DOMAIN_AGENT_SIGNAL_H_
