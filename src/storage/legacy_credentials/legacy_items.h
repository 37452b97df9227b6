// Reading the value an earlier generation of the application kept in the
// login Keychain for one migration item: the face profile for
// identity:owner, the named credential (account = item name) otherwise.
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_LEGACY_ITEMS_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_LEGACY_ITEMS_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::legacy_credentials {

// The legacy bytes, or none when the Keychain has no such item.
// `interactive` lets the Keychain ask the user. The face profile fails for
// another status ("旧身份档案尚未获系统授权（状态码 N）"), a success
// without data ("旧身份档案为空") and more than 8192 bytes
// ("旧身份档案大小异常"); a credential with the messages of
// secrets::keychain_secret. Callers zero the answer once it is used.
Result<std::optional<std::string>> read_legacy(std::string_view item, bool interactive);

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_LEGACY_ITEMS_H_
