// The page's manifest (frontend/assets.json) and the checks every embedded
// file passes, so that the page fetches nothing at run time:
//
//   {"files": ["index.html", "src", "styles"],            // below the manifest
//    "vendor": {"vendor/htm/preact/standalone.mjs":        // key
//               "node_modules/htm/preact/standalone.mjs"}} // exact file
//
// A listed folder gives every file below it. A check refuses a bare module
// import, a reference to an outside address ("http:", "https:", "//") and an
// inline script or event handler.
#ifndef TOVU_DESKTOP_ASSET_MANIFEST_H_
#define TOVU_DESKTOP_ASSET_MANIFEST_H_

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::desktop {

// Key -> file, keys in byte order; a missing listed file or folder fails.
Result<std::map<std::string, std::filesystem::path>> read_manifest(const std::filesystem::path& manifest);

// Checks one file's text by its key's extension (.html, .js, .mjs, .css);
// the failure names the key and what was found.
Result<void> check_asset(std::string_view key, std::string_view text);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_ASSET_MANIFEST_H_
