/*
 * Plays the chat service: the HTTP server hands each request to Impl::pick, which parses it and
 * chooses a scripted reply. The scripts and the unanswered count sit behind Impl's mutex, since a
 * test may add answers while the server is asking for them. Requests are not kept here; requests()
 * parses the server's own records anew on each call. The remaining functions build reply bodies
 * and the settings that point the code under test at one or two fakes.
 */
#include "chat_fake.h"

#include <deque>
#include <mutex>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::testing::fakes {

// Does not report an error: what was read before the body stopped fitting is kept, and `parsed`
// stays false. A body with a model but no messages array gives the model alone.
ChatRequest parse_chat_request(const RecordedRequest& request) {
  ChatRequest chat;
  chat.http = request;
  auto body = json::parse(request.body);
  if (!body || !body->is_object()) return chat;
  if (const auto* model = body->find("model"); model && model->as_string()) chat.model = *model->as_string();
  const auto* messages = body->find("messages");
  if (!messages || !messages->as_array()) return chat;
  for (const auto& message : *messages->as_array()) {
    const auto* role = message.find("role");
    const auto* content = message.find("content");
    // A message with content that is not a string, such as a list of parts, is passed over without
    // spoiling the parse.
    if (!role || !role->as_string() || !content || !content->as_string()) continue;
    // Later messages replace earlier ones of the same role: user turns "a" and then "b" leave
    // user_content as "b". Other roles are ignored.
    if (*role->as_string() == "system") chat.system_prompt = *content->as_string();
    if (*role->as_string() == "user") chat.user_content = *content->as_string();
  }
  chat.parsed = true;
  return chat;
}

struct ChatFake::Impl {
  struct Keyed {
    std::string prompt_start;
    std::string marker;
    Reply reply;
    bool repeat = false;
    // Spent entries stay in the list and are skipped by this mark.
    bool used = false;
  };
  std::mutex mutex;
  std::vector<Keyed> keyed;      // GUARDED_BY(mutex)
  std::vector<std::pair<std::string, std::function<Reply(const ChatRequest&)>>> responders;  // GUARDED_BY(mutex)
  std::deque<Reply> in_order;    // GUARDED_BY(mutex)
  std::size_t unanswered = 0;    // GUARDED_BY(mutex)
  // Declared last, so it is destroyed first, while the mutex and scripts that its handler uses
  // still exist.
  HttpServer server;

  explicit Impl(ServerOptions options) : server(std::move(options)) {}

  Reply pick(const RecordedRequest& request) {
    const ChatRequest chat = parse_chat_request(request);
    std::lock_guard lock(mutex);
    // The first match in order of adding wins, not the closest one: an entry for "Classify"
    // without a marker, added first, is taken before a later one for "Classify" with a marker. An
    // empty prompt start matches any request, even one that did not parse, as its system prompt is
    // empty.
    for (auto& entry : keyed) {
      if (entry.used && !entry.repeat) continue;
      if (!chat.system_prompt.starts_with(entry.prompt_start)) continue;
      if (!entry.marker.empty() && chat.system_prompt.find(entry.marker) == std::string::npos &&
          chat.user_content.find(entry.marker) == std::string::npos) {
        continue;
      }
      entry.used = true;
      return entry.reply;
    }
    for (const auto& [prompt_start, responder] : responders) {
      // The responder runs with the mutex held, so it must not call answer(), answer_when(),
      // answer_from() or unanswered() on this fake; that would lock the mutex twice.
      if (chat.system_prompt.starts_with(prompt_start)) return responder(chat);
    }
    if (!in_order.empty()) {
      Reply reply = std::move(in_order.front());
      in_order.pop_front();
      return reply;
    }
    ++unanswered;
    return Reply::text(500, "no scripted chat answer");
  }
};

ChatFake::ChatFake(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  // The bare pointer stays good because Impl lives on the heap and owns the server that calls the
  // handler.
  impl_->server.set_handler([impl = impl_.get()](const RecordedRequest& request) { return impl->pick(request); });
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
ChatFake::~ChatFake() = default;

std::string ChatFake::base_url() const { return impl_->server.base_url() + "/v1"; }

HttpServer& ChatFake::server() { return impl_->server; }

void ChatFake::answer(Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->in_order.push_back(std::move(reply));
}

void ChatFake::answer_when(std::string prompt_start, std::string marker, Reply reply, bool repeat) {
  std::lock_guard lock(impl_->mutex);
  impl_->keyed.push_back(Impl::Keyed{std::move(prompt_start), std::move(marker), std::move(reply), repeat});
}

void ChatFake::answer_from(std::string prompt_start, std::function<Reply(const ChatRequest&)> responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->responders.emplace_back(std::move(prompt_start), std::move(responder));
}

std::vector<ChatRequest> ChatFake::requests() const {
  std::vector<ChatRequest> parsed;
  for (const auto& request : impl_->server.requests()) parsed.push_back(parse_chat_request(request));
  return parsed;
}

std::size_t ChatFake::unanswered() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->unanswered;
}

std::string ChatFake::completion_body(const std::string& content, const std::string& finish_reason,
                                      std::optional<std::string> refusal, long prompt_tokens,
                                      long completion_tokens) {
  json::Value message = json::Value::object();
  message["role"] = "assistant";
  message["content"] = content;
  // The key is written in either case, as null when there is no refusal.
  message["refusal"] = refusal ? json::Value(*refusal) : json::Value(nullptr);
  json::Value choice = json::Value::object();
  choice["index"] = 0;
  choice["finish_reason"] = finish_reason;
  choice["message"] = std::move(message);
  json::Value body = json::Value::object();
  body["choices"] = json::Value::array({std::move(choice)});
  json::Value usage = json::Value::object();
  usage["prompt_tokens"] = prompt_tokens;
  usage["completion_tokens"] = completion_tokens;
  body["usage"] = std::move(usage);
  return json::write_compact(body);
}

Reply ChatFake::completion(const std::string& content, const std::string& finish_reason,
                           std::optional<std::string> refusal, long prompt_tokens, long completion_tokens) {
  return Reply::json(completion_body(content, finish_reason, std::move(refusal), prompt_tokens, completion_tokens));
}

integrations::services::SummaryTargets chat_targets(const ChatFake& primary, const ChatFake* fallback,
                                                    std::uint32_t context_tokens) {
  integrations::services::SummaryTargets targets;
  targets.settings.base_url = primary.base_url();
  targets.settings.model = " gpt-4o ";
  targets.settings.context_tokens = context_tokens;
  targets.output_language = "zh";
  targets.api_key = "main-key";
  if (fallback) {
    // Starts as a copy of the main settings, so context_tokens carries over; only the URL, model
    // and key differ.
    integrations::services::ChatTarget backup{targets.settings, "fallback-key"};
    backup.settings.base_url = fallback->base_url();
    backup.settings.model = "backup-model";
    targets.fallback = std::move(backup);
  }
  return targets;
}

}  // namespace tovu::testing::fakes
