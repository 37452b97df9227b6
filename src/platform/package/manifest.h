// The service package manifest, Contents/Resources/service-package.json:
// which layout and contracts the package follows, its identifiers, build
// identity and version, where its parts lie and which database schemas its
// service opens.
//
// decode reads the file's bytes strictly (a closed record: any other key, a
// repeated key, a missing key, null or a wrong type fails) and answers only
// the fixed messages of the package inspection; check_build_identity judges
// the values. Nothing here writes the file; write_json gives the text a
// package build (or a test fixture) puts there.
#ifndef TOVU_PLATFORM_PACKAGE_MANIFEST_H_
#define TOVU_PLATFORM_PACKAGE_MANIFEST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::platform::package {

inline constexpr std::size_t kManifestLimit = 16384;
inline constexpr std::string_view kManifestPath = "Contents/Resources/service-package.json";

// The messages of reading the manifest file.
inline constexpr std::string_view kManifestTooLarge = "Package manifest exceeds its limit";
inline constexpr std::string_view kCannotInspectManifest = "Cannot inspect package manifest";
inline constexpr std::string_view kCannotReadManifest = "Cannot read package manifest";
inline constexpr std::string_view kCannotDecodeManifest = "Cannot decode package manifest";

// The values of a valid package.
inline constexpr std::string_view kLayout = "user-session-service";
inline constexpr std::string_view kIdentifier = "com.vantorq.tovu.release";
inline constexpr std::string_view kClientIdentifier = "com.vantorq.tovu.release.client";
inline constexpr std::string_view kServicePath = "Contents/MacOS/tovu-service";
inline constexpr std::string_view kCliPath = "Contents/MacOS/tovu";
// The service's vision module (OpenCV), which it loads from beside itself.
inline constexpr std::string_view kVisionPath = "Contents/MacOS/tovu-vision.so";
inline constexpr std::string_view kClientPath = "Contents/Helpers/TOVUClient.app";
inline constexpr std::string_view kResourcesPath = "Contents/Resources";
inline constexpr std::uint32_t kNewestDatabaseSchema = 6;

struct Manifest {
  std::uint32_t schema = 0;
  std::string layout;
  std::uint32_t contract = 0;
  std::uint32_t installation_contract = 0;  // 0 when the key is absent
  std::string identifier;
  std::string client_identifier;
  std::string build_id;  // "development" marks a development build
  std::string version;
  bool development = false;
  std::string service;  // the paths are relative to the package root
  std::string cli;
  std::string client;
  std::string resources;
  std::vector<std::uint32_t> supported_database_schemas;

  // The file's bytes: more than kManifestLimit gives kManifestTooLarge, any
  // decoding failure kCannotDecodeManifest (its detail is not shown).
  static Result<Manifest> decode(std::string_view bytes);
  // All fourteen keys in declaration order.
  std::string write_json() const;
  json::Value to_json_value() const;

  bool operator==(const Manifest&) const = default;
};

// The rules a manifest must satisfy, in order, the first failure winning:
// the fixed identity, layout, contracts and paths; build_id and version of 1
// to 128 bytes without control characters; unless development packages are
// allowed, no development build; 1 or more database schemas, each from 1 to
// kNewestDatabaseSchema.
Result<void> check_build_identity(const Manifest& manifest, bool development_allowed);

// The record's table: its reader gives the detailed messages that decode
// does not show.
const domain::record::Table<Manifest>& manifest_table();

}  // namespace tovu::platform::package

#endif  // TOVU_PLATFORM_PACKAGE_MANIFEST_H_
