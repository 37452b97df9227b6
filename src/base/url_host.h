// The host of a URL, read the way browsers read it; used by base/url.cpp.
//
// A host in brackets is an IPv6 address. Otherwise a special URL's host is
// percent-decoded and turned into an ASCII domain name by UTS #46 (the IDNA
// mapping browsers use); a domain whose last label is a number is an IPv4
// address in any of its numeric forms. Other schemes keep an opaque host,
// percent-encoded. The answer is the host's serialisation.
#ifndef TOVU_BASE_URL_HOST_H_
#define TOVU_BASE_URL_HOST_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::url {

// `input` is the host as written (non-empty for special URLs); `is_opaque`
// holds for the URLs of non-special schemes. The error names the fault.
Result<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace tovu::url

#endif  // TOVU_BASE_URL_HOST_H_
