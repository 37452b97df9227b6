/*
 * Carries JSON messages over a byte stream as frames with a four-byte length prefix, and splits
 * responses too large for one frame into hex chunks. Incoming payloads become a Request through
 * from_frame, which checks the shape, and then validate, which checks the values. On the sending
 * side ResponseFrames yields one frame per next() call until it is empty; on the receiving side
 * ResponseDecoder collects chunks by id and hands out the whole response after the last one. Both
 * sides rely on the same kChunkBytes and on chunks arriving in order.
 */
#include "control/protocol.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <cerrno>

#include "base/json/write.h"
#include "base/text/unicode.h"

namespace tovu::control {

namespace asio = boost::asio;

namespace {

// Makes asio return the error code as a value beside the byte count, so the coroutines below
// handle failures without exceptions.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

Error io_error(const boost::system::error_code& error) {
  return Error(error.message(), error.value());
}

constexpr char kHexDigits[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends to `out` as it goes: "4a" adds the byte 74. On a bad digit the bytes decoded so far
// remain, so the caller has to cut them off again.
bool decode_hex(std::string_view text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_value(text[i]);
    const int low = hex_value(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

// Rounds up, so one byte more than two full chunks makes three.
std::uint64_t chunk_count(std::uint64_t bytes) { return (bytes + kChunkBytes - 1) / kChunkBytes; }

}  // namespace

asio::awaitable<Result<std::optional<std::string>>> read_frame(Stream& stream) {
  std::array<unsigned char, 4> header{};
  auto [header_error, header_read] = co_await asio::async_read(stream, asio::buffer(header), kTuple);
  if (header_error) {
    if (header_error == asio::error::eof) {
      // An end of stream before any header byte means that the peer closed between frames,
      // answered as an empty optional. After one to three bytes a frame was cut off, which is an
      // error.
      if (header_read == 0) co_return std::nullopt;
      co_return fail(std::string(kEarlyEof), EPIPE);
    }
    co_return fail(io_error(header_error));
  }
  // The length is big-endian: the bytes 0, 0, 1, 2 give 258. The header holds unsigned bytes, so
  // values above 127 are not sign-extended.
  const std::uint32_t length = std::uint32_t{header[0]} << 24 | std::uint32_t{header[1]} << 16 |
                               std::uint32_t{header[2]} << 8 | std::uint32_t{header[3]};
  // Must come before the payload is allocated, because the length is whatever the peer sent.
  if (length == 0 || length > kMaxFrame) co_return fail(std::string(kInvalidFrameLength), EINVAL);
  std::string payload(length, '\0');
  auto [payload_error, payload_read] = co_await asio::async_read(stream, asio::buffer(payload), kTuple);
  if (payload_error) {
    if (payload_error == asio::error::eof) co_return fail(std::string(kEarlyEof), EPIPE);
    co_return fail(io_error(payload_error));
  }
  co_return std::optional<std::string>(std::move(payload));
}

// Writes the same big-endian prefix that read_frame expects. The length is cut to 32 bits here, so
// the caller checks the size first, as write_frame_text does.
std::string frame_bytes(std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  std::string frame;
  frame.reserve(text.size() + 4);
  frame.push_back(static_cast<char>(length >> 24));
  frame.push_back(static_cast<char>(length >> 16));
  frame.push_back(static_cast<char>(length >> 8));
  frame.push_back(static_cast<char>(length));
  frame.append(text);
  return frame;
}

asio::awaitable<Result<void>> write_frame_text(Stream& stream, std::string_view text) {
  if (text.empty() || text.size() > kMaxFrame) co_return fail(std::string(kFrameLimit), EINVAL);
  // Prefix and text go out in one buffer, which lives in the coroutine until the write ends. Asio
  // requires that no other write starts on the stream meanwhile, or the bytes of two frames could
  // mix.
  const std::string frame = frame_bytes(text);
  auto [error, written] = co_await asio::async_write(stream, asio::buffer(frame), kTuple);
  if (error) co_return fail(io_error(error));
  co_return Result<void>{};
}

asio::awaitable<Result<void>> write_frame(Stream& stream, const json::Value& value) {
  // The text is a named local because write_frame_text takes only a view of it and suspends while
  // writing.
  const std::string text = json::write_compact(value);
  co_return co_await write_frame_text(stream, text);
}

std::string request_too_large(std::size_t bytes) {
  return "Request exceeds the 1 MiB control frame limit (" + std::to_string(bytes) + " of at most " +
         std::to_string(kMaxFrame) + " bytes); nothing was sent";
}

bool valid_name(std::string_view text) {
  return !text.empty() && text.size() <= kMaxNameBytes && !text::has_control(text);
}

// Moves the members out of the parsed object and refuses unknown ones. Values are not judged here:
// a null `id` counts as present and is refused later by validate().
Result<Request> Request::from_frame(std::string_view payload) {
  auto parsed = json::parse(payload, kRequestOptions);
  if (!parsed) return fail(std::move(parsed.error()));
  json::Object* object = parsed->as_object();
  if (!object) return fail("the request is not a JSON object");
  Request request;
  bool has_jsonrpc = false, has_id = false, has_method = false;
  for (auto& [key, value] : *object) {
    if (key == "jsonrpc") {
      if (!value.is_string()) return fail("`jsonrpc` must be a string");
      request.jsonrpc = std::move(*value.as_string());
      has_jsonrpc = true;
    } else if (key == "id") {
      request.id = std::move(value);
      has_id = true;
    } else if (key == "method") {
      if (!value.is_string()) return fail("`method` must be a string");
      request.method = std::move(*value.as_string());
      has_method = true;
    } else if (key == "params") {
      request.params = std::move(value);
    } else if (key == "request_key") {
      // A null leaves request_key empty, the same as leaving the member out; `expected_revision`
      // below works alike.
      if (value.is_string()) {
        request.request_key = std::move(*value.as_string());
      } else if (!value.is_null()) {
        return fail("`request_key` must be a string or null");
      }
    } else if (key == "expected_revision") {
      if (value.is_u64()) {
        request.expected_revision = *value.as_u64();
      } else if (!value.is_null()) {
        return fail("`expected_revision` must be a non-negative integer or null");
      }
    } else {
      return fail("unknown member `" + key + "`");
    }
  }
  if (!has_jsonrpc) return fail("missing member `jsonrpc`");
  if (!has_id) return fail("missing member `id`");
  if (!has_method) return fail("missing member `method`");
  return request;
}

// Runs on a request that from_frame has filled. Absent `params` pass, because the member then
// still has its default value.
Result<void> Request::validate() const {
  if (jsonrpc != "2.0") return fail(R"(`jsonrpc` must be "2.0")");
  if (!id.is_integer() && !id.is_string()) return fail("`id` must be an integer or a string");
  if (!valid_name(method)) return fail("`method` must be 1 to 128 bytes without control characters");
  if (!params.is_null() && !params.is_object()) return fail("`params` must be an object or null");
  if (request_key && !valid_name(*request_key)) {
    return fail("`request_key` must be 1 to 128 bytes without control characters");
  }
  return {};
}

json::Value success(json::Value id, json::Value result) {
  json::Object reply;
  reply.emplace("id", std::move(id));
  reply.emplace("jsonrpc", "2.0");
  reply.emplace("result", std::move(result));
  return json::Value(std::move(reply));
}

// Serializes once and keeps the text, so the chunks are cut from one unchanging string. Without an
// `id` in the response, id_ keeps its default.
Result<ResponseFrames> ResponseFrames::create(const json::Value& response) {
  ResponseFrames frames;
  frames.bytes_ = json::write_compact(response);
  if (frames.bytes_.size() > kMaxContent) return fail(std::string(kContentLimit), EINVAL);
  if (const json::Value* id = response.find("id")) frames.id_ = *id;
  return frames;
}

std::optional<std::string> ResponseFrames::next() {
  if (position_ >= bytes_.size()) return std::nullopt;
  // A response that fits one frame is sent as it is. ResponseDecoder relies on this and refuses
  // chunks that announce kMaxFrame bytes or fewer.
  if (bytes_.size() <= kMaxFrame) {
    position_ = bytes_.size();
    return std::move(bytes_);
  }
  const std::size_t end = std::min(position_ + kChunkBytes, bytes_.size());
  std::string frame;
  // Two hex digits per byte plus space for the members around them. This is only a reservation, so
  // a long id costs at most a reallocation.
  frame.reserve(2 * (end - position_) + 160);
  frame += R"({"chunk":{"bytes":)";
  json::append_u64(frame, bytes_.size());
  frame += R"(,"data":")";
  for (std::size_t i = position_; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(bytes_[i]);
    frame.push_back(kHexDigits[byte >> 4]);
    frame.push_back(kHexDigits[byte & 0x0F]);
  }
  frame += R"(","encoding":"hex","index":)";
  // position_ is a multiple of kChunkBytes at the start of each chunk, so the division is exact:
  // the second chunk starts at kChunkBytes and gets index 1.
  json::append_u64(frame, position_ / kChunkBytes);
  frame += R"(,"total":)";
  json::append_u64(frame, chunk_count(bytes_.size()));
  frame += R"(},"id":)";
  json::append_compact(frame, id_);
  frame += R"(,"jsonrpc":"2.0"})";
  position_ = end;
  return frame;
}

// Answers a value when a response is complete, an empty optional when more chunks are needed, and
// an error for a frame that breaks the rules. The key is the serialized id, which keeps the
// integer 1 and the string "1" apart and treats a missing id as null.
Result<std::optional<json::Value>> ResponseDecoder::accept(json::Value frame) {
  const json::Value* id = frame.find("id");
  const std::string key = id ? json::write_compact(*id) : std::string("null");
  const json::Value* chunk = frame.find("chunk");
  if (!chunk) {
    bool was_pending = false;
    // A whole frame for an id with pending chunks ends that collection and gives its bytes back.
    // Only an error reply may cut a chunked response short this way; any other frame is a failure.
    if (auto found = pending_.find(key); found != pending_.end()) {
      total_ -= found->second.bytes;
      pending_.erase(found);
      was_pending = true;
    }
    if (was_pending && !frame.find("error")) return fail(std::string(kIncompleteChunked));
    return std::optional<json::Value>(std::move(frame));
  }
  const json::Value* index_value = chunk->find("index");
  const json::Value* total_value = chunk->find("total");
  const json::Value* bytes_value = chunk->find("bytes");
  const json::Value* data_value = chunk->find("data");
  const json::Value* encoding = chunk->find("encoding");
  if (!chunk->is_object() || !index_value || !index_value->is_u64() || !total_value ||
      !total_value->is_u64() || !bytes_value || !bytes_value->is_u64() || !data_value ||
      !data_value->is_string()) {
    return fail(std::string(kInvalidChunked));
  }
  const std::uint64_t index = *index_value->as_u64();
  const std::uint64_t total = *total_value->as_u64();
  const std::uint64_t bytes = *bytes_value->as_u64();
  const std::string& data = *data_value->as_string();
  // These bounds protect the arithmetic below: `total` must follow from `bytes`, so an index under
  // it keeps index * kChunkBytes below `bytes` and the later subtraction cannot wrap.
  if (bytes <= kMaxFrame || bytes > kMaxContent || index >= total || total != chunk_count(bytes) ||
      !encoding || !encoding->as_string() || *encoding->as_string() != "hex" ||
      data.size() > kMaxChunkHex) {
    return fail(std::string(kInvalidChunked));
  }
  if (index == 0) {
    // total_ sums the announced sizes of all pending responses, not the bytes received, so the
    // limit holds before the reserve below takes memory.
    if (pending_.contains(key) || total_ + bytes > kMaxPendingChunks) {
      return fail(std::string(kChunkedCapacity));
    }
    total_ += bytes;
    Pending entry;
    entry.bytes = bytes;
    entry.collected.reserve(bytes);
    pending_.emplace(key, std::move(entry));
  }
  auto found = pending_.find(key);
  // A later chunk whose first chunk was not accepted has no entry and is refused.
  if (found == pending_.end()) return fail(std::string(kInvalidChunked));
  Pending& entry = found->second;
  // Full chunks carry kChunkBytes, the last one the rest: with two full chunks and 5 more bytes,
  // index 2 expects 5 bytes, that is 10 hex digits.
  const std::uint64_t expected = std::min<std::uint64_t>(bytes - index * kChunkBytes, kChunkBytes);
  const std::size_t before = entry.collected.size();
  if (entry.bytes != bytes || entry.next != index || data.size() != 2 * expected ||
      !decode_hex(data, entry.collected)) {
    // Drops what decode_hex appended before it failed; `next` has not moved, so the entry is as it
    // was before this chunk.
    entry.collected.resize(before);
    return fail(std::string(kInvalidChunked));
  }
  ++entry.next;
  if (index + 1 < total) return std::optional<json::Value>();
  // The text is moved out and the entry erased before parsing, so a response that fails the checks
  // below leaves nothing pending.
  std::string collected = std::move(entry.collected);
  total_ -= entry.bytes;
  pending_.erase(found);
  auto whole = json::parse(collected, kReadOptions);
  if (!whole) return fail(std::string(kInvalidChunked));
  const json::Value* whole_id = whole->find("id");
  const json::Value* tag = whole->find("jsonrpc");
  const json::Value null_id;
  // The id inside the collected response must equal the id on its chunks, with a missing one
  // counted as null, so chunks sent for one request cannot deliver the answer to another.
  if (!((whole_id ? *whole_id : null_id) == (id ? *id : null_id)) || !tag ||
      !tag->as_string() || *tag->as_string() != "2.0") {
    return fail(std::string(kInvalidChunked));
  }
  return std::optional<json::Value>(std::move(*whole));
}

}  // namespace tovu::control
