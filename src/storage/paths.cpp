#include "storage/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace tovu::storage::paths {

namespace {

// The user-database buffer of account_home.
constexpr std::size_t kPasswdBufferSize = 64 * 1024;

// The set-once service data directory. It is filled by one compare-exchange
// and never freed, so a reader on any thread sees either nothing or the
// complete path, for the life of the process.
std::atomic<const std::filesystem::path*> service_data_dir{nullptr};

bool is_absolute_text(const std::string& text) { return !text.empty() && text.front() == '/'; }

std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) parts.push_back(part.native());
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

}  // namespace

Result<std::filesystem::path> account_home() {
  std::vector<char> buffer(kPasswdBufferSize);
  struct passwd entry {};
  struct passwd* found = nullptr;
  const int rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr) {
    return fail("Account home directory unavailable");
  }
  const std::string home = found->pw_dir;
  if (!is_absolute_text(home)) return fail("Account home directory is invalid");
  return std::filesystem::path(home);
}

Result<std::filesystem::path> home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return fail("Home directory is unavailable");
  const std::string text = home;
  if (!is_absolute_text(text)) return fail("Home directory must be absolute");
  return std::filesystem::path(text);
}

Result<void> set_service_data_dir(std::filesystem::path path) {
  if (!is_absolute_text(path.native())) return fail("Service data path must be absolute");
  auto* offered = new std::filesystem::path(std::move(path));
  const std::filesystem::path* empty = nullptr;
  if (!service_data_dir.compare_exchange_strong(empty, offered, std::memory_order_acq_rel)) {
    delete offered;
    return fail("Service paths already initialized");
  }
  return {};
}

Result<std::filesystem::path> mac_data_dir() {
  if (const auto* dir = service_data_dir.load(std::memory_order_acquire)) return *dir;
  auto home = home_dir();
  if (!home) return std::unexpected(std::move(home.error()));
  return *home / ".tovu";
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return components(a) == components(b);
}

}  // namespace tovu::storage::paths
