// Who sent a text message: how the sender is labelled, whether it is a
// service rather than a person, and whether the user's keyword list
// excludes it.
//
// A service sender uses "SMS" or "RCS" and is a short code (3 to 8 digits),
// a "106" number (9 to 20 digits), an alphanumeric sender ID (3 to 11
// letters, digits, spaces, "-" or "_", at least one letter), or any sender
// whose text starts with a signature (【Name】 or [Name]).
#ifndef TOVU_DOMAIN_SMS_POLICY_SENDER_H_
#define TOVU_DOMAIN_SMS_POLICY_SENDER_H_

#include <string>

#include "base/json/value.h"
#include "domain/sms_policy/sms_message.h"

namespace tovu::domain::sms_policy {

// The sender without control characters, at most 60 characters, then a
// space and the message's signature when it has one.
std::string source_label(const SmsMessage& message);

bool service_candidate(const SmsMessage& message);

// Whether a keyword of the source configuration's "exclude_keywords" list
// equals the trimmed sender or the signature's name, ignoring case.
bool excluded(const json::Value& source_config, const SmsMessage& message);

}  // namespace tovu::domain::sms_policy

#endif  // TOVU_DOMAIN_SMS_POLICY_SENDER_H_
