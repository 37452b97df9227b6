/*
 * Splits an absolute URL into its serialised parts and joins them back. parse cleans the input,
 * then runs a state machine in which a byte can be read again by the next state; buffer collects
 * the piece being read, and segments collects the path until the loop ends. Hosts are handed to
 * parse_host, while the other parts are percent-encoded as they are stored. href and origin work
 * on the stored parts alone and encode nothing, so a Url filled in by hand has to hold encoded
 * text already.
 */
#include "base/url.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/url_host.h"

namespace tovu::url {
namespace {

std::unexpected<Error> invalid(std::string_view fault) {
  return fail("invalid URL: " + std::string(fault));
}

// These take an int so that kEnd can be tested like a byte; being negative, it falls in none of
// the ranges.
bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char ascii_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// ---- Percent-encoding -------------------------------------------------------

// Each part of a URL percent-encodes its own set of bytes; every set holds
// the C0 controls and all bytes above "~" (so UTF-8 is encoded byte by byte).
enum class EncodeSet { kC0Control, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

bool is_in(EncodeSet set, unsigned char c) {
  // This test comes before the switch, so the cases below only see printable ASCII from space to
  // "~". No set contains "%", which is why escapes already present in the input pass unchanged:
  // "%41" stays "%41" and is not encoded twice.
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::kQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::kSpecialQuery:
      return is_in(EncodeSet::kQuery, c) || c == '\'';
    case EncodeSet::kPath:
      // The path set extends the query set, and the user information set extends the path set, so
      // a character added to kQuery also reaches kSpecialQuery, kPath and kUserinfo.
      return is_in(EncodeSet::kQuery, c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
    case EncodeSet::kUserinfo:
      return is_in(EncodeSet::kPath, c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  return true;
}

void append_encoded(std::string& out, int c, EncodeSet set) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Narrowing to a byte also undoes the sign of a char passed as int, so that the shift below
  // gives an index from 0 to 15. A space, 0x20, becomes "%20".
  const auto byte = static_cast<unsigned char>(c);
  if (is_in(set, byte)) {
    out.push_back('%');
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  } else {
    out.push_back(static_cast<char>(byte));
  }
}

// ---- Path segments ----------------------------------------------------------

bool is_single_dot_segment(std::string_view segment) {
  // An encoded dot counts as a dot in either case of its hex digits. The path buffer still holds
  // it as "%2e", since "%" is not encoded again.
  return segment == "." || text::equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || text::equals_ignoring_ascii_case(segment, ".%2e") ||
         text::equals_ignoring_ascii_case(segment, "%2e.") || text::equals_ignoring_ascii_case(segment, "%2e%2e");
}

// "C:" or "C|".
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) &&
         (text[1] == ':' || text[1] == '|');
}

// ".." removes the last segment, except the drive letter that begins a file path.
void shorten(std::vector<std::string>& segments, std::string_view scheme) {
  if (scheme == "file" && segments.size() == 1 && is_windows_drive_letter(segments[0]) &&
      segments[0][1] == ':') {
    return;
  }
  // Surplus ".." segments have nothing to remove, so the path cannot climb above the root.
  if (!segments.empty()) segments.pop_back();
}

// ---- Input ------------------------------------------------------------------

// Without surrounding C0 controls and spaces, without tabs and line breaks
// anywhere, and with ill-formed UTF-8 read as U+FFFD.
std::string clean_input(std::string_view input) {
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  // The repair comes after the removal, so it judges the bytes in the order in which the parser
  // will read them.
  return text::to_valid_utf8(std::move(out));
}

// Transitions lead only to states further down this list. A state that was left is not entered
// again, so stepping the pointer back cannot make the parser loop for ever.
enum class State {
  kSchemeStart,
  kScheme,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kPathOrAuthority,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

// Read in place of a byte past either end of the input. It lies outside 0 to 255, so a NUL byte is
// not mistaken for the end.
constexpr int kEnd = -1;

// Ports beyond 65535 are held at this value while their digits are read.
constexpr unsigned kPortCeiling = 1'000'000;

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  // "file" is special but has no port here, and origin relies on that to treat it as opaque.
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    // A password without a user name still needs the separator, as in "//:pw@host", while a lone
    // user name is written without ":".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && path.starts_with("//")) {
    // Without "/." the first empty segment would read back as a host.
    out += "/.";
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<std::string> Url::origin() const {
  if (!host || !default_port(scheme)) return std::nullopt;  // file and non-special: opaque
  std::string out = scheme + "://" + *host;
  // parse has already dropped default ports; the comparison covers a Url whose port was set
  // directly.
  if (port && port != default_port(scheme)) out += ":" + std::to_string(*port);
  return out;
}

// The basic URL parser of the URL Standard without a base URL: a state
// machine over the bytes of the input, where "pointer" may step back to let
// the next state read a byte again.
Result<Url> parse(std::string_view raw_input) {
  const std::string input = clean_input(raw_input);
  const auto size = static_cast<std::ptrdiff_t>(input.size());
  const auto at = [&](std::ptrdiff_t i) -> int {
    return i >= 0 && i < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(i)]) : kEnd;
  };

  Url url;
  std::vector<std::string> segments;
  std::string buffer;
  bool special = false;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  State state = State::kSchemeStart;

  // The index is signed because states subtract from it. The loop has no condition of its own,
  // since the end of the input is a step the states must see: that is where pending text in buffer
  // gets stored.
  for (std::ptrdiff_t p = 0;; ++p) {
    const int c = at(p);
    switch (state) {
      case State::kSchemeStart:
        if (!is_ascii_alpha(c)) return invalid("missing-scheme-non-relative-URL");
        buffer.push_back(ascii_lower(c));
        state = State::kScheme;
        break;

      case State::kScheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(ascii_lower(c));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          // A moved-from string has an unspecified value, so it is cleared before the next state
          // appends to it.
          buffer.clear();
          special = is_special_scheme(url.scheme);
          if (url.scheme == "file") {
            state = State::kFile;
          } else if (special) {
            state = State::kSpecialAuthoritySlashes;
          } else if (at(p + 1) == '/') {
            state = State::kPathOrAuthority;
            // Skips the first slash, so that kPathOrAuthority looks at the byte after it: a second
            // slash starts an authority, anything else belongs to the path.
            ++p;
          } else {
            url.opaque_path = true;
            state = State::kOpaquePath;
          }
        } else {
          return invalid("missing-scheme-non-relative-URL");
        }
        break;

      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && at(p + 1) == '/') {
          ++p;
        } else {
          --p;
        }
        break;

      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --p;
        }
        break;

      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --p;
        }
        break;

      case State::kAuthority:
        if (c == '@') {
          // Only the last "@" ends the user information; earlier ones belong to it.
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          // With "a@b@h" the first "@" stores "a" as the user name; at the second one buffer is
          // "%40b", which makes it "a%40b".
          for (const char ch : buffer) {
            // Only the first ":" separates user name and password. Later ones are encoded into the
            // password, so "u:p:q@" gives the password "p%3Aq".
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, ch, EncodeSet::kUserinfo);
          }
          buffer.clear();
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          // An "@" followed directly by the end of the authority means user information without a
          // host, for non-special schemes as well.
          if (at_sign_seen && buffer.empty()) return invalid("host-missing");
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::kHost;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kHost:
        // Inside brackets a colon belongs to an IPv6 address; in "[::1]:80" only the last one
        // starts the port.
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return invalid("host-missing");
          Result<std::string> host = parse_host(buffer, !special);
          if (!host) return std::unexpected(std::move(host.error()));
          url.host = std::move(*host);
          buffer.clear();
          state = State::kPort;
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --p;
          if (special && buffer.empty()) return invalid("host-missing");
          Result<std::string> host = parse_host(buffer, !special);
          if (!host) return std::unexpected(std::move(host.error()));
          url.host = std::move(*host);
          buffer.clear();
          state = State::kPathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kPort:
        if (is_ascii_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            unsigned port = 0;
            // The limit is applied at each digit, so the product stays near ten million and cannot
            // wrap round to a valid port: "99999999999" ends at 1000000 and is refused.
            for (const char digit : buffer) port = std::min(port * 10 + static_cast<unsigned>(digit - '0'), kPortCeiling);
            if (port > 65535) return invalid("port-out-of-range");
            // Schemes without a default port compare unequal here, so they keep whatever port was
            // given.
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::kPathStart;
          --p;
        } else {
          return invalid("port-invalid");
        }
        break;

      case State::kFile:
        url.host = "";
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else {
          state = State::kPath;
          --p;
        }
        break;

      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          state = State::kPath;
          --p;
        }
        break;

      case State::kFileHost:
        if (c == kEnd || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          // This branch leaves buffer filled, unlike the two below: kPath reads the delimiter next
          // and stores the drive letter as a segment.
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/x": the drive letter is the first path segment, not a host.
            state = State::kPath;
          } else if (buffer.empty()) {
            url.host = "";
            state = State::kPathStart;
          } else {
            Result<std::string> host = parse_host(buffer, false);
            if (!host) return std::unexpected(std::move(host.error()));
            url.host = *host == "localhost" ? std::string() : std::move(*host);
            buffer.clear();
            state = State::kPathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::kPathStart:
        if (special) {
          state = State::kPath;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?') {
          url.query.emplace();
          state = State::kQuery;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::kFragment;
        } else if (c != kEnd) {
          state = State::kPath;
          if (c != '/') --p;
        }
        break;

      case State::kPath:
        if (c == kEnd || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special && c == '\\');
          if (is_double_dot_segment(buffer)) {
            shorten(segments, url.scheme);
            // A dot segment at the end leaves an empty segment behind, which keeps the final
            // slash: "/a/b/.." becomes "/a/". When a slash follows, the next segment supplies it.
            if (!slash) segments.emplace_back();
          } else if (is_single_dot_segment(buffer)) {
            if (!slash) segments.emplace_back();
          } else {
            if (url.scheme == "file" && segments.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            segments.push_back(std::move(buffer));
          }
          buffer.clear();
          if (c == '?') {
            url.query.emplace();
            state = State::kQuery;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::kFragment;
          }
        } else {
          append_encoded(buffer, c, EncodeSet::kPath);
        }
        break;

      case State::kOpaquePath:
        if (c == '?') {
          url.query.emplace();
          state = State::kQuery;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::kFragment;
        } else if (c == ' ') {
          // A space just before the query or fragment is encoded, so that the
          // path never ends in a bare space that a reader might trim.
          const int next = at(p + 1);
          url.path += next == '?' || next == '#' ? "%20" : " ";
        } else if (c != kEnd) {
          append_encoded(url.path, c, EncodeSet::kC0Control);
        }
        break;

      case State::kQuery:
        if (c == '#') {
          url.fragment.emplace();
          state = State::kFragment;
        } else if (c != kEnd) {
          // The single quote is encoded in queries of special schemes only.
          append_encoded(*url.query, c, special ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        break;

      case State::kFragment:
        if (c != kEnd) append_encoded(*url.fragment, c, EncodeSet::kFragment);
        break;
    }
    // Reached with p at the size only after a state has handled kEnd without stepping back; after
    // a step back p is smaller and the next state gets its turn.
    if (p >= size) break;
  }

  if (!url.opaque_path) {
    // Joined only now, because ".." may remove segments until the path is complete. With no
    // segments the path stays empty.
    for (const std::string& segment : segments) url.path += "/" + segment;
  }
  return url;
}

}  // namespace tovu::url
