// A fresh private data directory per test, with helpers to read and write
// its `.env` by hand and to open stores on it.
#ifndef TOVU_TESTS_STORAGE_ENV_FILE_FIXTURE_H_
#define TOVU_TESTS_STORAGE_ENV_FILE_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "storage/env_file/store.h"

namespace tovu::storage::env_file {

namespace fs = std::filesystem;

// The message of a failed result, or "ok".
template <class T>
std::string outcome(const Result<T>& result) {
  // Looks only at success, so a `set_value` that answers `false` is "ok" too.
  return result ? "ok" : result.error().message;
}

class EnvFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovu-env-file-XXXXXX").native();
    // mkdtemp fills in the X's in place, after which `pattern` holds the real path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Not created here, so tests can let the store create it or put a link in its place.
    dir_ = root_ / "data";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path env_path() const { return dir_ / ".env"; }

  void write_env(const std::string& bytes) {
    fs::create_directories(dir_);
    std::ofstream out(env_path(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // A missing file reads as an empty string; tests that care check for existence as well.
  std::string read_env() const {
    std::ifstream in(env_path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  static unsigned mode_of(const fs::path& path) {
    struct stat st {};
    // lstat does not follow a link. A missing path gives 0.
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }

  // `process` values override the file in lookups, while `launch` only feeds references inside it.
  // A failed open is recorded and gives null.
  std::shared_ptr<EnvStore> open_store(Variables process = {}, Variables launch = {}) {
    auto store = EnvStore::open(dir_, std::move(process), std::move(launch));
    EXPECT_TRUE(store) << store.error().message;
    return store ? *store : nullptr;
  }

  fs::path root_;
  fs::path dir_;
};

}  // namespace tovu::storage::env_file

#endif  // TOVU_TESTS_STORAGE_ENV_FILE_FIXTURE_H_
