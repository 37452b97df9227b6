/*
 * Feeds test items to keychain_secret and to the C bridge reads, then compares both the answers
 * and the recorded reads. The fixture clears the items before and after each test, because they
 * are shared by the whole process. The table test runs its cases in a fixed order, since it later
 * picks entries out of the read log by index.
 */
#include "storage/secrets/keychain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TovuNative/bridge.h"
#include "TovuNative/keychain.h"
#include "TovuNative/keychain_registry.h"

namespace tovu::storage::secrets {
namespace {

namespace keychain = native::keychain;

// The brackets keep an empty secret, "[]", apart from an absent one, "none".
std::string value_of(const Result<std::optional<std::string>>& result) {
  if (!result) return "error: " + result.error().message;
  return result->has_value() ? "[" + **result + "]" : "none";
}

class KeychainSecret : public ::testing::Test {
 protected:
  void SetUp() override { keychain::clear_test_items(); }
  void TearDown() override { keychain::clear_test_items(); }
};

TEST_F(KeychainSecret, AnswersTable) {
  keychain::put_test_item(keychain::kSecretService, "plain", {.data = "k e y"});
  // 32768 bytes is the largest size accepted; the next item is one byte longer and gives the size
  // error.
  keychain::put_test_item(keychain::kSecretService, "largest", {.data = std::string(32768, 'x')});
  keychain::put_test_item(keychain::kSecretService, "too large", {.data = std::string(32769, 'x')});
  keychain::put_test_item(keychain::kSecretService, "not text", {.data = std::string("\xff\xfe")});
  keychain::put_test_item(keychain::kSecretService, "empty", {.data = ""});
  // Data left unset differs from empty data: this item gives an error, while the one above gives
  // "[]".
  keychain::put_test_item(keychain::kSecretService, "no data", {});
  keychain::put_test_item(keychain::kSecretService, "denied", {.status = -25293});
  keychain::put_test_item(keychain::kSecretService, "prompt", {.data = "asked", .needs_interaction = true});
  keychain::put_test_item(keychain::kIdentityService, "summary", {.data = "other service"});
  struct Case {
    // A std::string and not a C string, so that the 8-byte name with a NUL in its middle arrives
    // whole.
    std::string account;
    bool interactive;
    std::string answer;
  };
  const Case cases[] = {
      {"plain", false, "[k e y]"},
      {"largest", false, "[" + std::string(32768, 'x') + "]"},
      {"too large", false, "error: 凭据大小异常"},
      {"not text", false, "error: 凭据不是有效文本"},
      {"empty", false, "[]"},
      {"no data", false, "error: 钥匙串返回了空凭据"},
      {"denied", true, "error: 钥匙串暂不可读，请点击恢复访问（状态码 -25293）"},
      {"prompt", false, "error: 钥匙串暂不可读，请点击恢复访问（状态码 -25308）"},
      {"prompt", true, "[asked]"},
      {"summary", false, "none"},  // only the secret service's items count
      {std::string("bad\0name", 8), false, "error: 凭据名称无效"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(keychain_secret(c.account, c.interactive)), c.answer) << c.account;
  // The interactive cases must leave the process-wide permission switched off again.
  EXPECT_FALSE(keychain::interaction_allowed());
  const auto reads = keychain::test_reads();
  ASSERT_EQ(reads.size(), 10u);  // the name with a NUL never reaches the Keychain
  // Reads are logged in case order from 0, so 7 and 8 are the two "prompt" cases, which differ
  // only in the interactive flag.
  EXPECT_EQ(reads[7], (keychain::TestRead{std::string(keychain::kSecretService), "prompt", false}));
  EXPECT_EQ(reads[8], (keychain::TestRead{std::string(keychain::kSecretService), "prompt", true}));
}

TEST_F(KeychainSecret, AReadOfAnAbsentItemLeavesTheOutParametersAlone) {
  // Sentinel values: any write to the out parameters by a failed read would change the pointer or
  // the 42.
  std::uint8_t marker = 7;
  std::uint8_t* buffer = &marker;
  std::int32_t length = 42;
  EXPECT_EQ(tovu_secret_read("absent", &buffer, &length, 1), keychain::kItemNotFound);
  EXPECT_EQ(buffer, &marker);
  EXPECT_EQ(length, 42);
  EXPECT_EQ(tovu_identity_read(&buffer, &length, 0), keychain::kItemNotFound);
  EXPECT_EQ(buffer, &marker);
  EXPECT_FALSE(keychain::interaction_allowed());
  // Freeing null has to be accepted, as a caller may free without checking whether the read gave a
  // buffer.
  tovu_native_free(nullptr);
}

}  // namespace
}  // namespace tovu::storage::secrets
