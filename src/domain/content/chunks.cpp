/*
 * Splits UTF-8 text along two separate paths. For speech, `link_spans` marks the links,
 * `sentences` cuts around them into views of the caller's text, and `speech_parts` copies those
 * views into owned strings while counting characters. For the AI service, `chunks` proposes a byte
 * cut, lets `preferred_cut` pull it back to a stop and `guard_link` move it off a link, then adds
 * context; `selected_chunks` thins the list. Each path finds links by its own rule, so a change to
 * one does not reach the other.
 */
#include "domain/content/chunks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::content {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool ends_link(char32_t c) { return text::is_white_space(c) || c == '"' || c == '<' || c == '>'; }

// The link spans [start, end) of `text`, in order; each search for the
// three schemes goes on from where it stood, so the scan stays linear.
std::vector<std::pair<std::size_t, std::size_t>> link_spans(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kSchemes = {"https://", "http://", "mailto:"};
  std::array<std::size_t, 3> next{};
  for (std::size_t i = 0; i < kSchemes.size(); ++i) next[i] = text::find(text, kSchemes[i]);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t position = 0;
  for (;;) {
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < kSchemes.size(); ++i) {
      if (next[i] != std::string_view::npos && next[i] < position) {
        next[i] = text::find(text, kSchemes[i], position);
      }
      start = std::min(start, next[i]);
    }
    if (start == std::string_view::npos) break;
    std::size_t end = start;
    while (end < text.size()) {
      const text::Scalar scalar = text::decode_at(text, end);
      if (ends_link(scalar.value)) break;
      end += scalar.length;
    }
    spans.emplace_back(start, end);
    position = end;
  }
  return spans;
}

bool blank(std::string_view piece) { return text::trim(piece).empty(); }

}  // namespace

// Each piece includes its stop, and the white space after a "." opens the next piece: "3.5 kg. Ok"
// gives "3.5 kg." and " Ok". The views are valid only as long as the caller's text.
std::vector<std::string_view> sentences(std::string_view text) {
  const auto spans = link_spans(text);
  std::vector<std::string_view> out;
  std::size_t span = 0;
  std::size_t piece_start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const text::Scalar scalar = text::decode_at(text, i);
    while (span < spans.size() && spans[span].second <= i) ++span;
    const bool in_link = span < spans.size() && spans[span].first <= i;
    bool ends = false;
    if (!in_link) {
      switch (scalar.value) {
        case U'\n': case U'!': case U';': case U'?':
        case U'！': case U'；': case U'？': case U'。':
          ends = true;
          break;
        case U'.': {
          const std::size_t next = i + scalar.length;
          ends = next >= text.size() || text::is_white_space(text::decode_at(text, next).value);
          break;
        }
        default:
          break;
      }
    }
    i += scalar.length;
    if (ends) {
      const std::string_view piece = text.substr(piece_start, i - piece_start);
      // A blank piece is dropped, but `piece_start` still moves past it; `speech_parts` recognises
      // the gap by comparing addresses.
      if (!blank(piece)) out.push_back(piece);
      piece_start = i;
    }
  }
  const std::string_view rest = text.substr(piece_start);
  if (!blank(rest)) out.push_back(rest);
  return out;
}

Result<std::vector<std::string>> speech_parts(std::string_view text, std::size_t max_chars) {
  std::vector<std::string> parts;
  std::string current;
  std::size_t current_chars = 0;
  const char* previous_end = nullptr;
  for (const std::string_view sentence : sentences(text)) {
    const std::size_t chars = text::scalar_count(sentence);
    if (chars > kMaxSentenceCharacters) return fail(std::string(kSentenceTooLong));
    // Where the cut dropped the white space between two sentences of a part
    // as a piece of its own (the line feed of "now.\nThanks"), a space keeps
    // them apart, as a line feed would; a stop of a script written without
    // spaces ("。") needs none. The space counts toward the part's limit.
    bool spaced = false;
    if (!current.empty() && previous_end < sentence.data() && !sentence.empty()) {
      const char32_t last = text::decode_before(current, current.size()).value;
      const char32_t first = text::decode_at(sentence, 0).value;
      spaced = last < 0x2E80 && !text::is_white_space(last) && !text::is_white_space(first);
    }
    // With a limit of 10, "Hello.\nBye" stays one part, as 6 + 1 + 3 = 10; one more letter would
    // open a new part, without the space. An empty `current` takes a sentence of any accepted
    // length, which is how one over the limit gets its own part.
    if (!current.empty() && current_chars + (spaced ? 1 : 0) + chars > max_chars) {
      parts.push_back(std::move(current));
      current.clear();
      current_chars = 0;
      spaced = false;
    }
    if (spaced) {
      current.push_back(' ');
      ++current_chars;
    }
    current.append(sentence);
    current_chars += chars;
    previous_end = sentence.data() + sentence.size();
  }
  if (!current.empty()) parts.push_back(std::move(current));
  // A blank text yields no part and is refused with the same error as one that needs too many.
  if (parts.empty() || parts.size() > kMaxSpeechParts) {
    return fail(std::string(kTooManySpeechParts));
  }
  return parts;
}

namespace {

// The cut after the line feed, ";" or CJK stop nearest to `h` that begins
// at or after `floor_start`; `h` itself when there is none.
std::size_t preferred_cut(std::string_view text, std::size_t a, std::size_t h,
                          std::size_t floor_start) {
  for (std::size_t i = h; i > a;) {
    const text::Scalar scalar = text::decode_before(text, i);
    if (scalar.offset < floor_start) break;
    switch (scalar.value) {
      case U'\n': case U';':
        // The cut falls behind the stop, which stays in this chunk: one byte on here, three for
        // the CJK stops below, their length in UTF-8.
        return scalar.offset + 1;
      case U'。': case U'！': case U'；': case U'？':
        return scalar.offset + 3;
      default:
        break;
    }
    i = scalar.offset;
  }
  return h;
}

bool starts_with_link(std::string_view word) {
  const std::string head = text::ascii_lower(word.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://") ||
         head.starts_with("mailto:");
}

// Moves a cut at `h` that would fall inside a link: back to the link's
// start, or, for a chunk that begins with the link, forward past it.
std::size_t guard_link(std::string_view text, std::size_t a, std::size_t h) {
  std::size_t word_start = a;
  for (std::size_t i = h; i > a;) {
    const text::Scalar scalar = text::decode_before(text, i);
    if (text::is_white_space(scalar.value) || scalar.value == '<' || scalar.value == '>') {
      word_start = i;
      break;
    }
    i = scalar.offset;
  }
  const std::string_view word = text.substr(word_start, h - word_start);
  // The shortest scheme, "mailto:", has seven bytes, so a shorter word is no link. A cut right
  // after a line feed leaves an empty word and also returns here.
  if (word.size() <= 6 || !starts_with_link(word)) return h;
  // In "[label](<target>)" the word is only the target; going back to the "[" keeps label and
  // target in one chunk.
  const std::size_t bracket = text.substr(a, word_start - a).rfind('[');
  if (bracket != std::string_view::npos &&
      text::contains(text.substr(a + bracket, word_start - a - bracket), "](<")) {
    word_start = a + bracket;
  }
  // Ending at `a` would make an empty chunk, so a chunk that opens with the link is extended to
  // the link's end instead and may grow past the `max_bytes` of `chunks`.
  if (word_start > a) return word_start;
  std::size_t end = h;
  while (end < text.size()) {
    const text::Scalar scalar = text::decode_at(text, end);
    if (text::is_white_space(scalar.value) || scalar.value == '>') break;
    end += scalar.length;
  }
  if (text.substr(end, 2) == ">)") end += 2;
  return end;
}

}  // namespace

std::vector<Chunk> chunks(std::string_view text, std::size_t max_bytes) {
  assert(max_bytes >= kMinChunkBytes);
  const std::size_t length = text.size();
  std::vector<Chunk> out;
  std::size_t a = 0;
  while (a < length) {
    std::size_t h = std::min(length, a + max_bytes);
    while (h > a && h < length && is_continuation(text[h])) --h;
    // For a 300-byte proposal starting at 0 the search goes no lower than byte 200, so a stop
    // cannot shrink the chunk below two thirds; a line feed at 250 cuts at 251. A chunk that
    // reaches the end of the text needs no cut.
    if (h < length) h = preferred_cut(text, a, h, a + (2 * (h - a)) / 3);
    // Runs after the stop is chosen, since a ";" may itself stand inside a link.
    if (h < length) h = guard_link(text, a, h);
    // A chunk from 300 to 600 in a text of 1,000 bytes gets the window 120 to 780. Both window
    // ends then move inward to a character boundary, so context may fall a few bytes short of its
    // limit but not exceed it.
    std::size_t context_start = a < kChunkContextBytes ? 0 : a - kChunkContextBytes;
    while (context_start < length && is_continuation(text[context_start])) ++context_start;
    std::size_t context_end = std::min(length, h + kChunkContextBytes);
    while (context_end > 0 && context_end < length && is_continuation(text[context_end])) {
      --context_end;
    }
    Chunk chunk;
    chunk.text = std::string(text.substr(context_start, context_end - context_start));
    chunk.start = a;
    chunk.end = h;
    chunk.context_start = context_start;
    chunk.context_end = context_end;
    out.push_back(std::move(chunk));
    // The next chunk starts where this one ends, so the chunks' own ranges leave no gap and do not
    // overlap; only their windows do.
    a = h;
  }
  return out;
}

std::vector<Chunk> selected_chunks(std::span<const Chunk> all, std::size_t count) {
  if (count >= all.size()) return {all.begin(), all.end()};
  // An odd count gives the tail the extra chunk: 5 of 9 keeps the first two and the last three.
  const std::size_t head = count / 2;
  std::vector<Chunk> out(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(head));
  out.insert(out.end(), all.end() - static_cast<std::ptrdiff_t>(count - head), all.end());
  return out;
}

}  // namespace tovu::domain::content
