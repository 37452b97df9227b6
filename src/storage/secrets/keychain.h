// The one Keychain read of the secrets module: a named credential that an
// earlier generation of the application kept in the login Keychain, read
// only by the legacy credential migration.
#ifndef TOVU_STORAGE_SECRETS_KEYCHAIN_H_
#define TOVU_STORAGE_SECRETS_KEYCHAIN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::secrets {

inline constexpr std::size_t kMaxKeychainSecret = 32768;

// The text of the account's item, or none when there is no such item.
// `interactive` lets the Keychain ask the user. Fails for an account with a
// NUL ("凭据名称无效"), any other Keychain status ("钥匙串暂不可读，请点击恢复访问（状态码 N）"),
// a success without data ("钥匙串返回了空凭据"), more than 32768 bytes
// ("凭据大小异常") and bytes that are not UTF-8 ("凭据不是有效文本"). The
// Keychain's buffer is zeroed before it is released, whatever its size.
Result<std::optional<std::string>> keychain_secret(std::string_view account, bool interactive);

}  // namespace tovu::storage::secrets

#endif  // TOVU_STORAGE_SECRETS_KEYCHAIN_H_
