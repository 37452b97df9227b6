/*
 * Decompresses an asset in one call into a buffer of its recorded size.
 */
#include <brotli/decode.h>

#include <cstdint>

#include "desktop/assets.h"

namespace tovu::desktop {

std::string decode_asset(const EmbeddedAsset& asset) {
  std::string out(asset.decoded_size, '\0');
  // Goes in as the room available and comes back as the bytes written, so too short a result fails
  // as well.
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(asset.content.size(), reinterpret_cast<const std::uint8_t*>(asset.content.data()),
                              &size, reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != asset.decoded_size) {
    return {};
  }
  return out;
}

}  // namespace tovu::desktop
