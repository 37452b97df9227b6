// The wire format of the control socket: length-prefixed frames of JSON,
// JSON-RPC 2.0 requests and responses, and large responses cut into
// numbered hexadecimal chunks.
//
//   auto payload = co_await control::read_frame(stream);   // one frame
//   auto request = control::Request::from_frame(*payload->value());
//   control::ResponseFrames frames = *control::ResponseFrames::create(reply);
//   while (auto frame = frames.next()) co_await writer.send_text(*frame);
//
// A frame is a 4-byte big-endian length N (1 to 1 MiB) and N bytes of one
// compact JSON value. A response longer than 1 MiB goes out as chunk frames
// of 256 KiB of its serialized bytes in hex, at most 16 MiB in all;
// ResponseDecoder puts them back together. Readers here accept 127 levels
// of nesting and refuse an object key given twice, except that inside a
// request's members (its params) a key given twice keeps its last value.
#ifndef TOVU_CONTROL_PROTOCOL_H_
#define TOVU_CONTROL_PROTOCOL_H_

#include <boost/asio/awaitable.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/parse.h"
#include "base/json/value.h"

namespace tovu::control {

using Stream = boost::asio::local::stream_protocol::socket;

inline constexpr std::size_t kMaxFrame = 1'048'576;
inline constexpr std::size_t kMaxContent = 16'777'216;
inline constexpr std::size_t kChunkBytes = 262'144;
inline constexpr std::size_t kMaxChunkHex = 524'288;
inline constexpr std::size_t kMaxPendingChunks = 33'554'432;
inline constexpr std::size_t kMaxNameBytes = 128;

// How every control reader parses JSON text, and a request's payload.
inline constexpr json::ParseOptions kReadOptions{.max_depth = 127, .refuse_duplicate_keys = true};
inline constexpr json::ParseOptions kRequestOptions{.max_depth = 127, .refuse_duplicate_outer_keys = true};

inline constexpr std::string_view kEarlyEof = "early eof";
inline constexpr std::string_view kInvalidFrameLength = "Invalid frame length";
inline constexpr std::string_view kFrameLimit = "Response exceeds frame limit";
inline constexpr std::string_view kContentLimit = "Response exceeds content limit";
inline constexpr std::string_view kInvalidChunked = "Invalid chunked response";
inline constexpr std::string_view kIncompleteChunked = "Incomplete chunked response";
inline constexpr std::string_view kChunkedCapacity = "Chunked response capacity reached";

// The refusal of a request of `bytes` bytes, over the frame limit, that
// was never sent.
std::string request_too_large(std::size_t bytes);

// A failed control request's fixed pair of code and message.
struct ControlError {
  std::string_view code;
  std::string_view message;
  bool operator==(const ControlError&) const = default;
};

// The answer to a frame that is no valid request; its message is followed
// by what was wrong with it.
inline constexpr ControlError kInvalidRequest{"invalid_request", "Invalid control request"};

// One frame's payload; nothing when the peer ended the stream cleanly
// between frames. Errors: "early eof", "Invalid frame length" (nothing more
// is read then) or the socket's own.
boost::asio::awaitable<Result<std::optional<std::string>>> read_frame(Stream& stream);

// The bytes of one frame of `text`: its 4-byte big-endian length, then the
// text (which the caller keeps within the frame limit).
std::string frame_bytes(std::string_view text);

// Writes one value (or its compact text) as one frame; "Response exceeds
// frame limit" without writing anything when it is empty or over 1 MiB.
boost::asio::awaitable<Result<void>> write_frame(Stream& stream, const json::Value& value);
boost::asio::awaitable<Result<void>> write_frame_text(Stream& stream, std::string_view text);

struct Request {
  std::string jsonrpc;
  json::Value id;
  std::string method;
  json::Value params;  // null when absent
  std::optional<std::string> request_key;
  std::optional<std::uint64_t> expected_revision;

  // The payload as a request object: the three required members, the
  // optional ones in their types, nothing else, no member twice (a key
  // given twice inside them keeps its last value). Failures say which
  // member is wrong, as does validate's.
  static Result<Request> from_frame(std::string_view payload);
  // Protocol tag, id form, method and request key texts, params form.
  Result<void> validate() const;
};

// 1 to 128 bytes without control characters: method names and request keys.
bool valid_name(std::string_view text);

// {"jsonrpc":"2.0","id":id,"result":result}.
json::Value success(json::Value id, json::Value result);

// The frames of one response, in order.
class ResponseFrames {
 public:
  // "Response exceeds content limit" when the response serializes to more
  // than 16 MiB.
  static Result<ResponseFrames> create(const json::Value& response);

  // The compact JSON text of the next frame: the response itself when it is
  // at most 1 MiB, else its next chunk frame; nothing after the last.
  std::optional<std::string> next();

  std::size_t size() const { return bytes_.size(); }
  bool chunked() const { return bytes_.size() > kMaxFrame; }

 private:
  std::string bytes_;
  json::Value id_;
  std::size_t position_ = 0;
};

// Puts chunked responses back together, per response id.
class ResponseDecoder {
 public:
  // A complete response, or nothing while more chunks are needed; errors
  // "Invalid chunked response", "Incomplete chunked response", "Chunked
  // response capacity reached".
  Result<std::optional<json::Value>> accept(json::Value frame);

  std::size_t pending_bytes() const { return total_; }

 private:
  struct Pending {
    std::uint64_t bytes = 0;
    std::uint64_t next = 0;
    std::string collected;
  };
  std::map<std::string, Pending, std::less<>> pending_;
  std::size_t total_ = 0;
};

}  // namespace tovu::control

#endif  // TOVU_CONTROL_PROTOCOL_H_
