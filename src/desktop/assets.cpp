#include "desktop/assets.h"

namespace tovu::desktop {

std::span<const EmbeddedAsset> embedded_assets() { return {}; }

const EmbeddedAsset* find_asset(std::string_view key) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

}  // namespace tovu::desktop
