// The identity profile through the private-file layer: the file limit, the
// cache with the Keychain takeover, forgetting, refreshing and the texts of
// broken locks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TovuNative/keychain_registry.h"
#include "platform/face/face_data.h"
#include "platform/face/identity.h"
#include "storage/legacy_credentials/migration.h"

namespace {

namespace face = tovu::platform::face;
namespace keychain = tovu::native::keychain;
namespace fs = std::filesystem;
using namespace tovu::testing;

// Folds both kinds of answer into one string: the number of stored samples, or the error message.
std::string text(const tovu::Result<std::uint64_t>& status) {
  return status ? std::to_string(*status) : status.error().message;
}

class Identity : public ::testing::Test {
 protected:
  // The cache, the locks and the Keychain items belong to the whole process, so a lock broken by
  // one test would make the next ones fail without this.
  void SetUp() override { reset_identity(); }
};

TEST_F(Identity, TheFileIsReadThroughThePrivateFileLayerWithItsLimit) {
  EXPECT_EQ(text(face::identity_profile_status()), "0");  // no file

  write_owner_file(profile_bytes(3));
  // Refreshing drops the cached answer; without it the status would stay at the 0 read above.
  ASSERT_TRUE(face::refresh_file_identity());
  EXPECT_EQ(text(face::identity_profile_status()), "3");

  // One byte more than 8192. The refresh still succeeds, because the refusal only shows when the
  // status is asked for.
  write_owner_file(std::string(8193, 'x'));
  ASSERT_TRUE(face::refresh_file_identity());
  const auto refused = face::identity_profile_status();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message, "身份档案格式不兼容，请移除后重新录入");  // never decoded

  // An empty file is a valid profile with no samples, not a format error.
  write_owner_file("");
  ASSERT_TRUE(face::refresh_file_identity());
  EXPECT_EQ(text(face::identity_profile_status()), "0");
}

TEST_F(Identity, StoringDecodesFirstAndLeavesTheCacheToTheCaller) {
  EXPECT_EQ(text(face::identity_profile_status()), "0");
  // Eight bytes are fewer than the 13 that precede the first sample in a stored profile, so
  // decoding fails before a file is created.
  EXPECT_EQ(face::store_profile("TOVUFACE").error().message, "身份档案格式不兼容，请移除后重新录入");
  EXPECT_FALSE(fs::exists(owner_file()));
  ASSERT_TRUE(face::store_profile(profile_bytes(2)));
  // A profile takes 13 bytes plus 512 for each sample: 13 + 2 * 512 = 1037.
  EXPECT_EQ(fs::file_size(owner_file()), 1037u);
  EXPECT_EQ(text(face::identity_profile_status()), "0");  // still the cached answer
  ASSERT_TRUE(face::refresh_file_identity());
  EXPECT_EQ(text(face::identity_profile_status()), "2");
}

TEST_F(Identity, APendingKeychainProfileIsCachedAsNotMigratedUntilUnlocked) {
  keychain::put_test_item(keychain::kIdentityService, keychain::kIdentityAccount,
                          {.data = profile_bytes(2), .needs_interaction = true});
  // The automatic run cannot prompt, so the item stays waiting.
  EXPECT_FALSE(tovu::storage::legacy_credentials::migrate_once({}, false));

  EXPECT_EQ(text(face::identity_profile_status()), std::string(face::kNotMigrated));
  // Cached: a file appearing now is not seen.
  write_owner_file(profile_bytes(1));
  EXPECT_EQ(text(face::identity_profile_status()), std::string(face::kNotMigrated));
  // The file has to go before unlocking, since a file that exists takes precedence over the
  // Keychain item and its single sample would be the answer.
  fs::remove(owner_file());

  // Unlocking may prompt, so it can read the waiting item. It writes the profile file and updates
  // the cache as well, which is why the next status needs no refresh.
  EXPECT_EQ(text(face::unlock_identity()), "2");
  EXPECT_EQ(text(face::identity_profile_status()), "2");
  EXPECT_EQ(fs::file_size(owner_file()), 1037u);
  EXPECT_TRUE(keychain::test_reads().back().allow_interaction);
}

TEST_F(Identity, ForgettingLeavesAnEmptyFileAndTheKeychainItem) {
  keychain::put_test_item(keychain::kIdentityService, keychain::kIdentityAccount, {.data = profile_bytes(1)});
  write_owner_file(profile_bytes(4));
  // The file's four samples win over the single one in the Keychain.
  EXPECT_EQ(text(face::identity_profile_status()), "4");
  ASSERT_TRUE(face::forget_identity());
  // The file is emptied and not deleted: an empty file still counts as the user's decision, while
  // a missing one would let the Keychain item be taken over again.
  EXPECT_EQ(fs::file_size(owner_file()), 0u);
  EXPECT_EQ(text(face::identity_profile_status()), "0");
  ASSERT_TRUE(face::refresh_file_identity());
  EXPECT_EQ(text(face::identity_profile_status()), "0");
  EXPECT_EQ(text(face::unlock_identity()), "0");  // the file is authoritative now
  EXPECT_EQ(fs::file_size(owner_file()), 0u);
}

TEST_F(Identity, BrokenLocksAnswerTheirTexts) {
  write_owner_file(profile_bytes(1));
  break_lock(face::identity_lock());
  EXPECT_EQ(face::forget_identity().error().message, "身份服务暂时不可用，请重试");
  EXPECT_EQ(face::unlock_identity().error().message, "身份操作正在进行");
  EXPECT_EQ(face::refresh_file_identity().error().message, "身份操作正在进行");
  // Still 13 + 512 bytes, so forgetting takes the identity lock before it touches the file.
  EXPECT_EQ(fs::file_size(owner_file()), 525u);
  EXPECT_EQ(text(face::identity_profile_status()), "1");  // readers take only the cache lock

  // Only one lock is broken at a time, so that each message can be traced to its own lock.
  face::identity_lock().mend();
  break_lock(face::profile_cache());
  EXPECT_EQ(text(face::identity_profile_status()), "身份档案暂不可读");
  EXPECT_EQ(face::unlock_identity().error().message, "身份档案暂不可读");
  EXPECT_EQ(face::refresh_file_identity().error().message, "身份档案暂不可读");
  // Forgetting empties the file before it reaches the cache.
  EXPECT_EQ(face::forget_identity().error().message, "身份档案暂不可读");
  EXPECT_EQ(fs::file_size(owner_file()), 0u);
}

}  // namespace
