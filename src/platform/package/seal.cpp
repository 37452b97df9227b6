#include "platform/package/seal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/digest.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/json/value.h"
#include "storage/private_files.h"

namespace tovu::platform::package {
namespace {

// The file's SHA-256, hashed straight from a read-only mapping of it; the
// file is opened without following a link.
Result<std::string> file_hash(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return fail("Cannot read sealed file");
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("Cannot read sealed file");
  }
  // Mapped a window at a time, so that the resident set stays small.
  constexpr std::size_t kWindow = std::size_t{512} << 10;
  digest::Sha256Stream hash;
  const auto size = static_cast<std::size_t>(info.st_size);
  for (std::size_t offset = 0; offset < size; offset += kWindow) {
    const std::size_t length = std::min(kWindow, size - offset);
    void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(offset));
    if (mapped == MAP_FAILED) {
      ::close(fd);
      return fail("Cannot read sealed file");
    }
    hash.update(std::string_view(static_cast<const char*>(mapped), length));
    ::munmap(mapped, length);
  }
  ::close(fd);
  return digest::hex_lower(hash.finish());
}

// Every file below the bundle but its own seal, by relative path.
Result<std::map<std::string, std::string>> hash_tree(const std::filesystem::path& bundle) {
  std::map<std::string, std::string> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(bundle, std::filesystem::directory_options::none, error);
  if (error) return fail("Cannot read sealed bundle");
  const std::string& root = bundle.native();
  const std::size_t prefix = root.size() + (root.ends_with('/') ? 0 : 1);
  for (const auto end = std::filesystem::recursive_directory_iterator(); it != end; it.increment(error)) {
    if (error) return fail("Cannot read sealed bundle");
    const auto status = it->symlink_status(error);
    if (error) return fail("Cannot read sealed bundle");
    // The iterator's paths are the bundle's own path joined with the rest.
    const std::string relative = it->path().string().substr(prefix);
    if (std::filesystem::is_symlink(status)) return fail("Sealed bundles hold no symbolic links");
    if (std::filesystem::is_directory(status)) continue;
    if (!std::filesystem::is_regular_file(status)) return fail("Sealed bundles hold only files");
    if (relative == kSealPath) continue;
    auto hash = file_hash(it->path());
    if (!hash) return fail(hash.error());
    files[relative] = std::move(*hash);
  }
  return files;
}

}  // namespace

Result<void> write_seal(const std::filesystem::path& bundle, std::string_view identifier,
                        const std::optional<std::string>& team_id) {
  auto files = hash_tree(bundle);
  if (!files) return fail(files.error());
  json::Value seal = json::Value::object();
  seal["identifier"] = std::string(identifier);
  seal["team_id"] = team_id ? json::Value(*team_id) : json::Value(nullptr);
  json::Value listed = json::Value::object();
  for (const auto& [path, hash] : *files) listed[path] = hash;
  seal["files"] = std::move(listed);
  std::error_code error;
  std::filesystem::create_directories(bundle / "Contents/_CodeSignature", error);
  if (error) return fail("Cannot write package seal");
  std::ofstream out(bundle / kSealPath, std::ios::binary | std::ios::trunc);
  out << json::write_pretty(seal) << "\n";
  if (!out.flush()) return fail("Cannot write package seal");
  return {};
}

Result<Seal> read_seal(const std::filesystem::path& bundle) {
  auto bytes = storage::private_files::read(bundle / kSealPath, kSealLimit);
  if (!bytes || !*bytes) return fail("Package seal unavailable");
  auto value = json::parse(**bytes);
  if (!value || !value->is_object()) return fail("Invalid package seal");
  Seal seal;
  const json::Value* identifier = value->find("identifier");
  const json::Value* team = value->find("team_id");
  const json::Value* files = value->find("files");
  if (identifier == nullptr || !identifier->is_string() || files == nullptr || !files->is_object() ||
      (team != nullptr && !team->is_null() && !team->is_string()))
    return fail("Invalid package seal");
  seal.identifier = *identifier->as_string();
  if (team != nullptr && team->is_string()) seal.team_id = *team->as_string();
  for (const auto& [path, hash] : *files->as_object()) {
    if (!hash.is_string()) return fail("Invalid package seal");
    seal.files[path] = *hash.as_string();
  }
  seal.code_hash = digest::sha256_hex(**bytes);
  return seal;
}

Result<void> check_seal(const std::filesystem::path& bundle, std::string_view identifier, bool require_team) {
  auto seal = read_seal(bundle);
  if (!seal) return fail(seal.error());
  if (seal->identifier != identifier) return fail("Package seal names another identifier");
  if (require_team && !seal->team_id) return fail("Package seal names no team");
  auto files = hash_tree(bundle);
  if (!files) return fail(files.error());
  if (*files != seal->files) return fail("Package files differ from their seal");
  return {};
}

}  // namespace tovu::platform::package
