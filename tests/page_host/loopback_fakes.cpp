/*
 * Holds up to three fake services, each created the first time start sees its name and kept until
 * the LoopbackFakes object goes away. addresses lists the URLs of those running, so that a caller
 * can point the service under test at them. control then takes one JSON request at a time: it
 * turns an answer into a reply queued on the chat or speech fake, or returns what that fake has
 * been asked. The calendar fake is outside its reach, as calendar_reply works from the request
 * path alone.
 */
#include "page_host/loopback_fakes.h"

#include <optional>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/http_server.h"

namespace tovu::page_host {

namespace fakes = testing::fakes;

namespace {

fakes::Reply mp3_reply() {
  const std::vector<std::uint8_t> audio = testing::mp3_tone(300);
  fakes::Reply reply;
  reply.headers.emplace_back("Content-Type", "audio/mpeg");
  reply.body.assign(audio.begin(), audio.end());
  return reply;
}

// The first form that matches wins, in the order mp3, completion, status:
// {"mp3":true,"status":500} gives the MP3, while {"mp3":false,"status":500} falls through to the
// raw reply.
Result<fakes::Reply> read_answer(const json::Value& answer) {
  if (!answer.is_object()) return fail("answer must be an object");
  if (const json::Value* mp3 = answer.find("mp3"); mp3 && mp3->as_bool().value_or(false)) return mp3_reply();
  if (const json::Value* text = answer.find("completion"); text && text->as_string()) {
    return fakes::ChatFake::completion(*text->as_string());
  }
  const json::Value* status = answer.find("status");
  const json::Value* body = answer.find("body");
  // The body may be left out but must be a string if present: {"status":500} gives an empty body,
  // {"status":500,"body":{}} is refused.
  if (!status || !status->as_u64() || (body && !body->as_string())) return fail("answer needs status and body");
  fakes::Reply reply = fakes::Reply::json(body ? *body->as_string() : std::string(),
                                          static_cast<unsigned>(*status->as_u64()));
  return reply;
}

json::Value describe(const std::vector<fakes::RecordedRequest>& requests) {
  json::Array list;
  for (const auto& request : requests) {
    json::Object item;
    item.emplace("method", request.method);
    item.emplace("target", request.target);
    // A request without the header is listed with an empty string, so the key is there in every
    // item.
    item.emplace("authorization", request.header("authorization").value_or(std::string()));
    item.emplace("body", request.body);
    list.emplace_back(std::move(item));
  }
  return json::Value(std::move(list));
}

fakes::Reply calendar_reply(const fakes::RecordedRequest& request) {
  // Without a query, find gives npos and substr keeps the whole target; "/team.ics?key=1" is cut
  // to "/team.ics", so a query does not hide the suffix.
  const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
  if (path.ends_with(".ics")) {
    fakes::Reply reply = fakes::Reply::text(200, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                                 "BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\n"
                                                 "DTSTART:20300101T090000Z\r\nDTEND:20300101T091500Z\r\nEND:VEVENT\r\n"
                                                 "END:VCALENDAR\r\n");
    reply.headers.emplace_back("Content-Type", "text/calendar");
    return reply;
  }
  // This page also has status 200, so a caller must tell it from a calendar by content type or
  // body.
  fakes::Reply page = fakes::Reply::text(200, "<!doctype html><html><head><title>Sign in</title></head>"
                                              "<body><form>Sign in to see this calendar</form></body></html>");
  page.headers.emplace_back("Content-Type", "text/html");
  return page;
}

}  // namespace

// An engaged optional is the only record that a fake was started; start, addresses and control all
// test it.
struct LoopbackFakes::Impl {
  std::optional<fakes::ChatFake> chat;
  std::optional<fakes::HttpServer> speech;
  std::optional<fakes::HttpServer> calendar;
};

LoopbackFakes::LoopbackFakes() : impl_(std::make_unique<Impl>()) { fakes::clear_proxy_environment(); }

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
LoopbackFakes::~LoopbackFakes() = default;

bool LoopbackFakes::start(std::string_view name) {
  if (name == "chat") {
    if (!impl_->chat) impl_->chat.emplace();
    return true;
  }
  if (name == "speech") {
    if (!impl_->speech) {
      impl_->speech.emplace();
      impl_->speech->set_handler([](const fakes::RecordedRequest& request) {
        if (request.method == "POST" && request.target.ends_with("/audio/speech")) return mp3_reply();
        return fakes::Reply::json(R"({"error":{"message":"not found"}})", 404);
      });
    }
    return true;
  }
  if (name == "calendar") {
    if (!impl_->calendar) {
      impl_->calendar.emplace();
      impl_->calendar->set_handler(calendar_reply);
    }
    return true;
  }
  return false;
}

json::Value LoopbackFakes::addresses() const {
  json::Object addresses;
  if (impl_->chat) addresses.emplace("chat", impl_->chat->base_url());
  // With /v1 in the base, a client that appends /audio/speech ends on the suffix the handler in
  // start looks for.
  if (impl_->speech) addresses.emplace("speech", impl_->speech->base_url() + "/v1");
  if (impl_->calendar) addresses.emplace("calendar", impl_->calendar->base_url());
  return json::Value(std::move(addresses));
}

Result<json::Value> LoopbackFakes::control(const json::Value& request) {
  const json::Value* name = request.find("fake");
  if (!name || !name->as_string()) return fail("fake must name a fake");
  // Each flag needs both the name and a running fake. Past the check below exactly one is true, so
  // a false chat means impl_->speech may be dereferenced.
  const bool chat = *name->as_string() == "chat" && impl_->chat;
  const bool speech = *name->as_string() == "speech" && impl_->speech;
  if (!chat && !speech) return fail("fake not started: " + *name->as_string());
  if (const json::Value* answer = request.find("answer")) {
    auto reply = read_answer(*answer);
    // A malformed answer returns before anything is queued, so the fake's queue stays as it was.
    if (!reply) return fail(std::move(reply.error()));
    if (chat) {
      impl_->chat->answer(std::move(*reply));
    } else {
      impl_->speech->push(std::move(*reply));
    }
    return json::Value(nullptr);
  }
  if (request.find("requests")) return describe(chat ? impl_->chat->server().requests() : impl_->speech->requests());
  return fail("fake request needs answer or requests");
}

}  // namespace tovu::page_host
