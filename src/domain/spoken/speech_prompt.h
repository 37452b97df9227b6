// The instruction text that asks the AI service for one spoken summary of a
// batch of events.
//
// It is a fixed base text, then the rule of each kind of event present (in
// the order mail, sms, notification, webhook, other), then the reply rule (a
// JSON object with `summary`, at most 1,200 characters, and `source_ids`),
// and, when asked, the rule that every event ID be accounted for exactly
// once. The text is byte-exact; the model's behaviour depends on it.
//
// Callers that hold a single source kind (the connection tests) pass the
// set of that one kind; the empty kind, like any unknown one, selects the
// rule for other kinds.
#ifndef TOVU_DOMAIN_SPOKEN_SPEECH_PROMPT_H_
#define TOVU_DOMAIN_SPOKEN_SPEECH_PROMPT_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace tovu::domain::spoken {

enum class EventKind { mail, sms, notification, webhook, unknown };

// "mail", "sms", "notification" and "webhook"; every other text is unknown.
EventKind event_kind(std::string_view kind);

// A set of event kinds.
struct EventKinds {
  bool mail = false;
  bool sms = false;
  bool notification = false;
  bool webhook = false;
  bool unknown = false;

  void insert(EventKind kind);
};

// The kinds of the given kind texts.
EventKinds event_kinds(std::initializer_list<std::string_view> kinds);

std::string speech_prompt(const EventKinds& kinds, bool account_for_every_event);

}  // namespace tovu::domain::spoken

#endif  // TOVU_DOMAIN_SPOKEN_SPEECH_PROMPT_H_
