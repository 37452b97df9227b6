/*
 * Overwrites raw buffers, and strings through the same path.
 */
#include "base/wipe.h"

#include <openssl/crypto.h>

namespace tovu::wipe {

void zero(void* data, std::size_t size) {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

void zero(std::string& text) {
  // Must come before clear(), which sets the size to 0 and would leave nothing to overwrite.
  zero(text.data(), text.size());
  text.clear();
}

}  // namespace tovu::wipe
