// The one-time move of legacy credentials into the places the service uses
// now: the keys and mail passwords of the login Keychain into variables of
// the managed .env file, the owner's face profile into identity/owner.bin,
// and the coding-agent hook token of codex-hook.json into
// TOVU_CODEX_HOOK_TOKEN. Progress is kept per item in the migration record,
// so every item moves at most once, a value the user has set meanwhile is
// never overwritten, and what failed can be retried.
//
//   migrate_once(sources, false);          // core start, no Keychain prompt
//   migrate_once(sources, true);           // the user asked: prompts allowed
//   retry_with_reference("mail:a", "TOVU_MAIL_A_PASSWORD", sources);
//
// The automatic run (interactive false) tries every waiting item the first
// time in the life of the data directory, and later only those that wait
// untried ("pending", as a mail source added since), so that each item is
// read once without prompts; it answers the first failure (a hook failure
// first). An interactive run revisits every
// waiting item ("pending", "failed", "attempting") and stops at the first
// one that fails, leaving the rest as they are. Each item is checked first:
// a destination that already has a value makes it "file_present" and
// nothing is read. A failed item logs
// "LEGACY_MIGRATION_PAUSED; remaining items require explicit retry".
//
// Both hold the process-wide migration lock for their whole run, Keychain
// prompts included ("旧凭据迁移正在进行" when it is broken), and need the
// installed environment store ("环境配置尚未初始化"). They block; run them on
// the pool for blocking work. Legacy values are zeroed once used; no message
// or log line carries one.
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_MIGRATION_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_MIGRATION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::legacy_credentials {

inline constexpr std::string_view kHookVariable = "TOVU_CODEX_HOOK_TOKEN";
inline constexpr std::string_view kHookFileName = "codex-hook.json";
inline constexpr std::string_view kUnknownItem = "未知旧凭据类型";

// `sources`: the configured sources; each of kind "mail" wants its password.
Result<void> migrate_once(const std::vector<domain::model::jobs::Source>& sources, bool interactive);

// Migrates one item on the user's request, with Keychain prompts allowed.
// `target`, when given and not empty, becomes the item's destination; it
// must be the item's own variable or, for "mail:" + id, the `secret_env` of
// that mail source among `sources` ("未知旧凭据类型" otherwise, and nothing
// changes).
Result<void> retry_with_reference(std::string_view item, const std::optional<std::string>& target,
                                  const std::vector<domain::model::jobs::Source>& sources);

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_MIGRATION_H_
