/*
 * Holds one process-wide view of the registered asset table and searches it key by key.
 */
#include "desktop/assets.h"

namespace tovu::desktop {

namespace {

// A local static, so it exists even when another file's static initialiser registers first.
std::span<const EmbeddedAsset>& table() {
  static std::span<const EmbeddedAsset> assets;
  return assets;
}

}  // namespace

std::span<const EmbeddedAsset> embedded_assets() { return table(); }

void register_assets(std::span<const EmbeddedAsset> assets) { table() = assets; }

const EmbeddedAsset* find_asset(std::string_view key) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

}  // namespace tovu::desktop
