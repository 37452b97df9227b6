/*
 * Looks up a mail source's login secret in the environment store first and in the managed secrets
 * second. Blank values count as absent in both places, and a source in "reference" mode stops
 * after the first.
 */
#include "integrations/mail/password.h"

#include "base/text/unicode.h"
#include "storage/env_file/store.h"
#include "storage/secrets/secrets.h"

namespace tovu::integrations::mail {

Result<std::string> password(const domain::model::jobs::MailConfig& config) {
  if (auto env = storage::env_file::global(); env && !config.secret_env.empty()) {
    if (auto value = (*env)->get(config.secret_env); value && !text::trim(*value).empty()) return std::move(*value);
  }
  if (config.credential_mode == "reference") return fail(std::string(kReferenceMissing));
  // An empty `credential_id` falls back to the source's own id: id "a" alone reads "mail:a".
  const std::string name = "mail:" + (config.credential_id.empty() ? config.id : config.credential_id);
  auto secret = storage::secrets::get_secret(name);
  if (!secret) return fail(std::move(secret.error()));
  if (!*secret || text::trim(**secret).empty()) return fail(std::string(kPasswordMissing));
  return std::move(**secret);
}

}  // namespace tovu::integrations::mail
