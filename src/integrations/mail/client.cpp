#include "integrations/mail/client.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "base/base64.h"
#include "base/wipe.h"
#include "integrations/mail_protocol/rfc3501.h"

namespace tovu::integrations::mail {
namespace {

using mail_protocol::ParsedResponse;
using mail_protocol::ResponseStatus;
using Kind = ClientError::Kind;

bool seven_bit(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The segments of a command: the first is sent at once, each later one
// after the server's continuation for the literal that ends the one before.
ClientResult<std::vector<std::string>> segments_of(const std::string& tag, std::string_view command,
                                                   const std::vector<Argument>& arguments) {
  std::vector<std::string> segments{tag + " "};
  std::size_t next = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] != '%' || i + 1 >= command.size() || command[i + 1] != 's') {
      segments.back() += command[i];
      continue;
    }
    ++i;
    if (next >= arguments.size()) return client_fail(Kind::validation, 0, "missing argument");
    const std::string_view text = arguments[next++].text;
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
      return client_fail(Kind::validation, 0, "argument with CR, LF or NUL");
    }
    if (seven_bit(text)) {
      std::string& out = segments.back();
      out += '"';
      for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
      }
      out += '"';
    } else {
      segments.back() += "{" + std::to_string(text.size()) + "}\r\n";
      segments.emplace_back(text);
    }
  }
  segments.back() += "\r\n";
  return segments;
}

std::unexpected<ClientError> completion_error(ResponseStatus status) {
  if (status == ResponseStatus::No) return client_fail(Kind::no);
  if (status == ResponseStatus::Bad) return client_fail(Kind::bad);
  return client_fail(Kind::other, 0, "unexpected completion");
}

}  // namespace

ImapClient::ImapClient(std::unique_ptr<BoundedTlsStream> stream) : stream_(std::move(stream)) {}
ImapClient::ImapClient(ImapClient&&) noexcept = default;
ImapClient& ImapClient::operator=(ImapClient&&) noexcept = default;
ImapClient::~ImapClient() = default;

std::string ImapClient::next_tag() { return "A" + std::to_string(++tag_counter_); }

ClientResult<void> ImapClient::write(std::string_view bytes) {
  if (broken_) return client_fail(Kind::connection_lost);
  auto written = stream_->write(bytes);
  if (!written) broken_ = true;
  return written;
}

ClientResult<void> ImapClient::read_response(Responses& into, bool timeout_keeps_session) {
  if (broken_) return client_fail(Kind::connection_lost);
  into.bytes.push_back(std::move(leftover_));
  leftover_.clear();
  std::string& current = into.bytes.back();
  std::size_t wanted = current.empty() ? 1 : 0;  // bytes to have before the next parse
  while (true) {
    if (current.size() >= wanted) {
      auto outcome = mail_protocol::rfc3501::parse_response(current);
      if (auto* complete = std::get_if<mail_protocol::Complete<ParsedResponse>>(&outcome)) {
        leftover_.assign(complete->rest);
        const std::size_t used = current.size() - complete->rest.size();
        into.items.push_back(std::move(complete->value));
        current.resize(used);  // shrinking keeps the views valid
        return {};
      }
      if (std::holds_alternative<mail_protocol::Failed>(outcome)) {
        into.bytes.pop_back();
        broken_ = true;
        return client_fail(Kind::parse);
      }
      wanted = current.size() + std::max<std::size_t>(std::get<mail_protocol::Incomplete>(outcome).hint, 1);
    }
    // At most a TLS record per read: growing the string by the whole
    // missing size would clear it again on every read.
    const std::size_t chunk = std::clamp(wanted - current.size(), kReadChunk, kMaxRead);
    if (current.capacity() < wanted) current.reserve(wanted + kReadChunk);
    const std::size_t old = current.size();
    current.resize(old + chunk);
    auto got = stream_->read(current.data() + old, chunk);
    current.resize(old + (got ? *got : 0));
    if (!got) {
      leftover_ = std::move(current);
      into.bytes.pop_back();
      if (!(timeout_keeps_session && is_timeout(got.error()))) broken_ = true;
      return std::unexpected(got.error());
    }
  }
}

ClientResult<void> ImapClient::read_to_completion(const std::string& tag, Responses& into) {
  while (true) {
    if (auto read = read_response(into); !read) return read;
    const ParsedResponse& last = into.items.back();
    if (last.kind == ParsedResponse::Kind::Continue) {
      into.items.pop_back();
      return client_fail(Kind::other, 0, "unexpected continuation");
    }
    if (last.kind != ParsedResponse::Kind::Done) continue;
    const bool ours = last.tag == tag;
    const ResponseStatus status = last.status;
    into.items.pop_back();
    if (!ours) return client_fail(Kind::other, 0, "completion of another tag");
    if (status != ResponseStatus::Ok) return completion_error(status);
    return {};
  }
}

ClientResult<void> ImapClient::await_continuation(const std::string& tag, Responses& into) {
  while (true) {
    if (auto read = read_response(into); !read) return read;
    const ParsedResponse& last = into.items.back();
    if (last.kind == ParsedResponse::Kind::Continue) {
      into.items.pop_back();
      return {};
    }
    if (last.kind == ParsedResponse::Kind::Done) {
      if (last.tag != tag) return client_fail(Kind::other, 0, "completion of another tag");
      return completion_error(last.status);
    }
  }
}

ClientResult<Responses> ImapClient::command(const std::string& tag, const std::vector<std::string>& segments) {
  Responses responses;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) {
      if (auto go_on = await_continuation(tag, responses); !go_on) return std::unexpected(go_on.error());
    }
    if (auto written = write(segments[i]); !written) return std::unexpected(written.error());
  }
  if (auto done = read_to_completion(tag, responses); !done) return std::unexpected(done.error());
  return responses;
}

ClientResult<void> ImapClient::read_greeting() {
  Responses greeting;
  if (auto read = read_response(greeting); !read) return read;
  const ParsedResponse& first = greeting.items.back();
  if (first.kind == ParsedResponse::Kind::Data &&
      (first.status == ResponseStatus::Ok || first.status == ResponseStatus::PreAuth)) {
    return {};
  }
  broken_ = true;
  if (first.kind == ParsedResponse::Kind::Data && first.status == ResponseStatus::Bye) {
    return client_fail(Kind::connection_lost);
  }
  return client_fail(Kind::other, 0, "unexpected greeting");
}

ClientResult<Responses> ImapClient::run(std::string_view command_text, const std::vector<Argument>& arguments) {
  const std::string tag = next_tag();
  auto segments = segments_of(tag, command_text, arguments);
  if (!segments) return std::unexpected(segments.error());
  auto answered = command(tag, *segments);
  for (std::string& segment : *segments) wipe::zero(segment);
  return answered;
}

ClientResult<void> ImapClient::login(std::string_view user, std::string_view password) {
  auto answered = run("LOGIN %s %s", {Argument{user}, Argument{password}});
  if (!answered) return std::unexpected(answered.error());
  return {};
}

ClientResult<void> ImapClient::authenticate(std::string_view mechanism, const Authenticator& respond) {
  const std::string tag = next_tag();
  if (auto written = write(tag + " AUTHENTICATE " + std::string(mechanism) + "\r\n"); !written) return written;
  Responses responses;
  while (true) {
    if (auto read = read_response(responses); !read) return read;
    const ParsedResponse& last = responses.items.back();
    if (last.kind == ParsedResponse::Kind::Done) {
      if (last.tag != tag) return client_fail(Kind::other, 0, "completion of another tag");
      if (last.status != ResponseStatus::Ok) return completion_error(last.status);
      return {};
    }
    if (last.kind != ParsedResponse::Kind::Continue) continue;
    std::vector<std::uint8_t> decoded;
    if (last.information) base64::decode_append(*last.information, decoded);
    std::string challenge(decoded.begin(), decoded.end());
    std::string answer = respond(challenge);
    std::string line = base64::encode(answer) + "\r\n";
    wipe::zero(answer);
    auto written = write(line);
    wipe::zero(line);
    if (!written) return written;
  }
}

ClientResult<std::vector<std::string>> ImapClient::capabilities() {
  auto answered = run("CAPABILITY");
  if (!answered) return std::unexpected(answered.error());
  std::vector<std::string> names;
  for (const ParsedResponse& item : answered->items) {
    if (item.kind != ParsedResponse::Kind::Capabilities) continue;
    for (const auto& capability : item.capabilities) {
      switch (capability.kind) {
        case mail_protocol::CapabilityItem::Kind::Imap4rev1:
          names.emplace_back("IMAP4rev1");
          break;
        case mail_protocol::CapabilityItem::Kind::Auth:
          names.push_back("AUTH=" + std::string(capability.name));
          break;
        case mail_protocol::CapabilityItem::Kind::Atom:
          names.emplace_back(capability.name);
          break;
      }
    }
  }
  return names;
}

ClientResult<Responses> ImapClient::uid_fetch(std::string_view set, std::string_view items) {
  return run("UID FETCH " + std::string(set) + " " + std::string(items));
}

ClientResult<Responses> ImapClient::fetch(std::string_view set, std::string_view items) {
  return run("FETCH " + std::string(set) + " " + std::string(items));
}

ClientResult<std::vector<std::uint32_t>> ImapClient::uid_search(std::string_view criteria) {
  auto answered = run("UID SEARCH " + std::string(criteria));
  if (!answered) return std::unexpected(answered.error());
  std::vector<std::uint32_t> uids;
  for (const ParsedResponse& item : answered->items) {
    if (item.kind == ParsedResponse::Kind::IDs) uids.insert(uids.end(), item.ids.begin(), item.ids.end());
  }
  return uids;
}

ClientResult<ImapClient::IdleEnd> ImapClient::idle(std::chrono::nanoseconds wait) {
  const std::string tag = next_tag();
  if (auto written = write(tag + " IDLE\r\n"); !written) return std::unexpected(written.error());
  Responses responses;
  if (auto started = await_continuation(tag, responses); !started) return std::unexpected(started.error());
  bool changed = false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!changed) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) break;
    if (auto limited = stream_->set_read_timeout(std::chrono::nanoseconds(left)); !limited) {
      broken_ = true;
      return std::unexpected(limited.error());
    }
    Responses news;
    auto read = read_response(news, true);
    if (!read && is_timeout(read.error())) break;
    if (!read) return std::unexpected(read.error());
    const ParsedResponse& last = news.items.back();
    if (last.kind == ParsedResponse::Kind::Data && last.status == ResponseStatus::Bye) {
      broken_ = true;
      return client_fail(Kind::connection_lost);
    }
    if (last.kind == ParsedResponse::Kind::Done || last.kind == ParsedResponse::Kind::Continue) {
      broken_ = true;
      return client_fail(Kind::other, 0, "unexpected response in IDLE");
    }
    // Status lines ("* OK Still here") keep the wait going.
    changed = last.kind != ParsedResponse::Kind::Data;
  }
  if (auto restored = stream_->set_read_timeout(std::nullopt); !restored) {
    broken_ = true;
    return std::unexpected(restored.error());
  }
  if (auto written = write("DONE\r\n"); !written) return std::unexpected(written.error());
  if (auto done = read_to_completion(tag, responses); !done) return std::unexpected(done.error());
  return changed ? IdleEnd::changed : IdleEnd::timed_out;
}

ClientResult<void> ImapClient::logout() {
  auto answered = run("LOGOUT");
  if (!answered) return std::unexpected(answered.error());
  return {};
}

}  // namespace tovu::integrations::mail
