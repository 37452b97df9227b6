// The data directory of a test program's one core: a private temporary
// folder removed when the program ends, made the service data directory,
// with the process-wide environment store (the given launch variables) and
// the log folder.
//
//   const std::filesystem::path dir = testing::core_data_dir("tovu-core", launch());
#ifndef TOVU_TESTS_SUPPORT_CORE_DATA_DIR_H_
#define TOVU_TESTS_SUPPORT_CORE_DATA_DIR_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::testing {

inline std::filesystem::path core_data_dir(const std::string& prefix, const storage::env_file::Variables& launch) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  // Once per program: the directory goes when the program ends.
  static struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } cleanup;
  cleanup.dir = dir;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  EXPECT_TRUE(storage::paths::set_service_data_dir(dir).has_value());
  auto env = storage::env_file::EnvStore::open(dir, launch, launch);
  EXPECT_TRUE(env.has_value());
  EXPECT_TRUE(storage::env_file::set_global(*env).has_value());
  EXPECT_TRUE(storage::private_files::directory(dir / "logs").has_value());
  return dir;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_CORE_DATA_DIR_H_
