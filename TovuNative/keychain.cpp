#include "TovuNative/keychain.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "TovuNative/keychain_registry.h"

namespace tovu::native::keychain {
namespace {

struct Keychain {
  std::mutex lock;  // held for the whole work of every read
  std::map<std::pair<std::string, std::string>, TestItem, std::less<>> items;
  std::vector<TestRead> reads;
  std::atomic<bool> interaction{false};
};

Keychain& keychain() {
  static Keychain instance;
  return instance;
}

// Allows the user interaction for the duration of one read, then switches
// it off again whatever the outcome.
class InteractionSwitch {
 public:
  InteractionSwitch(Keychain& keychain, bool allow) : keychain_(keychain) {
    keychain_.interaction.store(allow, std::memory_order_release);
  }
  ~InteractionSwitch() { keychain_.interaction.store(false, std::memory_order_release); }
  InteractionSwitch(const InteractionSwitch&) = delete;
  InteractionSwitch& operator=(const InteractionSwitch&) = delete;

 private:
  Keychain& keychain_;
};

std::int32_t copy_data(std::string_view service, std::string_view account, std::uint8_t** out_data,
                       std::int32_t* out_length, std::int32_t allow_interaction) {
  Keychain& chain = keychain();
  std::lock_guard<std::mutex> held(chain.lock);
  const InteractionSwitch interaction(chain, allow_interaction != 0);
  chain.reads.push_back(TestRead{std::string(service), std::string(account), allow_interaction != 0});

  const auto found = chain.items.find(std::pair<std::string, std::string>(service, account));
  if (found == chain.items.end()) return kItemNotFound;
  const TestItem& item = found->second;
  if (item.needs_interaction && allow_interaction == 0) return kInteractionNotAllowed;
  if (item.status != 0) return item.status;
  if (!item.data) return 0;
  const std::string& data = *item.data;
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return -1;
  // malloc(0) may answer null; one byte more keeps a real buffer for an
  // empty item.
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(data.size() + 1));
  if (buffer == nullptr) return -1;
  std::memcpy(buffer, data.data(), data.size());
  *out_data = buffer;
  *out_length = static_cast<std::int32_t>(data.size());
  return 0;
}

constexpr std::int32_t kIdentityLimit = 8192;
constexpr std::int32_t kSecretLimit = 32768;

std::int32_t store_data(std::string_view service, std::string_view account, const std::uint8_t* data,
                        std::int32_t length, std::int32_t limit) {
  if (length < 1 || length > limit || data == nullptr) return -1;
  Keychain& chain = keychain();
  std::lock_guard<std::mutex> held(chain.lock);
  const InteractionSwitch interaction(chain, true);
  std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  const auto key = std::pair<std::string, std::string>(service, account);
  auto found = chain.items.find(key);
  if (found == chain.items.end()) {
    chain.items.emplace(key, TestItem{.data = std::move(bytes)});
  } else {
    found->second.data = std::move(bytes);
  }
  return 0;
}

std::int32_t delete_item(std::string_view service, std::string_view account) {
  Keychain& chain = keychain();
  std::lock_guard<std::mutex> held(chain.lock);
  const InteractionSwitch interaction(chain, true);
  chain.items.erase(std::pair<std::string, std::string>(service, account));
  return 0;
}

}  // namespace

void put_test_item(std::string_view service, std::string_view account, TestItem item) {
  Keychain& chain = keychain();
  std::lock_guard<std::mutex> held(chain.lock);
  chain.items.insert_or_assign(std::pair<std::string, std::string>(service, account), std::move(item));
}

void clear_test_items() {
  Keychain& chain = keychain();
  std::lock_guard<std::mutex> held(chain.lock);
  chain.items.clear();
  chain.reads.clear();
}

std::vector<TestRead> test_reads() {
  Keychain& chain = keychain();
  std::lock_guard<std::mutex> held(chain.lock);
  return chain.reads;
}

bool interaction_allowed() { return keychain().interaction.load(std::memory_order_acquire); }

}  // namespace tovu::native::keychain

namespace keychain = tovu::native::keychain;

extern "C" int32_t tovu_secret_read(const char* name, uint8_t** out_data, int32_t* out_length,
                                    int32_t allow_interaction) {
  return keychain::copy_data(keychain::kSecretService, name, out_data, out_length, allow_interaction);
}

extern "C" int32_t tovu_identity_read(uint8_t** out_data, int32_t* out_length, int32_t allow_interaction) {
  return keychain::copy_data(keychain::kIdentityService, keychain::kIdentityAccount, out_data, out_length,
                             allow_interaction);
}

extern "C" int32_t tovu_secret_write(const char* name, const uint8_t* data, int32_t length) {
  try {
    return keychain::store_data(keychain::kSecretService, name, data, length, keychain::kSecretLimit);
  } catch (...) {
    return -1;
  }
}

extern "C" int32_t tovu_secret_delete(const char* name) {
  try {
    return keychain::delete_item(keychain::kSecretService, name);
  } catch (...) {
    return -1;
  }
}

extern "C" int32_t tovu_identity_write(const uint8_t* data, int32_t length) {
  try {
    return keychain::store_data(keychain::kIdentityService, keychain::kIdentityAccount, data, length,
                                keychain::kIdentityLimit);
  } catch (...) {
    return -1;
  }
}

extern "C" int32_t tovu_identity_forget(void) {
  try {
    return keychain::delete_item(keychain::kIdentityService, keychain::kIdentityAccount);
  } catch (...) {
    return -1;
  }
}
