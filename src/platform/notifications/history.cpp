#include "platform/notifications/history.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "base/process/process.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::platform::notifications {

namespace {

constexpr std::string_view kFolders = "/var/folders/";
constexpr std::string_view kPrivateFolders = "/private/var/folders/";
constexpr auto kGetconfTimeout = std::chrono::seconds(5);
constexpr int kBusyTimeoutMs = 350;

std::optional<GetconfAnswer> run_getconf() {
  process::Command command{.program = std::filesystem::path(kGetconfProgram), .arguments = {"DARWIN_USER_DIR"}};
  command.output = process::Capture{};
  auto outcome = process::run(command, kGetconfTimeout);
  if (!outcome || !outcome->exit.code) return std::nullopt;
  return GetconfAnswer{.status = *outcome->exit.code, .output = std::move(outcome->output)};
}

std::optional<std::filesystem::path> home_from_environment() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

}  // namespace

std::vector<std::filesystem::path> candidate_paths_from(const std::optional<std::filesystem::path>& home,
                                                        const GetconfRunner& getconf) {
  std::vector<std::filesystem::path> out;
  if (!home || home->empty()) return out;
  out.push_back(*home / "Library/Group Containers/group.com.apple.usernoted/db2/db");
  out.push_back(*home / "Library/Group Containers/group.com.apple.usernoted/db/db");
  out.push_back(*home /
                "Library/Containers/com.apple.notificationcenterui/Data/Library/Application Support/"
                "NotificationCenter/db2/db");
  const std::optional<GetconfAnswer> answer = getconf ? getconf() : std::nullopt;
  if (!answer || answer->status != 0) return out;
  const std::string decoded = text::to_valid_utf8(answer->output);
  const std::string_view directory = text::trim(decoded);
  const bool under_folders = (directory.size() >= 13 && directory.starts_with(kFolders)) ||
                             (directory.size() >= 21 && directory.starts_with(kPrivateFolders));
  if (!under_folders) return out;
  const std::filesystem::path user_dir{std::string(directory)};
  out.push_back(user_dir / "com.apple.notificationcenter/db2/db");
  out.push_back(user_dir / "com.apple.notificationcenter/db/db");
  return out;
}

std::vector<std::filesystem::path> candidate_paths() { return candidate_paths_from(home_from_environment(), run_getconf); }

Result<storage::db::Connection> open_database(const std::filesystem::path& path) {
  auto connection = storage::db::Connection::open(path, storage::db::OpenMode::read_only_outside);
  if (!connection) return fail(std::move(connection.error()));
  if (auto busy = connection->set_busy_timeout(kBusyTimeoutMs); !busy) return fail(std::move(busy.error()));
  if (auto query_only = connection->execute_batch("PRAGMA query_only = ON;"); !query_only) {
    return fail(std::move(query_only.error()));
  }
  return connection;
}

Result<std::set<std::string>> table_columns(storage::db::Connection& connection, std::string_view table) {
  return storage::db::column_names(connection, "PRAGMA table_info(\"" + std::string(table) + "\")");
}

Result<std::int64_t> page_size(storage::db::Connection& connection) {
  auto size = storage::db::query_nullable_integer(connection, "PRAGMA page_size", {});
  if (!size) return fail(std::move(size.error()));
  if (!*size) return fail(std::string(storage::db::kNoRows));
  return **size;
}

}  // namespace tovu::platform::notifications
