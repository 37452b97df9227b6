/*
 * Fetches an item's old Keychain value, the face profile through the native bridge and other items
 * through secrets::keychain_secret. The bridge's buffer is copied, zeroed and freed here, so
 * callers receive only a string of their own.
 */
#include "storage/legacy_credentials/legacy_items.h"

#include <fmt/format.h>

#include <cstdint>

#include "TovuNative/bridge.h"
#include "TovuNative/keychain.h"
#include "base/wipe.h"
#include "storage/legacy_credentials/record_file.h"
#include "storage/legacy_credentials/state.h"
#include "storage/secrets/keychain.h"

namespace tovu::storage::legacy_credentials {
namespace {

constexpr std::int32_t kItemNotFound = -25300;

Result<std::optional<std::string>> read_identity(bool interactive) {
  std::uint8_t* buffer = nullptr;
  std::int32_t length = 0;
  const std::int32_t status = tovu_identity_read(&buffer, &length, interactive ? 1 : 0);
  if (status == kItemNotFound) return std::nullopt;
  if (status != 0) return fail(fmt::format("旧身份档案尚未获系统授权（状态码 {}）", status));
  if (buffer == nullptr) return fail("旧身份档案为空");
  // The sign is tested first, because a negative length cast to size_t would become huge. The
  // verdict is only stored, so that an oversized buffer is still zeroed and freed before the
  // failure returns.
  const bool too_large = length < 0 || static_cast<std::size_t>(length) > kProfileLimit;
  std::string bytes;
  if (!too_large) bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
  if (length > 0) wipe::zero(buffer, static_cast<std::size_t>(length));
  tovu_native_free(buffer);
  if (too_large) return fail("旧身份档案大小异常");
  return bytes;
}

}  // namespace

Result<std::optional<std::string>> read_legacy(std::string_view item, bool interactive) {
  if (item == kIdentityItem) return read_identity(interactive);
  return secrets::keychain_secret(item, interactive);
}

}  // namespace tovu::storage::legacy_credentials
