// A model that reads a mail's classification request one field per line,
// as the request lays them out (subject, sender, date, body; a header-only
// request's "Subject: " and "Sender: " lines): its answer shows the first
// line as the title and the second as the sender, quotes the first line as
// its evidence, and calls the mail an ordinary one with `summary`.
#ifndef TOVU_TESTS_SUPPORT_LINE_READING_MODEL_H_
#define TOVU_TESTS_SUPPORT_LINE_READING_MODEL_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "support/fakes/chat_fake.h"

namespace tovu::testing {

// The lines of the mail text a classification request sends.
inline std::vector<std::string> request_lines(const fakes::ChatRequest& request) {
  std::vector<std::string> lines;
  const auto input = json::parse(request.user_content);
  const json::Value* body = input ? input->find("body") : nullptr;
  const std::string* text = body ? body->as_string() : nullptr;
  if (text == nullptr) return lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text->find('\n', at);
    lines.push_back(text->substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

inline fakes::Reply line_read_classification(const fakes::ChatRequest& request, const std::string& summary) {
  std::vector<std::string> lines = request_lines(request);
  if (lines.size() < 2) lines.resize(2);
  std::string title = lines[0];
  std::string sender = lines[1];
  constexpr std::string_view kSubject = "Subject: ";
  constexpr std::string_view kSender = "Sender: ";
  if (title.starts_with(kSubject) && sender.starts_with(kSender)) {
    title.erase(0, kSubject.size());
    sender.erase(0, kSender.size());
  }
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = summary;
  value["reason"] = summary;
  value["evidence"] = title;
  value["deadline"] = nullptr;
  value["presentation"] =
      json::Value(json::Object{{"event_id", ""}, {"title", title}, {"sender", sender}, {"body", ""}});
  value["purpose"] = json::Value(json::Object{{"kind", "other"}, {"evidence", title}, {"substantive_notice", true}});
  return fakes::ChatFake::completion(json::write_compact(value));
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_LINE_READING_MODEL_H_
