#include "integrations/mail/header_words.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/base64.h"
#include "base/text/encoding.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::integrations::mail::mime {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

bool all_blank(std::string_view text) {
  for (const char c : text) {
    if (!blank(c)) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Raw bytes: UTF-8 when they are, else GB18030 when they read so.
std::optional<std::string> read_raw(std::string_view bytes) {
  if (text::is_valid_utf8(bytes)) return std::string(bytes);
  static const std::optional<text::Encoding> kGb18030 = text::encoding_for_label("gb18030");
  return text::decode(*kGb18030, bytes);
}

// Text outside encoded words, one blank-separated piece at a time.
void append_raw_text(std::string& out, std::string_view text) {
  if (text::is_valid_utf8(text)) {
    out.append(text);
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && blank(text[end]) == blank(text[i])) ++end;
    const std::string_view piece = text.substr(i, end - i);
    out += read_raw(piece).value_or(text::to_valid_utf8(std::string(piece)));
    i = end;
  }
}

// Base64 as encoders write it in words: the "=" padding may be left out.
std::optional<std::string> b_bytes(std::string_view payload) {
  if (payload.size() % 4 == 1) return std::nullopt;
  std::string padded(payload);
  if (padded.size() % 4 != 0) padded.append(4 - padded.size() % 4, '=');
  std::vector<std::uint8_t> bytes;
  if (!base64::decode_append(padded, bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

// An "=" not followed by two hex digits stands for itself.
std::string q_bytes(std::string_view payload) {
  std::string bytes;
  bytes.reserve(payload.size());
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const char c = payload[i];
    if (c == '_') {
      bytes.push_back(' ');
    } else if (c == '=' && i + 2 < payload.size() && hex_value(payload[i + 1]) >= 0 &&
               hex_value(payload[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(payload[i + 1]) * 16 + hex_value(payload[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

struct Segment {
  std::string_view raw;  // as written
  bool word = false;
  // Of a word: the key adjacent words join by (the encoding's name, else
  // the label in lower case), its decoder, its bytes and, once read, its
  // characters.
  std::string charset;
  std::optional<text::Encoding> encoding;
  std::string bytes;
  std::optional<std::string> text;
};

Segment text_segment(std::string_view raw) {
  Segment segment;
  segment.raw = raw;
  return segment;
}

// The encoded word that starts at `at` ("=?"), if one does and its payload
// decodes.
std::optional<Segment> word_at(std::string_view value, std::size_t at) {
  const std::size_t charset_end = value.find('?', at + 2);
  if (charset_end == std::string_view::npos || charset_end + 2 >= value.size() ||
      value[charset_end + 2] != '?') {
    return std::nullopt;
  }
  const std::string_view charset = value.substr(at + 2, charset_end - at - 2);
  const std::string_view label = charset.substr(0, charset.find('*'));
  if (label.empty() || label.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  const char kind = value[charset_end + 1];
  const std::size_t payload_start = charset_end + 3;
  // The payload ends at the first "?=" (after base64's padding: "==?=");
  // neither B nor Q payloads hold "=?", which starts the next word, so the
  // search never passes one.
  std::size_t end = payload_start;
  while (end + 1 < value.size() && !(value[end] == '?' && value[end + 1] == '=')) {
    const bool ends_next = end + 2 < value.size() && value[end + 2] == '=';
    if (value[end] == '=' && value[end + 1] == '?' && !ends_next) return std::nullopt;
    ++end;
  }
  if (end + 1 >= value.size()) return std::nullopt;
  const std::string_view payload = value.substr(payload_start, end - payload_start);
  Segment segment;
  if (kind == 'B' || kind == 'b') {
    auto bytes = b_bytes(payload);
    if (!bytes) return std::nullopt;
    segment.bytes = std::move(*bytes);
  } else if (kind == 'Q' || kind == 'q') {
    segment.bytes = q_bytes(payload);
  } else {
    return std::nullopt;
  }
  segment.raw = value.substr(at, end + 2 - at);
  segment.word = true;
  segment.encoding = text::encoding_for_label(label);
  segment.charset = segment.encoding ? std::string(segment.encoding->name) : text::ascii_lower(label);
  return segment;
}

std::vector<Segment> segments_of(std::string_view value) {
  std::vector<Segment> segments;
  std::size_t text_start = 0;
  std::size_t at = value.find("=?");
  while (at != std::string_view::npos) {
    std::optional<Segment> word = word_at(value, at);
    if (!word) {
      at = value.find("=?", at + 1);
      continue;
    }
    if (at > text_start) segments.push_back(text_segment(value.substr(text_start, at - text_start)));
    text_start = at + word->raw.size();
    segments.push_back(std::move(*word));
    at = value.find("=?", text_start);
  }
  if (text_start < value.size()) segments.push_back(text_segment(value.substr(text_start)));
  return segments;
}

std::optional<std::string> read_bytes(const Segment& word, std::string_view bytes) {
  return word.encoding ? text::decode(*word.encoding, bytes) : read_raw(bytes);
}

// Blank text between two encoded words.
bool is_gap(const std::vector<Segment>& segments, std::size_t i) {
  return !segments[i].word && i > 0 && i + 1 < segments.size() && segments[i - 1].word &&
         segments[i + 1].word && all_blank(segments[i].raw);
}

// Reads each run of adjacent words of one charset as one: the first word
// takes the run's characters, the others none. A run whose joined bytes do
// not read is read word by word.
void read_words(std::vector<Segment>& segments) {
  std::size_t i = 0;
  while (i < segments.size()) {
    if (!segments[i].word) {
      ++i;
      continue;
    }
    std::vector<std::size_t> run = {i};
    std::string joined = segments[i].bytes;
    std::size_t next = i + 1;
    while (next < segments.size()) {
      const std::size_t word = segments[next].word ? next : is_gap(segments, next) ? next + 1 : segments.size();
      if (word == segments.size() || segments[word].charset != segments[i].charset) break;
      run.push_back(word);
      joined += segments[word].bytes;
      next = word + 1;
    }
    if (std::optional<std::string> text = read_bytes(segments[i], joined)) {
      segments[i].text = std::move(text);
      for (std::size_t k = 1; k < run.size(); ++k) segments[run[k]].text = std::string();
    } else {
      for (const std::size_t k : run) segments[k].text = read_bytes(segments[k], segments[k].bytes);
    }
    i = run.back() + 1;
  }
}

}  // namespace

std::string decode_header_text(std::string_view raw) {
  std::string unfolded;
  unfolded.reserve(raw.size());
  for (const char c : raw) {
    if (c != '\r' && c != '\n') unfolded.push_back(c);
  }
  std::string_view value = unfolded;
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);

  std::vector<Segment> segments = segments_of(value);
  read_words(segments);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    if (segment.word && segment.text) {
      out += *segment.text;
    } else if (is_gap(segments, i) && segments[i - 1].text && segments[i + 1].text) {
      continue;
    } else {
      append_raw_text(out, segment.raw);
    }
  }
  // Decoded, a value may hold line breaks, controls and bidi controls of
  // its own; shown, they would start another line or field (a "From:" line
  // in the subject) or draw the text as other text.
  return text::one_line(out);
}

}  // namespace tovu::integrations::mail::mime
