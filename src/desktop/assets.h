// The page assets embedded in the GUI executable, found by their key
// ("index.html", "assets/app.js", ...). The build embeds the web front end
// here once it exists; until then the table is empty.
#ifndef TOVU_DESKTOP_ASSETS_H_
#define TOVU_DESKTOP_ASSETS_H_

#include <span>
#include <string_view>

namespace tovu::desktop {

struct EmbeddedAsset {
  std::string_view key;
  std::string_view mime_type;
  std::string_view content;
};

std::span<const EmbeddedAsset> embedded_assets();

// The asset under `key`, or nullptr.
const EmbeddedAsset* find_asset(std::string_view key);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_ASSETS_H_
