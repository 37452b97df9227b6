// The page assets embedded in the GUI executable, found by their key
// ("index.html", "assets/app.js", ...). A program embeds a directory with
// the build's tovu_embed_assets(): a generated table of brotli-compressed
// files registers itself before main; a program without one has none.
#ifndef TOVU_DESKTOP_ASSETS_H_
#define TOVU_DESKTOP_ASSETS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tovu::desktop {

struct EmbeddedAsset {
  std::string_view key;
  std::string_view mime_type;
  std::string_view content;  // brotli-compressed
  std::size_t decoded_size = 0;
};

std::span<const EmbeddedAsset> embedded_assets();

// Called once by the generated table, during static initialisation.
void register_assets(std::span<const EmbeddedAsset> assets);

// The asset under `key`, or nullptr.
const EmbeddedAsset* find_asset(std::string_view key);

// The asset's bytes, or empty when they do not decode to their size (the
// window shell's library, which has the brotli decoder, defines it).
std::string decode_asset(const EmbeddedAsset& asset);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_ASSETS_H_
