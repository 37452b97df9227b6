/*
 * Turns the host text of a URL into its serialised form. parse_host picks the route: brackets lead
 * to the IPv6 parser and serialiser, hosts of non-special schemes are only checked and
 * percent-encoded, and the rest is decoded, mapped to ASCII and then tested for being an IPv4
 * address. That order matters, since decoding and mapping can both uncover digits, dots or
 * forbidden characters. ICU does the mapping for names that are not plain ASCII or that carry an
 * "xn--" label.
 */
#include "base/url_host.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::url {
namespace {

std::unexpected<Error> invalid(std::string_view fault) {
  return fail("invalid URL: " + std::string(fault));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Also serves the decimal and octal numbers of IPv4, where the caller compares the result with the
// radix. A character that is no digit gives -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_hex_byte(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0F]);
}

// Returns at least one part, so callers may use back() without a check: "" gives one empty part,
// and "a..b" gives "a", "" and "b". The parts are views into the text, which has to outlive them.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// ---- IPv4 -----------------------------------------------------------------

// Numbers beyond every limit are held at this value, so that arbitrarily long
// digit strings neither overflow nor pass.
constexpr std::uint64_t kNumberCeiling = std::uint64_t{1} << 40;

// One part of an IPv4 address: decimal, octal after a leading "0", or
// hexadecimal after "0x"; "0x" alone is zero.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    // With "0x" alone nothing is left, the loop below does not run and the value stays zero.
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = hex_value(c);
    // Digits too large for the radix make the part invalid, so "08" is no number.
    if (digit < 0 || digit >= radix) return std::nullopt;
    // The ceiling times 16 plus 15 still fits in 64 bits, and the ceiling itself lies above the
    // 32-bit limit that parse_ipv4 applies.
    value = std::min(value * radix + static_cast<std::uint64_t>(digit), kNumberCeiling);
  }
  return value;
}

// A domain whose last label (a final empty label aside) is a number is read as
// an IPv4 address, and then has to be a valid one.
bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

// One to four parts; every part but the last is one byte, the last fills the
// remaining bytes ("127.1" is 127.0.0.1, "2130706433" is 127.0.0.1 too).
Result<std::string> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // One final dot is allowed, as in "127.0.0.1."; empty parts elsewhere fail as non-numeric.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return invalid("IPv4-too-many-parts");
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return invalid("IPv4-non-numeric-part");
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return invalid("IPv4-out-of-range-part");
  }
  // Two parts leave three bytes for the last one: in "127.1" it must be below 2 to the power of
  // 24. Four parts leave it one byte.
  const std::size_t last_bytes = 5 - numbers.size();
  if (numbers.back() >= (std::uint64_t{1} << (8 * last_bytes))) return invalid("IPv4-out-of-range-part");

  std::uint64_t address = numbers.back();
  // The leading parts fill the address from the top byte down: "1.2.3" gives 1 << 24 plus 2 << 16
  // plus 3, which is 1.2.0.3.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));

  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

// ---- IPv6 -----------------------------------------------------------------

using Ipv6Address = std::array<std::uint16_t, 8>;

// The text between the brackets: up to eight groups of hexadecimal digits,
// one "::" standing for a run of zero groups, and optionally a dotted IPv4
// address in place of the last two groups.
Result<Ipv6Address> parse_ipv6(std::string_view input) {
  // Starts as zeros, so groups that "::" skips need no writing.
  Ipv6Address address{};
  std::size_t piece = 0;
  // Index of the first group after "::", empty until one is met. The "::" itself takes up one
  // group, hence the increment before the index is stored.
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };

  // A leading colon is only valid as half of "::". The loop below could not tell, as it takes a
  // colon at the start of a group for the second half.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return invalid("IPv6-invalid-compression");
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    // Keeps the writes to address within its eight groups.
    if (piece == 8) return invalid("IPv6-too-many-pieces");
    if (at(p) == ':') {
      if (compress) return invalid("IPv6-multiple-compression");
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // Stops after four digits, so value fits in 16 bits; a fifth digit is then refused as an
    // invalid code point.
    while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return invalid("IPv4-in-IPv6-invalid-code-point");
      // The digits just read as hexadecimal were the first decimal part of an IPv4 address, so the
      // pointer goes back and they are read again.
      p -= length;
      // The IPv4 address fills two groups, so at most six may come before it.
      if (piece > 6) return invalid("IPv4-in-IPv6-too-many-pieces");
      int numbers_seen = 0;
      while (at(p) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) != '.' || numbers_seen >= 4) return invalid("IPv4-in-IPv6-invalid-code-point");
          ++p;
        }
        if (at(p) == -1 || !is_ascii_digit(static_cast<char>(at(p)))) {
          return invalid("IPv4-in-IPv6-invalid-code-point");
        }
        while (at(p) != -1 && is_ascii_digit(static_cast<char>(at(p)))) {
          const unsigned number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return invalid("IPv4-in-IPv6-invalid-code-point");  // a leading zero
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return invalid("IPv4-in-IPv6-out-of-range-part");
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return invalid("IPv4-in-IPv6-too-few-parts");
      // The inner loop consumed the rest of the input, so an IPv4 address can only stand at the
      // end.
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon at the end is refused. In "1::" another colon follows this one, and the
      // next round takes it as the compression.
      if (at(p) == -1) return invalid("IPv6-invalid-code-point");
    } else if (at(p) != -1) {
      return invalid("IPv6-invalid-code-point");
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }

  if (compress) {
    // Moves the groups after "::" to the end, last one first, and brings zeros into the gap. For
    // "1::2" compress is 2 and piece is 3, so one swap takes the 2 from index 2 to index 7.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return invalid("IPv6-too-few-pieces");
  }
  return address;
}

// Lower-case groups without leading zeros; the first longest run of two or
// more zero groups becomes "::".
std::string serialize_ipv6(const Ipv6Address& address) {
  std::optional<std::size_t> compress;
  // Starting at 1 leaves a single zero group written out, and the strict comparison below keeps
  // the first of equally long runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best_length) {
      compress = i;
      best_length = end - i;
    }
    i = end;
  }

  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // The group before the run has already written one colon, so a second completes "::"; at the
      // start both are needed.
      out += i == 0 ? "::" : ":";
      // One less than the run, because the loop adds the last step itself.
      i += best_length - 1;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (address[i] >> shift) & 0xF;
      // Leading zeros are skipped, but the last digit is written regardless, so a zero group gives
      // "0" and 0x0DB8 gives "db8".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kDigits[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// ---- Domains ----------------------------------------------------------------

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  // Domains arrive percent-decoded, so a "%" still present came from a malformed or doubly encoded
  // escape and is refused. Opaque hosts keep theirs.
  return is_forbidden_host_code_point(c) || c < 0x20 || c == '%' || c == 0x7F;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // A "%" without two hex digits after it is copied as it stands.
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

// Without hyphen checks and without DNS length checks: browsers accept
// "a..b", "-a-" and labels longer than 63 bytes.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

const UIDNA* idna() {
  // A UTS #46 instance is immutable once opened and may be shared by threads.
  static const std::unique_ptr<UIDNA, decltype(&uidna_close)> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                    &status);
    // The pointer is initialised once, so a failed opening is remembered as null and later calls
    // fail the same way in uts46_to_ascii.
    if (U_FAILURE(status)) opened = nullptr;
    return std::unique_ptr<UIDNA, decltype(&uidna_close)>(opened, &uidna_close);
  }();
  return instance.get();
}

Result<std::string> uts46_to_ascii(const std::string& domain) {
  const UIDNA* converter = idna();
  if (converter == nullptr) return invalid("domain-to-ASCII");
  // A first guess at the size. On overflow ICU reports the length it needs, and the second attempt
  // uses exactly that.
  std::string out(domain.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(converter, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // ICU reports faults in the name through info.errors while status still shows success, so both
    // have to be checked.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return invalid("domain-to-ASCII");
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return invalid("domain-to-ASCII");
}

bool starts_with_ace_prefix(std::string_view label) {
  // substr shortens itself for labels under four bytes, which then simply do not match.
  return text::equals_ignoring_ascii_case(label.substr(0, 4), "xn--");
}

Result<std::string> domain_to_ascii(const std::string& domain) {
  std::string ascii;
  const bool is_ascii = std::all_of(domain.begin(), domain.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::vector<std::string_view> labels = split_on_dots(domain);
  // A label with the "xn--" prefix goes through ICU even in plain ASCII, because its encoded
  // content has to be validated.
  if (is_ascii && std::none_of(labels.begin(), labels.end(), starts_with_ace_prefix)) {
    // For such a name the UTS #46 mapping is exactly ASCII lower-casing.
    ascii = text::ascii_lower(domain);
  } else {
    Result<std::string> mapped = uts46_to_ascii(domain);
    if (!mapped) return mapped;
    ascii = std::move(*mapped);
  }
  // The mapping drops some characters, so a name made of a soft hyphen alone ends up empty.
  if (ascii.empty()) return invalid("domain-to-ASCII");
  // Checked after the mapping, which can produce characters the input did not show, such as "/"
  // from its fullwidth form.
  if (std::any_of(ascii.begin(), ascii.end(),
                  [](char c) { return is_forbidden_domain_code_point(static_cast<unsigned char>(c)); })) {
    return invalid("domain-invalid-code-point");
  }
  return ascii;
}

// Relies on the caller having refused forbidden characters. Letter case is kept, unlike in
// domains.
std::string parse_opaque_host_unchecked(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) {
      append_hex_byte(out, byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

Result<std::string> parse_host(std::string_view input, bool is_opaque) {
  // Tested before the scheme kind matters, so special and non-special URLs share the IPv6 form.
  // The brackets are cut off here and put back by serialize_ipv6.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return invalid("IPv6-unclosed");
    Result<Ipv6Address> address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(std::move(address.error()));
    return serialize_ipv6(*address);
  }
  if (is_opaque) {
    if (std::any_of(input.begin(), input.end(),
                    [](char c) { return is_forbidden_host_code_point(static_cast<unsigned char>(c)); })) {
      return invalid("host-invalid-code-point");
    }
    return parse_opaque_host_unchecked(input);
  }
  // Ill-formed UTF-8 becomes U+FFFD, as a browser's UTF-8 decoder reads it.
  Result<std::string> ascii = domain_to_ascii(text::to_valid_utf8(percent_decode(input)));
  if (!ascii) return ascii;
  // Judged on the mapped name, so encoded or fullwidth digits count too: "%31.1" is read as "1.1"
  // and becomes 1.0.0.1.
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace tovu::url
