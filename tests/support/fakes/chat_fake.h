// A fake OpenAI-compatible chat-completions service on loopback.
//
//   fakes::ChatFake chat;                                 // base_url() ends in /v1
//   chat.answer(fakes::ChatFake::completion(R"({"summary":"..."})"));   // in arrival order
//   chat.answer_when("Target language: English. Extract", "", reply);  // by prompt
//   chat.answer_when("Target language", "failed validation", correction);
//   chat.answer_from("Classify", [](const fakes::ChatRequest& r) { ... });  // made from the request
//   ... run the code under test against chat.base_url() ...
//   chat.requests().at(0).system_prompt;
//
// A request is answered by the first keyed entry whose prompt start and
// marker match (the system prompt starts with the opening words, and the
// marker, when not empty, occurs in the system prompt or the user content),
// else by the first responder whose prompt start matches, else by the next
// reply in arrival order, else with HTTP 500 (counted as unanswered). Keyed entries are used once unless they repeat. Every request
// is recorded with its parsed messages.
#ifndef TOVU_TESTS_SUPPORT_FAKES_CHAT_FAKE_H_
#define TOVU_TESTS_SUPPORT_FAKES_CHAT_FAKE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http_server.h"
#include "integrations/services/ai/targets.h"

namespace tovu::testing::fakes {

struct ChatRequest {
  RecordedRequest http;
  std::string model;
  std::string system_prompt;
  std::string user_content;  // the user message's text (compact JSON of the input)
  bool parsed = false;       // the body was a chat request of the usual shape
};

class ChatFake {
 public:
  explicit ChatFake(ServerOptions options = {});
  ~ChatFake();

  // The server's root, with "/v1" appended.
  std::string base_url() const;
  HttpServer& server();

  void answer(Reply reply);
  void answer_when(std::string prompt_start, std::string marker, Reply reply, bool repeat = false);
  // Every request whose system prompt starts so, answered by what
  // `responder` makes of it.
  void answer_from(std::string prompt_start, std::function<Reply(const ChatRequest&)> responder);

  std::vector<ChatRequest> requests() const;
  std::size_t unanswered() const;

  // A chat completion reply with one choice.
  static Reply completion(const std::string& content, const std::string& finish_reason = "stop",
                          std::optional<std::string> refusal = std::nullopt, long prompt_tokens = 11,
                          long completion_tokens = 7);
  // The reply body of `completion`.
  static std::string completion_body(const std::string& content, const std::string& finish_reason = "stop",
                                     std::optional<std::string> refusal = std::nullopt, long prompt_tokens = 11,
                                     long completion_tokens = 7);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

ChatRequest parse_chat_request(const RecordedRequest& request);

// Targets that call `primary` (model " gpt-4o ", key "main-key", output
// language "zh") and, when given, the fallback `fallback` (model
// "backup-model", key "fallback-key").
integrations::services::SummaryTargets chat_targets(const ChatFake& primary, const ChatFake* fallback = nullptr,
                                                    std::uint32_t context_tokens = 4096);

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_CHAT_FAKE_H_
