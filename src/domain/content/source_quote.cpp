#include "domain/content/source_quote.h"

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::content {
namespace {

// Punctuation next to which white space is not significant: Chinese texts
// and the AI service's quotes of them disagree freely about a space there.
bool is_cjk_punctuation(char32_t c) {
  switch (c) {
    case U'！': case U'（': case U'）': case U'，': case U'：': case U'；':
    case U'？': case U'、': case U'。': case U'【': case U'】':
      return true;
    default:
      return false;
  }
}

bool is_char_boundary(std::string_view text, std::size_t offset) {
  return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

}  // namespace

NormalizedText normalized_with_offsets(std::string_view text) {
  // The normal form is never longer than the text: written in place, then cut.
  NormalizedText out;
  out.text.resize(text.size());
  out.offsets.resize(text.size() + 1);
  char* normal = out.text.data();
  std::size_t* offsets = out.offsets.data();
  std::size_t written = 0;
  constexpr std::size_t kNoRun = std::string_view::npos;
  std::size_t run_start = kNoRun;  // first character of the white space run being skipped
  bool last_is_punctuation = false;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {  // ASCII, most of most texts: no decoding, no punctuation
      if (byte == ' ' || (byte >= '\t' && byte <= '\r')) {
        if (run_start == kNoRun) run_start = at;
      } else {
        if (run_start != kNoRun && written > 0 && !last_is_punctuation) {
          normal[written] = ' ';
          offsets[written++] = run_start;
        }
        run_start = kNoRun;
        normal[written] = static_cast<char>(byte);
        offsets[written++] = at;
        last_is_punctuation = false;
      }
      ++at;
      continue;
    }
    const text::Scalar scalar = text::decode_at(text, at);
    at += scalar.length;
    if (scalar.valid && text::is_white_space(scalar.value)) {
      if (run_start == kNoRun) run_start = scalar.offset;
      continue;
    }
    const bool punctuation = scalar.valid && is_cjk_punctuation(scalar.value);
    if (run_start != kNoRun && written > 0 && !last_is_punctuation && !punctuation) {
      normal[written] = ' ';
      offsets[written++] = run_start;
    }
    run_start = kNoRun;
    // Ill-formed bytes are copied as they are, so every byte maps back.
    for (std::size_t i = 0; i < scalar.length; ++i) {
      normal[written] = text[scalar.offset + i];
      offsets[written++] = scalar.offset + i;
    }
    last_is_punctuation = punctuation;
  }
  offsets[written] = text.size();
  out.text.resize(written);
  out.offsets.resize(written + 1);
  return out;
}

std::optional<std::string_view> match_source_quote(std::string_view source, std::string_view quote) {
  const std::string_view trimmed = text::trim(quote);
  if (trimmed.empty()) return std::nullopt;
  if (const std::size_t at = text::find(source, quote); at != std::string_view::npos) {
    return source.substr(at, quote.size());
  }
  if (const std::size_t at = text::find(source, trimmed); at != std::string_view::npos) {
    return source.substr(at, trimmed.size());
  }
  const NormalizedText normal_quote = normalized_with_offsets(trimmed);
  if (normal_quote.text.empty()) return std::nullopt;
  const NormalizedText normal_source = normalized_with_offsets(source);
  const std::size_t at = text::find(normal_source.text, normal_quote.text);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = normal_source.offsets[at];
  const std::size_t end = normal_source.offsets[at + normal_quote.text.size()];
  if (start > end || !is_char_boundary(source, start) || !is_char_boundary(source, end)) return std::nullopt;
  return source.substr(start, end - start);
}

}  // namespace tovu::domain::content
