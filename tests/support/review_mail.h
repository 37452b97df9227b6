// The mail of the review tests and benchmarks: a source on a loopback IMAP
// server that logs in as the Dovecot fixture's user with the password in
// a named variable, the summary settings that send the AI requests to a
// ChatFake, numbered contract mails written at 10:00 and received at noon
// UTC of chosen days (one delivery: the fixture names its files by
// position), and the
// classification that a ChatFake answers for each of them.
#ifndef TOVU_TESTS_SUPPORT_REVIEW_MAIL_H_
#define TOVU_TESTS_SUPPORT_REVIEW_MAIL_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"
#include "support/fakes/dovecot.h"

namespace tovu::testing {

inline constexpr const char* kReviewSender = "Bob <bob@example.com>";
inline constexpr const char* kClassifyPrompt = "Classify one historical email";

inline domain::model::jobs::Source review_source(const std::string& id, std::uint16_t port,
                                                 const std::string& password_variable,
                                                 const std::string& mailbox = "INBOX") {
  domain::model::jobs::MailConfig mail;
  mail.id = id;
  mail.host = "127.0.0.1";
  mail.port = port;
  mail.username = fakes::Dovecot::kUser;
  mail.mailbox = mailbox;
  mail.secret_env = password_variable;
  mail.credential_mode = "reference";
  domain::model::jobs::Source source;
  source.id = id;
  source.kind = "mail";
  source.name = "Review mail";
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = mail.to_value();
  return source;
}

inline void review_settings(domain::model::settings::Settings& settings, const std::string& base_url) {
  settings.output_language = "zh";
  settings.summary.base_url = base_url;
  settings.summary.model = "m";
  settings.summary.context_tokens = 16384;
  settings.summary.fallback_enabled = false;
  settings.summary.credential_origin.reset();
}

// Seconds since the epoch of noon UTC on the day ("%Y-%m-%d").
inline std::int64_t noon_of(const std::string& day) {
  std::tm tm{};
  strptime(day.c_str(), "%Y-%m-%d", &tm);
  return static_cast<std::int64_t>(timegm(&tm)) + 12 * 3600;
}

// The Date field of 10:00 UTC on the day ("%Y-%m-%d").
inline std::string review_date(const std::string& day) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  strptime(day.c_str(), "%Y-%m-%d", &tm);
  return std::to_string(tm.tm_mday) + " " + kMonths[tm.tm_mon] + " " + std::to_string(tm.tm_year + 1900) +
         " 10:00:00 +0000";
}

// Mail n: "Contract n" from kReviewSender, written on the day, asking for a
// confirmation.
inline std::string review_message(int n, const std::string& day = "2024-03-04") {
  return "From: " + std::string(kReviewSender) + "\r\nSubject: Contract " + std::to_string(n) +
         "\r\nDate: " + review_date(day) + "\r\nContent-Type: text/plain\r\n\r\n"
         "Please confirm the contract by Friday.\r\n";
}

// For each day, that many mails, numbered on from 1.
inline void deliver_review_mail(fakes::Dovecot& dovecot, const std::vector<std::pair<int, std::string>>& days) {
  std::vector<std::string> messages;
  std::vector<std::int64_t> received;
  int n = 0;
  for (const auto& [count, day] : days) {
    for (int i = 0; i < count; ++i) {
      messages.push_back(review_message(++n, day));
      received.push_back(noon_of(day));
    }
  }
  dovecot.deliver(fakes::Dovecot::kUser, messages, received);
}

// A classification every review mail passes.
inline std::string review_answer(const std::string& summary = "希望周五前确认合同") {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = summary;
  value["reason"] = "需要回复";
  value["evidence"] = "Please confirm the contract";
  value["deadline"] = nullptr;
  json::Value presentation = json::Value::object();
  presentation["title"] = "合同";
  presentation["sender"] = kReviewSender;
  presentation["body"] = "";
  value["presentation"] = std::move(presentation);
  return json::write_compact(value);
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_REVIEW_MAIL_H_
