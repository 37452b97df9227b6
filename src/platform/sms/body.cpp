#include "platform/sms/body.h"

#include <string_view>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::platform::sms {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMaxArchive = 65'536;
constexpr std::size_t kMaxStringBytes = 30'000;
constexpr std::size_t kMaxCharacters = 10'000;

using namespace std::string_view_literals;

// The exact shapes, byte for byte.
constexpr std::string_view kHeader = "\x04\x0B" "streamtyped" "\x81\xE8\x03\x84\x01\x40\x84\x84\x84"sv;
constexpr std::string_view kChainA =
    "\x12" "NSAttributedString" "\x00\x84\x84\x08" "NSObject" "\x00\x85\x92\x84\x84\x84"sv;
constexpr std::string_view kChainB =
    "\x19" "NSMutableAttributedString" "\x00\x84\x84\x12" "NSAttributedString" "\x00\x84\x84\x08"
    "NSObject" "\x00\x85\x92\x84\x84\x84"sv;
constexpr std::string_view kPlainString = "\x08" "NSString" "\x01"sv;
constexpr std::string_view kMutableString = "\x0F" "NSMutableString" "\x01\x84\x84\x08" "NSString" "\x01"sv;
constexpr std::string_view kMarkerTail = "\x84\x01\x2B"sv;

static_assert(kHeader.size() == 22);
static_assert(kChainA.size() == 37);
static_assert(kChainB.size() == 66);
static_assert(kPlainString.size() == 10);
static_assert(kMutableString.size() == 29);

// Whether `archive` holds `part` at `offset`, wholly inside.
bool holds(Bytes archive, std::size_t offset, std::string_view part) {
  if (offset > archive.size() || archive.size() - offset < part.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (archive[offset + i] != static_cast<std::uint8_t>(part[i])) return false;
  }
  return true;
}

std::uint64_t little_endian(Bytes archive, std::size_t offset, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i) value = (value << 8) | archive[offset + i - 1];
  return value;
}

}  // namespace

std::optional<std::string> decode_typedstream(Bytes archive) {
  if (archive.size() > kMaxArchive || archive.size() < kHeader.size()) return std::nullopt;
  if (!holds(archive, 0, kHeader)) return std::nullopt;
  std::size_t at = kHeader.size();
  std::uint8_t marker = 0;
  if (archive.size() >= 59 && holds(archive, at, kChainA)) {
    at += kChainA.size();
    marker = 0x94;
  } else if (archive.size() >= 88 && holds(archive, at, kChainB)) {
    at += kChainB.size();
    marker = 0x95;
  } else {
    return std::nullopt;
  }
  if (holds(archive, at, kPlainString)) {
    at += kPlainString.size();
  } else if (holds(archive, at, kMutableString)) {
    at += kMutableString.size();
  } else {
    return std::nullopt;
  }
  if (archive.size() - at < 5 || archive[at] != marker || !holds(archive, at + 1, kMarkerTail)) return std::nullopt;
  at += 4;
  const std::uint8_t lead = archive[at++];
  std::uint64_t length = 0;
  if (lead < 0x80) {
    length = lead;
  } else if (lead == 0x81 || lead == 0x82) {
    const std::size_t width = lead == 0x81 ? 2 : 4;
    if (archive.size() - at < width) return std::nullopt;
    length = little_endian(archive, at, width);
    at += width;
  } else {
    return std::nullopt;
  }
  // The string and its terminator lie inside the archive.
  if (length < 1 || length > kMaxStringBytes || archive.size() - at <= length) return std::nullopt;
  if (archive[at + length] != 0x86) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(archive.data() + at), length);
  if (!text::is_valid_utf8(text)) return std::nullopt;
  if (text.find('\0') != std::string::npos || text.find("\xEF\xBF\xBC") != std::string::npos) return std::nullopt;
  if (text::scalar_count(text) > kMaxCharacters) return std::nullopt;
  return text;
}

std::optional<std::pair<std::string, std::string>> message_body(
    const std::optional<std::string>& text, const std::optional<std::string>& sender,
    const std::optional<std::vector<std::uint8_t>>& archive) {
  std::optional<std::string> chosen;
  if (text && !text::trim(*text).empty()) {
    chosen = *text;
  } else if (archive) {
    chosen = decode_typedstream(*archive);
  }
  if (!chosen || !sender) return std::nullopt;
  return std::pair(std::move(*chosen), *sender);
}

}  // namespace tovu::platform::sms
