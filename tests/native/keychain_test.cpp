// The Keychain items' stores and deletes on the in-process registry: the
// length limits come first, a store replaces the data of an existing item,
// a delete of an absent item succeeds, and interaction is off afterwards.
#include "TovuNative/keychain.h"

#include <gtest/gtest.h>

#include <string>

#include "TovuNative/bridge.h"
#include "TovuNative/keychain_registry.h"

namespace {

namespace keychain = tovu::native::keychain;

// The item's data as a read answers it, or the read's status.
std::string read_secret(const char* name) {
  uint8_t* data = nullptr;
  int32_t length = 0;
  const int32_t status = tovu_secret_read(name, &data, &length, 0);
  if (status != 0) return "status " + std::to_string(status);
  // Copied by length, since the data is not text with a terminator, and before the free that ends
  // its life.
  std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  tovu_native_free(data);
  return bytes;
}

std::string read_identity() {
  uint8_t* data = nullptr;
  int32_t length = 0;
  const int32_t status = tovu_identity_read(&data, &length, 0);
  if (status != 0) return "status " + std::to_string(status);
  std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  tovu_native_free(data);
  return bytes;
}

// The pointer leads into the string itself, so it is good only while that string lives unchanged.
const uint8_t* bytes_of(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(KeychainWrites, StoresWithinTheLengthLimitsOnly) {
  keychain::clear_test_items();
  struct Case {
    bool identity;
    std::size_t length;
    int32_t status;
  };
  // The limits are inclusive: 8192 bytes for the identity and 32768 for a secret pass, while one
  // byte more, or none at all, gives -1.
  const Case cases[] = {{true, 8192, 0},   {true, 8193, -1},   {true, 0, -1},
                        {false, 32768, 0}, {false, 32769, -1}, {false, 0, -1}};
  for (const Case& c : cases) {
    // Cleared for each case, so a refused store cannot appear to succeed through an item left by
    // the case before.
    keychain::clear_test_items();
    const std::string data(c.length, 'x');
    const int32_t status = c.identity ? tovu_identity_write(bytes_of(data), static_cast<int32_t>(c.length))
                                      : tovu_secret_write("summary", bytes_of(data), static_cast<int32_t>(c.length));
    EXPECT_EQ(status, c.status) << c.identity << " " << c.length;
    const std::string stored = c.identity ? read_identity() : read_secret("summary");
    // -25300 is the Keychain's status for an item not found: a refused store must leave nothing
    // behind.
    EXPECT_EQ(stored, c.status == 0 ? data : "status -25300") << c.identity << " " << c.length;
    EXPECT_FALSE(keychain::interaction_allowed());
  }
  EXPECT_EQ(tovu_secret_write("summary", bytes_of("x"), -5), -1);
}

TEST(KeychainWrites, ReplacesAnItemAndDeletesWhetherOrNotItExists) {
  keychain::clear_test_items();
  const std::string first = "first", second = "second";
  ASSERT_EQ(tovu_secret_write("summary", bytes_of(first), 5), 0);
  ASSERT_EQ(tovu_secret_write("summary", bytes_of(second), 6), 0);
  // A second name, to show that the delete below removes only the item it names.
  ASSERT_EQ(tovu_secret_write("other", bytes_of(first), 5), 0);
  EXPECT_EQ(read_secret("summary"), "second");

  EXPECT_EQ(tovu_secret_delete("summary"), 0);
  EXPECT_EQ(read_secret("summary"), "status -25300");
  EXPECT_EQ(read_secret("other"), "first");
  // The item is already gone, and the delete must still report success.
  EXPECT_EQ(tovu_secret_delete("summary"), 0);

  ASSERT_EQ(tovu_identity_write(bytes_of(first), 5), 0);
  EXPECT_EQ(tovu_identity_forget(), 0);
  EXPECT_EQ(read_identity(), "status -25300");
  EXPECT_EQ(tovu_identity_forget(), 0);
  EXPECT_FALSE(keychain::interaction_allowed());
}

TEST(KeychainWrites, AStoreKeepsHowAnExistingItemAnswersReads) {
  keychain::clear_test_items();
  // An existing item that cannot be read without asking the user.
  keychain::put_test_item(keychain::kSecretService, "summary", {.data = "old", .needs_interaction = true});
  const std::string data = "new";
  ASSERT_EQ(tovu_secret_write("summary", bytes_of(data), 3), 0);
  // -25308 is the Keychain's status for interaction not allowed. The store replaced the data but
  // kept the item's need for interaction, so the read gives this status and not "new".
  EXPECT_EQ(read_secret("summary"), "status -25308");
}

}  // namespace
