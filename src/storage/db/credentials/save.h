// What a save or removal of one provider credential carries
// (Database::save_credential): the new value or its removal, the revision
// the client read, the service origin the key is bound to and, when the
// save also changes them, the settings.
//
// A removal leaves the variable in .env with an empty value. The bound
// origin goes to the credential's companion variable (summary,
// summary_fallback and tts_openai only): not given leaves it as it is, null
// removes it, a text sets it.
#ifndef TOVU_STORAGE_DB_CREDENTIALS_SAVE_H_
#define TOVU_STORAGE_DB_CREDENTIALS_SAVE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/model/settings/settings.h"

namespace tovu::storage::db::credentials {

inline constexpr std::size_t kMaxCredentialBytes = 32768;
// The refusal of a value over kMaxCredentialBytes or with a control
// character (a line break, say); the value is never repeated.
inline constexpr std::string_view kInvalidCredential = "Invalid provider credential; contents hidden";

struct CredentialSave {
  std::string name;
  std::optional<std::string> value;  // none: remove the credential
  std::optional<std::uint64_t> expected_revision;
  std::optional<std::optional<std::string>> destination_origin;  // not given / null / the origin
  std::optional<domain::model::settings::Settings> settings;
};

}  // namespace tovu::storage::db::credentials

#endif  // TOVU_STORAGE_DB_CREDENTIALS_SAVE_H_
