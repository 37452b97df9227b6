// Where the account's home and the data directory are.
//
// `account_home` asks the user database (never HOME); `home_dir` reads HOME.
// The service sets its data directory once at start with
// `set_service_data_dir`; `mac_data_dir` answers that directory, or ".tovu"
// under HOME in processes that never set it (the GUI and the command-line
// tool). The cell is process-wide, set once and safe to read from any thread.
// `same_path` compares two paths as written, without asking the file system.
#ifndef TOVU_STORAGE_PATHS_H_
#define TOVU_STORAGE_PATHS_H_

#include <filesystem>

#include "base/error.h"

namespace tovu::storage::paths {

// The home field of the effective user's entry in the user database.
Result<std::filesystem::path> account_home();

// The HOME variable of the process environment; it must be absolute.
Result<std::filesystem::path> home_dir();

// Fills the process-wide service data directory; only the first call with
// an absolute path succeeds.
Result<void> set_service_data_dir(std::filesystem::path path);

// The service data directory when it is set, otherwise HOME/.tovu.
Result<std::filesystem::path> mac_data_dir();

// True when both name the same path, component by component: separators
// that repeat or end the path do not count, a "." component does.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tovu::storage::paths

#endif  // TOVU_STORAGE_PATHS_H_
