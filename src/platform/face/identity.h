// The owner's identity profile as the service holds it: identity/owner.bin
// of the service data directory (through the private-file layer), the
// process-wide cache every reader goes through, the identity lock that
// keeps identity operations apart, and the one-time takeover of a profile
// an older version kept in the Keychain.
//
//   auto samples = platform::face::identity_profile_status();  // cached
//   auto restored = platform::face::unlock_identity();         // may migrate
//
// All of these block (files, possibly a Keychain prompt). Lock order: the
// identity lock before the cache lock; the readers take only the cache
// lock, so they never wait for a running verification.
#ifndef TOVU_PLATFORM_FACE_IDENTITY_H_
#define TOVU_PLATFORM_FACE_IDENTITY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/face/identity_lock.h"
#include "storage/face/profile.h"

namespace tovu::platform::face {

using storage::face::Embedding;
// The samples, oldest first; none: no profile.
using Profile = std::optional<std::vector<Embedding>>;

inline constexpr std::string_view kProfileUnreadable = "身份档案暂不可读";
inline constexpr std::string_view kNotMigrated = "旧身份档案尚未迁移；请显式迁移一次或重新录入";

// Reads the file; with `allow_migration` a missing file whose Keychain
// profile still waits is migrated first, without it that answers
// kNotMigrated.
Result<Profile> load_profile(bool allow_migration);
// A copy of the cache, loaded (without migration) on first use.
Result<Profile> cached_profile();
// Writes a whole profile file after decoding it; the file is then the
// authoritative copy. The caller updates the cache.
Result<void> store_profile(std::string_view bytes);
// A 0-byte file and an empty cache; the Keychain item stays.
Result<void> forget_identity();
// Loads again, migrating when needed: the number of samples.
Result<std::uint64_t> unlock_identity();
// The next reader loads the file again.
Result<void> refresh_file_identity();
// The cached number of samples, 0 without a profile.
Result<std::uint64_t> identity_profile_status();

// The cache and the identity lock, for the verification and enrolment.
struct ProfileCache {
  std::optional<Result<Profile>> loaded;  // none: not loaded
};
struct IdentityRun {};
BreakableLock<ProfileCache>& profile_cache();
BreakableLock<IdentityRun>& identity_lock();

}  // namespace tovu::platform::face

#endif  // TOVU_PLATFORM_FACE_IDENTITY_H_
