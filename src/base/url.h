// URLs read the way browsers read them (the WHATWG URL Standard).
//
// `parse` takes an absolute URL: surrounding blanks and control characters
// and any tab or line break inside are dropped, scheme and domain are
// lower-cased, international domains become their ASCII form, IPv4 and IPv6
// addresses are written canonically, default ports are dropped, "." and ".."
// path segments are resolved and every part is percent-encoded as browsers
// do. A `Url` holds the parts in that serialised form; `href` joins them
// back, `origin` gives the origin of http, https, ws, wss and ftp URLs.
#ifndef TOVU_BASE_URL_H_
#define TOVU_BASE_URL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::url {

struct Url {
  std::string scheme;    // lower case, without the ":"
  std::string username;  // percent-encoded, may be empty
  std::string password;  // percent-encoded, may be empty
  // Absent for URLs such as "mailto:a@b"; empty for "file:///x". Otherwise a
  // domain in ASCII lower case, a dotted IPv4 address, an IPv6 address in
  // brackets, or the percent-encoded host of a non-special scheme.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // absent when not given or the default
  // Serialised: "/a/b" segments, or the opaque path of "mailto:a@b" ("a@b").
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  // http, https, ws, wss, ftp and file.
  bool is_special() const;
  // The whole URL in its canonical text form.
  std::string href() const;
  // scheme "://" host, with ":" port when the port is not the default, for
  // http, https, ws, wss and ftp; nothing (an opaque origin) otherwise.
  std::optional<std::string> origin() const;

  bool operator==(const Url&) const = default;
};

bool is_special_scheme(std::string_view scheme);
// 80 for http and ws, 443 for https and wss, 21 for ftp; nothing otherwise.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// An absolute URL (no base URL). Fails with "invalid URL: <fault>", the
// fault named as the URL Standard names it ("missing-scheme-non-relative-URL",
// "host-missing", "port-out-of-range", "IPv4-too-many-parts", ...).
Result<Url> parse(std::string_view input);

}  // namespace tovu::url

#endif  // TOVU_BASE_URL_H_
