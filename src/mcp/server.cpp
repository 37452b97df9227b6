/*
 * Runs the stdio loop: read a line, parse it, fetch permissions if the message needs them, compute
 * the answer and write it as one line. `run` blocks on each answer before it reads on, so messages
 * are served strictly in order and a slow service call holds up those behind it. The client kind
 * found in `initialize` is the one thing carried from message to message, apart from input not yet
 * consumed. Tool calls go on to `call_tool`, which comes back to `service_request` for its
 * connection.
 */
#include "mcp/server.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "control/client.h"
#include "mcp/manifest.h"
#include "mcp/tools.h"
#include "platform/runtime_identity.h"

namespace tovu::mcp {
namespace asio = boost::asio;

namespace {

constexpr std::string_view kInvalidPayload =
    R"({"error":{"code":-32700,"message":"Invalid JSON-RPC payload"},"id":null,"jsonrpc":"2.0"})"
    "\n";

// Gives null both for a missing member and for one that is not a text, so callers treat the two
// alike.
const std::string* text_member(const json::Value& value, std::string_view key) {
  const json::Value* found = value.find(key);
  return found ? found->as_string() : nullptr;
}

// Lines of a descriptor, split at LF with one CR before it dropped; the
// last line may end at the end of input instead.
class LineReader {
 public:
  // The descriptor is borrowed; the reader does not close it.
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line, nothing at the end of input, or the read failure.
  Result<std::optional<std::string>> next() {
    for (;;) {
      // Starts after the bytes already searched, so a long line that arrives in many chunks is not
      // scanned from its start each time.
      const std::size_t end = buffer_.find('\n', scanned_);
      if (end != std::string::npos) return take(end, end + 1);
      scanned_ = buffer_.size();
      if (ended_) {
        // Input that ends without LF still yields its last line; `take` then empties the buffer,
        // and the following call reports the end.
        if (buffer_.empty()) return std::nullopt;
        return take(buffer_.size(), buffer_.size());
      }
      char chunk[65536];
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got < 0) {
        // A signal interrupted the read before any data came; this is no failure, so it is tried
        // again.
        if (errno == EINTR) continue;
        // Saved first, because building the message may change errno.
        const int error = errno;
        return fail(std::system_category().message(error), error);
      }
      // The loop goes round once more after the end, so that bytes left in the buffer are handed
      // out as a line.
      if (got == 0) ended_ = true;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  // `end` is the length of the line and `next` the start of the one after it. For "abc\r\n" they
  // are 4 and 5: the line is cut as "abc\r", the LF is erased with it, and the CR is dropped last.
  std::string take(std::size_t end, std::size_t next) {
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, next);
    // What remains may already hold further lines and has not been searched, so the scan must
    // restart at zero.
    scanned_ = 0;
    if (line.ends_with('\r')) line.pop_back();
    return line;
  }

  int fd_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // bytes of buffer_ known to hold no LF
  bool ended_ = false;
};

// Writes all of `bytes`, continuing short writes.
Result<void> write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      return fail(std::system_category().message(error), error);
    }
    // A pipe may take part of the bytes: if 4 of 10 are written, the loop goes on with the other
    // 6.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

// The permissions a message needs (null when it needs none or the query
// failed), then its answer.
asio::awaitable<std::optional<json::Value>> serve(json::Value message, std::filesystem::path data_dir,
                                                  domain::agent::Client client) {
  // Stays null when the fetch fails, so a missing service shortens the tool list instead of
  // failing the message. The path is copied for the fetch because `handle_message` still needs it.
  json::Value permissions;
  if (needs_permissions(message)) {
    auto fetched = co_await fetch_permissions(data_dir);
    if (fetched) permissions = std::move(*fetched);
  }
  co_return co_await handle_message(std::move(message), std::move(data_dir), client, std::move(permissions));
}

}  // namespace

domain::agent::Client client_of(const json::Value& message) {
  const json::Value* params = message.find("params");
  const json::Value* info = params ? params->find("clientInfo") : nullptr;
  const std::string* given = info ? text_member(*info, "name") : nullptr;
  // A gap at any level, from `params` down to `name`, ends as an empty name and so as the generic
  // client.
  const std::string name = text::ascii_lower(given ? *given : "");
  if (name.contains("codex")) return domain::agent::Client::codex;
  if (name.contains("claude")) return domain::agent::Client::claude;
  if (name.contains("cursor")) return domain::agent::Client::cursor;
  return domain::agent::Client::mcp;
}

bool needs_permissions(const json::Value& message) {
  const std::string* method = text_member(message, "method");
  if (method == nullptr) return false;
  if (*method == "tools/list") return true;
  if (*method != "tools/call") return false;
  const json::Value* params = message.find("params");
  const std::string* name = params ? text_member(*params, "name") : nullptr;
  // tovu_speak passes the gate without permissions, so its call saves a control connection. Any
  // other tool that skipped the query would meet null permissions in `allowed` and be refused.
  return name == nullptr || *name != "tovu_speak";
}

json::Value ok_response(json::Value id, json::Value result) {
  json::Value response = json::Value::object();
  response["jsonrpc"] = "2.0";
  response["id"] = std::move(id);
  response["result"] = std::move(result);
  return response;
}

json::Value error_response(json::Value id, std::int32_t code, std::string message) {
  json::Value response = json::Value::object();
  response["jsonrpc"] = "2.0";
  response["id"] = std::move(id);
  response["error"]["code"] = code;
  response["error"]["message"] = std::move(message);
  return response;
}

asio::awaitable<std::optional<json::Value>> handle_message(json::Value message, std::filesystem::path data_dir,
                                                           domain::agent::Client client, json::Value permissions) {
  json::Value* id = message.find("id");
  if (id == nullptr) co_return std::nullopt;
  const std::string* given = text_member(message, "method");
  // A missing or non-text method becomes empty and ends in the -32601 answer below, since the
  // message has an `id` and expects a reply.
  const std::string method = given ? *given : "";
  if (method == "ping") co_return ok_response(std::move(*id), json::Value::object());
  if (method == "initialize") {
    json::Value result = json::Value::object();
    result["protocolVersion"] = "2024-11-05";
    result["capabilities"]["tools"] = json::Value::object();
    result["serverInfo"]["name"] = "tovu-desktop";
    result["serverInfo"]["version"] = platform::kPackageVersion;
    co_return ok_response(std::move(*id), std::move(result));
  }
  if (method == "tools/list") co_return ok_response(std::move(*id), tools_manifest(permissions));
  if (method != "tools/call") co_return error_response(std::move(*id), -32601, "Unsupported MCP method: " + method);
  // A call without `params` goes on with an empty object and an empty tool name; the gate then
  // refuses it with a tool error result, not a JSON-RPC error.
  json::Value params = json::Value::object();
  if (const json::Value* found = message.find("params")) params = *found;
  const std::string* name = text_member(params, "name");
  // Copied out because `name` points into `params`, which is moved in the call below.
  std::string tool = name ? *name : "";
  json::Value copied_id = std::move(*id);
  co_return co_await call_tool(std::move(copied_id), std::move(params), std::move(tool), client,
                               std::move(permissions), std::move(data_dir));
}

asio::awaitable<Result<json::Value>> service_request(std::filesystem::path data_dir, std::string method,
                                                     json::Value params, std::optional<std::string> request_key) {
  auto client = co_await control::client::connect(std::move(data_dir));
  if (!client) co_return fail(client.error());
  auto answer = co_await control::client::call(*client, std::move(method), std::move(params), std::move(request_key));
  // The answer is already in hand, so an error while closing must not replace it.
  boost::system::error_code ignored;
  client->stream.close(ignored);
  co_return answer;
}

asio::awaitable<Result<json::Value>> fetch_permissions(std::filesystem::path data_dir) {
  // Carries no request key, as this query changes nothing.
  co_return co_await service_request(std::move(data_dir), "agent.permissions", json::Value::object(), std::nullopt);
}

Result<void> run(const std::filesystem::path& data_dir, int input, int output) {
  auto created = runtime::Runtime::create({.worker_threads = 1});
  if (!created) return fail("Cannot initialize MCP stdio runtime");
  runtime::Runtime& runtime = **created;
  // Lives outside the loop so that later calls know the client; before any `initialize` it is the
  // generic one.
  domain::agent::Client client = domain::agent::Client::mcp;
  LineReader lines(input);
  for (;;) {
    auto line = lines.next();
    if (!line) return fail("MCP stdin read failed: " + line.error().message, line.error().os_error);
    if (!*line) return {};
    // A line that is not UTF-8 is no JSON either, answered as such; the
    // lines after it are served as ever.
    if (!text::is_valid_utf8(**line)) {
      (void)write_whole(output, kInvalidPayload);
      continue;
    }
    const std::string_view trimmed = text::trim(**line);
    // Blank lines are skipped without an answer.
    if (trimmed.empty()) continue;
    auto message = json::parse(trimmed);
    if (!message) {
      (void)write_whole(output, kInvalidPayload);
      continue;
    }
    const std::string* method = text_member(*message, "method");
    // Must come before `serve`, which takes the message by move.
    if (method != nullptr && *method == "initialize") client = client_of(*message);
    auto answer = runtime::block_on(runtime, serve(std::move(*message), data_dir, client));
    // Nothing is written for a notification, not even an empty line.
    if (!answer) continue;
    // Compact form matters: LF ends a message, and JSON escapes line breaks inside texts, so the
    // pretty-printed tool results stay on one line.
    std::string text = json::write_compact(*answer);
    text += '\n';
    if (auto wrote = write_whole(output, text); !wrote) {
      return fail("MCP stdout write failed: " + wrote.error().message, wrote.error().os_error);
    }
  }
}

}  // namespace tovu::mcp
