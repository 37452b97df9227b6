// Opening a real configuration file set (with its environment store) in a
// test's data directory.
#ifndef TOVU_TESTS_STORAGE_CONFIG_FILE_FIXTURE_H_
#define TOVU_TESTS_STORAGE_CONFIG_FILE_FIXTURE_H_

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "storage/config_file.h"
#include "storage/env_file/store.h"

namespace tovu::testing {

// The environment store of `dir` with `process` as the launch layer.
inline std::shared_ptr<storage::env_file::EnvStore> open_env(const std::filesystem::path& dir,
                                                           storage::env_file::Variables process = {}) {
  auto env = storage::env_file::EnvStore::open(dir, std::move(process), {});
  if (!env) throw std::runtime_error("env open failed: " + env.error().message);
  return *env;
}

inline storage::config_file::SharedConfigFiles open_config_files(
    const std::filesystem::path& dir, storage::config_file::ConfigFiles::Seed seed = {},
    std::shared_ptr<storage::env_file::EnvStore> env = nullptr) {
  if (!env) env = open_env(dir);
  auto files = storage::config_file::ConfigFiles::open(dir, std::move(seed), std::move(env));
  if (!files) throw std::runtime_error("config open failed: " + files.error().message);
  return *files;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_CONFIG_FILE_FIXTURE_H_
