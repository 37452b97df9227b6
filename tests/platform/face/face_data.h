// The process's service data directory for the face tests (set once), and
// a clean identity state before each test: no profile file, no migration
// record, no Keychain items, whole locks and a cache not loaded.
#ifndef TOVU_TESTS_PLATFORM_FACE_FACE_DATA_H_
#define TOVU_TESTS_PLATFORM_FACE_FACE_DATA_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TovuNative/keychain_registry.h"
#include "platform/face/identity.h"
#include "storage/env_file/store.h"
#include "storage/face/profile.h"
#include "storage/legacy_credentials/state.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::testing {

inline const std::filesystem::path& face_data_dir() {
  static const std::filesystem::path* made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovu-face-data-XXXXXX").string();
    auto* dir = new std::filesystem::path(::mkdtemp(pattern.data()));
    std::filesystem::permissions(*dir, std::filesystem::perms::owner_all);
    EXPECT_TRUE(storage::paths::set_service_data_dir(*dir).has_value());
    auto store = storage::env_file::EnvStore::open(*dir, {}, {});
    EXPECT_TRUE(store.has_value());
    if (store) {
      EXPECT_TRUE(storage::env_file::set_global(*store).has_value());
    }
    static std::filesystem::path removed = *dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return dir;
  }();
  return *made;
}

inline std::filesystem::path owner_file() { return storage::face::profile_path(face_data_dir()); }

inline void reset_identity() {
  const auto& dir = face_data_dir();
  std::error_code ignored;
  std::filesystem::remove_all(dir / "identity", ignored);
  std::filesystem::remove(dir / storage::legacy_credentials::kStateFileName, ignored);
  native::keychain::clear_test_items();
  platform::face::identity_lock().mend();
  platform::face::profile_cache().mend();
  EXPECT_TRUE(platform::face::refresh_file_identity().has_value());
}

// A sample pointing along axis `axis`.
inline storage::face::Embedding axis_sample(std::size_t axis) {
  storage::face::Embedding sample{};
  sample[axis] = 1.0f;
  return sample;
}

inline std::string profile_bytes(std::size_t samples) {
  std::vector<storage::face::Embedding> list;
  for (std::size_t i = 0; i < samples; ++i) list.push_back(axis_sample(i));
  return *storage::face::encode_profile(list);
}

inline void write_owner_file(const std::string& bytes) {
  EXPECT_TRUE(storage::private_files::put(owner_file(), bytes).has_value());
}

// Breaks a lock the way production code would: an exception leaves a holder.
template <class Lock>
void break_lock(Lock& lock) {
  try {
    auto held = lock.lock("broken");
    ASSERT_TRUE(held.has_value());
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(lock.broken());
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_PLATFORM_FACE_FACE_DATA_H_
