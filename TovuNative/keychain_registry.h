// The in-process stand-in for the Keychain's legacy items, which tests fill
// so that the legacy migration meets items, refusals and prompts as it would
// on a machine that still has them. Production code never puts anything in.
//
//   native::keychain::put_test_item(native::keychain::kSecretService, "summary", {.data = "key"});
//   native::keychain::put_test_item(native::keychain::kIdentityService, "owner",
//                                   {.data = profile, .needs_interaction = true});
//
// An item answers its `status`; with status 0 its data (none: a success
// without data). One that needs interaction answers kInteractionNotAllowed
// to a read that does not allow it, as the Keychain does when it would have
// to show a prompt. Every read is recorded with its interaction flag.
#ifndef TOVU_NATIVE_KEYCHAIN_REGISTRY_H_
#define TOVU_NATIVE_KEYCHAIN_REGISTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::native::keychain {

inline constexpr std::string_view kSecretService = "com.vantorq.tovu.release";
inline constexpr std::string_view kIdentityService = "com.vantorq.tovu.release.owner-embedding.v1";
inline constexpr std::string_view kIdentityAccount = "owner";

inline constexpr std::int32_t kItemNotFound = -25300;
inline constexpr std::int32_t kInteractionNotAllowed = -25308;

struct TestItem {
  std::optional<std::string> data{};
  std::int32_t status = 0;
  bool needs_interaction = false;
};

struct TestRead {
  std::string service;
  std::string account;
  bool allow_interaction = false;

  bool operator==(const TestRead&) const = default;
};

void put_test_item(std::string_view service, std::string_view account, TestItem item);
// Removes every item and forgets the reads.
void clear_test_items();
// The reads since the last clear, oldest first.
std::vector<TestRead> test_reads();
// Whether the Keychain's user interaction is allowed right now (only
// during a read that allows it).
bool interaction_allowed();

}  // namespace tovu::native::keychain

#endif  // TOVU_NATIVE_KEYCHAIN_REGISTRY_H_
