// Cutting a source text for the AI service and a spoken text for speech.
//
// `sentences` cuts at a line feed, "!", ";", "?", "！", "；", "？", "。" and
// at a "." followed by white space or the end, never inside a link (from
// "https://", "http://" or "mailto:" up to white space, '"', '<' or '>');
// pieces of white space only are dropped. `speech_parts` packs whole
// sentences into parts of at most `max_chars` characters (a longer sentence
// is a part of its own; two that only a dropped piece parted are kept apart
// by a space unless the first ends with a CJK stop), refusing a sentence
// over 10,000 characters and more than 32 parts. `chunks` cuts a text into chunks of at most
// `max_bytes` (at least 256): the cut goes after the last line feed, ";" or
// CJK stop in the last third of the chunk, never inside a link, and each
// chunk carries up to 180 bytes of its neighbours as context.
// `selected_chunks` keeps the head and the tail when there are more chunks
// than a request may carry. All pure and linear in the text.
#ifndef TOVU_DOMAIN_CONTENT_CHUNKS_H_
#define TOVU_DOMAIN_CONTENT_CHUNKS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tovu::domain::content {

inline constexpr std::size_t kMaxSentenceCharacters = 10'000;
inline constexpr std::size_t kMaxSpeechParts = 32;
inline constexpr std::size_t kMinChunkBytes = 256;
inline constexpr std::size_t kChunkContextBytes = 180;

inline constexpr std::string_view kSentenceTooLong = "单句超过语音安全上限，需精简后重试";
inline constexpr std::string_view kTooManySpeechParts = "语音分段超出资源预算，未截断正文";

// One chunk of a source text; never stored.
struct Chunk {
  std::string text;  // the window: bytes context_start to context_end
  std::uint64_t start = 0;  // the chunk's own range
  std::uint64_t end = 0;
  std::uint64_t context_start = 0;
  std::uint64_t context_end = 0;

  bool operator==(const Chunk&) const = default;
};

// Slices of `text`, in order.
std::vector<std::string_view> sentences(std::string_view text);

Result<std::vector<std::string>> speech_parts(std::string_view text, std::size_t max_chars);

// `max_bytes` below kMinChunkBytes is a caller's fault (asserted).
std::vector<Chunk> chunks(std::string_view text, std::size_t max_bytes);

// The first count/2 chunks and the last count - count/2, or all of them.
std::vector<Chunk> selected_chunks(std::span<const Chunk> all, std::size_t count);

}  // namespace tovu::domain::content

#endif  // TOVU_DOMAIN_CONTENT_CHUNKS_H_
