/*
 * Reads one credential through the native bridge, copies it into a string and hands the bridge's
 * buffer back zeroed.
 */
#include "storage/secrets/keychain.h"

#include <fmt/format.h>

#include <cstdint>

#include "TovuNative/bridge.h"
#include "TovuNative/keychain.h"
#include "base/text/utf8.h"
#include "base/wipe.h"

namespace tovu::storage::secrets {
namespace {

constexpr std::int32_t kItemNotFound = -25300;

// Zeroes the buffer the bridge handed out and releases it.
void release(std::uint8_t* buffer, std::int32_t length) {
  // A negative length would turn into a huge size in the cast, so only a positive one is wiped.
  if (length > 0) wipe::zero(buffer, static_cast<std::size_t>(length));
  tovu_native_free(buffer);
}

}  // namespace

Result<std::optional<std::string>> keychain_secret(std::string_view account, bool interactive) {
  // c_str() ends at the first NUL, so "a\0b" would otherwise look up the account "a".
  if (account.find('\0') != std::string_view::npos) return fail("凭据名称无效");
  const std::string name(account);
  std::uint8_t* buffer = nullptr;
  std::int32_t length = 0;
  const std::int32_t status = tovu_secret_read(name.c_str(), &buffer, &length, interactive ? 1 : 0);
  if (status == kItemNotFound) return std::nullopt;
  if (status != 0) return fail(fmt::format("钥匙串暂不可读，请点击恢复访问（状态码 {}）", status));
  if (buffer == nullptr) return fail("钥匙串返回了空凭据");
  // The sign is tested first, which keeps the cast to an unsigned size meaningful.
  if (length < 0 || static_cast<std::size_t>(length) > kMaxKeychainSecret) {
    release(buffer, length);
    return fail("凭据大小异常");
  }
  std::string text(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
  release(buffer, length);
  if (!text::is_valid_utf8(text)) {
    // The copy holds the same bytes as the released buffer, so it is wiped as well.
    wipe::zero(text);
    return fail("凭据不是有效文本");
  }
  return text;
}

}  // namespace tovu::storage::secrets
