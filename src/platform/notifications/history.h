// Where the system keeps the notification history database and how it is
// opened: read only, in place, never written.
//
//   for (const auto& path : platform::notifications::candidate_paths()) ...
//   auto db = platform::notifications::open_database(path);   // busy 350 ms, query_only
//   auto columns = platform::notifications::table_columns(*db, "record");
//
// The candidates lie under HOME (none without it) and under the per-user
// directory that `getconf DARWIN_USER_DIR` prints, when it prints one under
// /var/folders. All of this blocks: run it on the blocking pool.
#ifndef TOVU_PLATFORM_NOTIFICATIONS_HISTORY_H_
#define TOVU_PLATFORM_NOTIFICATIONS_HISTORY_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "storage/db/connection.h"

namespace tovu::platform::notifications {

inline constexpr std::string_view kGetconfProgram = "/usr/bin/getconf";

// What `getconf DARWIN_USER_DIR` answered: its exit status and standard
// output; none when it could not be run.
struct GetconfAnswer {
  int status = 0;
  std::string output;
};
using GetconfRunner = std::function<std::optional<GetconfAnswer>()>;

// The candidates for a home (none: HOME is unset or empty) and a getconf
// runner, which is asked only with a home.
std::vector<std::filesystem::path> candidate_paths_from(const std::optional<std::filesystem::path>& home,
                                                        const GetconfRunner& getconf);
// HOME and the real getconf.
std::vector<std::filesystem::path> candidate_paths();

Result<storage::db::Connection> open_database(const std::filesystem::path& path);
// The column names of a table (one of the fixed names the reader uses);
// empty when there is no such table.
Result<std::set<std::string>> table_columns(storage::db::Connection& connection, std::string_view table);
Result<std::int64_t> page_size(storage::db::Connection& connection);

}  // namespace tovu::platform::notifications

#endif  // TOVU_PLATFORM_NOTIFICATIONS_HISTORY_H_
