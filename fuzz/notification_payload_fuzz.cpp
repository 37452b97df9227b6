// Arbitrary bytes as a notification payload: decoding never crashes, and
// however the references and collections of a crafted property list are
// shaped, it stays within its node budget (a hang shows as a timeout).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/notifications/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace n = tovu::platform::notifications;
  const std::span<const std::uint8_t> bytes(data, size);
  auto fields = n::decode_payload(bytes);
  // The fields are found in the parsed value, so a payload that does not
  // parse yields none.
  if (!n::parse_plist(bytes).has_value() && fields.has_value()) std::abort();
  return 0;
}
