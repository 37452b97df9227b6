#include "platform/package/package.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "TovuNative/bridge.h"
#include "TovuNative/signing.h"
#include "base/json/parse.h"
#include "platform/launch/launch.h"
#include "platform/plist.h"
#include "storage/paths.h"

namespace tovu::platform::package {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

Result<std::string> read_limited(const std::filesystem::path& path, std::size_t limit,
                                 std::string_view cannot_inspect, std::string_view too_large,
                                 std::string_view cannot_read) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail(std::string(cannot_inspect));
  if (static_cast<std::uint64_t>(info.st_size) > limit) return fail(std::string(too_large));
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in || out.str().size() > limit) return fail(std::string(cannot_read));
  return out.str();
}

}  // namespace

Result<void> check_path(const std::filesystem::path& path, bool want_directory) {
  const std::string& text = path.native();
  if (text.empty() || text.front() != '/') return fail("Package paths must be canonical absolute paths");
  std::error_code error;
  const auto canonical = std::filesystem::canonical(path, error);
  if (error) return fail("Package path is missing");
  if (!storage::paths::same_path(canonical, path)) return fail("Package paths must be canonical absolute paths");
  for (std::filesystem::path at = canonical;; at = at.parent_path()) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) return fail("Cannot inspect package path");
    if (S_ISLNK(info.st_mode)) return fail("Package paths cannot follow symbolic links");
    if (at == at.root_path()) break;
  }
  struct stat info {};
  if (::lstat(canonical.c_str(), &info) != 0) return fail("Cannot inspect package path");
  if (want_directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
    return fail("Package file type is invalid");
  return {};
}

Result<std::filesystem::path> read_bundle_metadata(const std::filesystem::path& bundle,
                                                   std::string_view identifier,
                                                   std::optional<std::string_view> executable) {
  if (auto checked = check_path(bundle, true); !checked) return fail(checked.error());
  const std::filesystem::path info = bundle / "Contents/Info.plist";
  if (auto checked = check_path(info, false); !checked) return fail(checked.error());
  auto bytes = read_limited(info, kInfoPlistLimit, "Cannot inspect package metadata",
                            "Package metadata exceeds its limit", "Cannot decode package metadata");
  if (!bytes) return fail(bytes.error());
  auto metadata = plist::parse(*bytes);
  if (!metadata) return fail("Cannot decode package metadata");
  if (!metadata->is_object()) return fail("Invalid package metadata");
  const json::Value* id = metadata->find("CFBundleIdentifier");
  if (id == nullptr || !id->is_string() || *id->as_string() != identifier)
    return fail("Package bundle identifier does not match its contract");
  const json::Value* name = metadata->find("CFBundleExecutable");
  if (name == nullptr || !name->is_string()) return fail("Package executable is missing");
  const std::string& text = *name->as_string();
  if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos ||
      text.find('\0') != std::string::npos || (executable && text != *executable))
    return fail("Invalid package executable name");
  const std::filesystem::path program = bundle / "Contents/MacOS" / text;
  if (auto checked = check_path(program, false); !checked) return fail(checked.error());
  return program;
}

Result<void> verify_signature(const std::filesystem::path& bundle, std::string_view identifier,
                              bool development, const Inspector& inspector) {
  std::string requirement = "=identifier \"" + std::string(identifier) + "\"";
  if (!development) requirement += " and anchor apple generic";
  process::Command command;
  command.program = inspector.verifier;
  command.arguments = {"--verify", "--strict", "--deep", "--test-requirement", requirement, bundle.string()};
  launch::clean_environment(command);
  auto child = process::spawn(command);
  if (!child) return fail("Cannot verify package signature");
  const auto deadline = process::Clock::now() + inspector.deadline;
  for (;;) {
    auto ended = child->try_wait();
    if (!ended) {
      child->kill();
      return fail("Cannot inspect package signature verifier");
    }
    if (*ended) {
      if (!(*ended)->success()) return fail("Package signature or sealed resources are invalid");
      return {};
    }
    if (process::Clock::now() >= deadline) {
      child->kill();
      return fail("Package signature verification timed out");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Result<Manifest> inspect(const std::filesystem::path& bundle, bool development, const Inspector& inspector) {
  if (auto checked = check_path(bundle, true); !checked) return fail(checked.error());
  if (!launch::is_app_bundle_name(bundle)) return fail("Expected a Service app bundle");
  if (auto read = read_bundle_metadata(bundle, kIdentifier, "tovu-service"); !read) return fail(read.error());
  const std::filesystem::path manifest_path = bundle / kManifestPath;
  if (auto checked = check_path(manifest_path, false); !checked) return fail(checked.error());
  auto bytes = read_limited(manifest_path, kManifestLimit, kCannotInspectManifest, kManifestTooLarge,
                            kCannotReadManifest);
  if (!bytes) return fail(bytes.error());
  auto manifest = Manifest::decode(*bytes);
  if (!manifest) return fail(manifest.error());
  if (auto checked = check_build_identity(*manifest, development); !checked) return fail(checked.error());
  const std::filesystem::path client = bundle / manifest->client;
  if (auto read = read_bundle_metadata(client, kClientIdentifier, std::nullopt); !read) return fail(read.error());
  if (auto checked = check_path(bundle / manifest->cli, false); !checked) return fail(checked.error());
  for (std::string_view part : {"models", "native"})
    if (auto checked = check_path(bundle / manifest->resources / part, true); !checked) return fail(checked.error());
  if (auto verified = verify_signature(bundle, kIdentifier, development, inspector); !verified)
    return fail(verified.error());
  if (auto verified = verify_signature(client, kClientIdentifier, development, inspector); !verified)
    return fail(verified.error());
  return manifest;
}

Result<SigningIdentity> identity(const std::filesystem::path& bundle) {
  if (bundle.native().find('\0') != std::string::npos) return fail("Invalid signing path");
  char* answer = tovu_code_signing_info(bundle.c_str());
  if (answer == nullptr) return fail("Signing metadata unavailable");
  auto value = json::parse(answer);
  tovu_native_free(answer);
  if (!value || !value->is_object() || value->find("error") != nullptr) return fail("Signing metadata unavailable");
  SigningIdentity identity;
  if (const json::Value* team = value->find("team_id"); team != nullptr && !team->is_null()) {
    const std::string* text = team->as_string();
    bool valid = text != nullptr && text->size() == 10;
    if (valid)
      for (char c : *text)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) valid = false;
    if (!valid) return fail("Invalid signing team");
    identity.team_id = *text;
  }
  const json::Value* hash = value->find("code_hash");
  if (hash == nullptr || !hash->is_string()) return fail("Signing code hash unavailable");
  const std::string& text = *hash->as_string();
  bool valid = text.size() >= 40 && text.size() <= 64;
  for (char c : text)
    if (!is_hex(c)) valid = false;
  if (!valid) return fail("Invalid signing code hash");
  identity.code_hash = text;
  return identity;
}

}  // namespace tovu::platform::package
