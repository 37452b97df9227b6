// Arbitrary bytes through the IMAP response parser: a buffer fed one byte at
// a time must end in the answer the whole buffer gives, and a complete
// answer must consume a prefix of the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "integrations/mail_protocol/rfc3501.h"

namespace {

namespace mp = tovu::integrations::mail_protocol;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view rest = input;
  // Several responses in a row, as a read loop takes them.
  for (int count = 0; count < 64 && !rest.empty(); ++count) {
    const auto whole = mp::rfc3501::parse_response(rest);
    auto fed = mp::rfc3501::parse_response(rest.substr(0, 0));
    for (std::size_t n = 1; n <= rest.size() && std::holds_alternative<mp::Incomplete>(fed); ++n) {
      fed = mp::rfc3501::parse_response(rest.substr(0, n));
    }
    require(whole.index() == fed.index());
    const auto* done = std::get_if<mp::Complete<mp::ParsedResponse>>(&whole);
    if (!done) break;
    const auto& fed_done = std::get<mp::Complete<mp::ParsedResponse>>(fed);
    require(done->value == fed_done.value);
    require(done->rest.size() < rest.size());
    require(done->rest.data() == rest.data() + (rest.size() - done->rest.size()));
    rest = done->rest;
  }
  return 0;
}
