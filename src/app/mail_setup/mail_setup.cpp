#include "app/mail_setup/mail_setup.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "base/context/context.h"
#include "base/digest.h"
#include "base/log.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "domain/model/jobs/mail_config.h"
#include "integrations/mail/connection.h"
#include "integrations/mail/password.h"
#include "integrations/mail/tasks.h"
#include "storage/config/source_variables.h"
#include "storage/config_file.h"
#include "storage/config_file/document.h"
#include "storage/db/attempt_guard.h"
#include "storage/db/database.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/tokens.h"
#include "storage/env_file/store.h"
#include "storage/secrets/names.h"
#include "storage/secrets/secrets.h"

namespace tovu::app::mail_setup {

namespace {

using domain::model::jobs::MailConfig;
using domain::model::jobs::Source;

constexpr std::string_view kManaged = "managed";
constexpr std::string_view kReference = "reference";
constexpr std::size_t kMaxListItems = 50;
constexpr std::size_t kMaxListItemBytes = 200;
constexpr std::array<std::string_view, 5> kFilterLists = {"include_keywords", "exclude_keywords", "urgent_keywords",
                                                          "vip_senders", "muted_senders"};

MailSetupResult outcome(bool saved, bool activated, bool success, std::string message) {
  return MailSetupResult{saved, activated, success, std::move(message)};
}

// The candidate's config: the mail settings and the filter lists (string
// items of 1 to 200 bytes, the first 50), `vip_bypass_quiet` when a bool.
json::Value candidate_config(const MailConfig& mail, const json::Value& draft_config) {
  json::Value config = mail.to_value();
  for (std::string_view name : kFilterLists) {
    json::Array kept;
    const json::Value* given = draft_config.find(name);
    if (given != nullptr && given->as_array() != nullptr) {
      for (const json::Value& item : *given->as_array()) {
        if (kept.size() == kMaxListItems) break;
        const std::string* text = item.as_string();
        if (text != nullptr && !text->empty() && text->size() <= kMaxListItemBytes) kept.emplace_back(*text);
      }
    }
    config[name] = json::Value(std::move(kept));
  }
  if (const json::Value* bypass = draft_config.find("vip_bypass_quiet"); bypass != nullptr && bypass->is_bool()) {
    config["vip_bypass_quiet"] = *bypass;
  }
  return config;
}

Result<void> check_code(std::string_view code) {
  if (text::trim(code).empty()) return fail(std::string(kCodeNotConfigured));
  if (code.size() > kMaxCodeBytes || code.find_first_of("\r\n") != std::string_view::npos) {
    return fail(std::string(kCodeInvalid));
  }
  return {};
}

}  // namespace

json::Value MailSetupResult::to_value() const {
  json::Object object;
  object.emplace("saved", saved);
  object.emplace("activated", activated);
  object.emplace("success", success);
  object.emplace("message", message);
  return json::Value(std::move(object));
}

bool is_not_mail(const std::optional<Source>& source) {
  return source && source->kind != domain::model::jobs::source_kind::mail;
}

Result<std::string> fingerprint_value(Result<std::string> value) {
  if (!value) return value;
  return digest::sha256_hex(*value);
}

boost::asio::awaitable<void> cleanup_credentials(const storage::db::Database& db) {
  auto collected = co_await db.collect_mail_credentials();
  if (!collected) log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
}

boost::asio::awaitable<Result<MailSetupResult>> save_and_activate(core::Core& core, Source draft,
                                                                  std::string password, bool save) {
  const storage::db::Database& db = core.db();
  // The checks of the draft.
  const std::optional<std::uint64_t> expected = context::expected_configuration("source", draft.id);
  if (save) {
    auto revision = co_await db.check_configuration_revision("source", draft.id, expected);
    if (!revision) co_return fail(std::move(revision.error()));
  }
  auto sources = co_await db.sources();
  if (!sources) co_return fail(std::move(sources.error()));
  std::optional<Source> existing;
  if (auto found = std::ranges::find(*sources, draft.id, &Source::id); found != sources->end()) existing = *found;
  if (draft.kind != domain::model::jobs::source_kind::mail || is_not_mail(existing)) {
    co_return fail(std::string(kNotMailEditor));
  }
  if (!existing && !uuid::parse(draft.id)) co_return fail(std::string(kInvalidDraftId));
  auto parsed = MailConfig::from_value(draft.config);
  if (!parsed) co_return fail(std::string(kInvalidConfig));
  MailConfig candidate = std::move(*parsed);
  candidate.id = draft.id;
  if (auto valid = integrations::mail::validate_config(candidate); !valid) co_return fail(std::move(valid.error()));
  const std::string name(text::trim(draft.name));
  if (text::scalar_count(name) > kMaxNameCharacters) co_return fail(std::string(kNameTooLong));
  if (name.empty()) co_return fail(std::string(kNameMissing));

  // The credential.
  const bool with_code = !text::trim(password).empty();
  bool reuses_draft_code = false;
  std::optional<MailConfig> existing_config;
  if (existing) {
    auto read = MailConfig::from_value(existing->config);
    if (read) existing_config = std::move(*read);
  }
  if (!with_code && save) {
    auto uses = co_await db.draft_uses_credential(draft.id, candidate.credential_id, candidate.secret_env);
    if (!uses) co_return fail(std::move(uses.error()));
    reuses_draft_code = *uses;
  }
  if (!with_code && !reuses_draft_code && candidate.credential_mode != kReference && existing) {
    if (!existing_config) co_return fail(std::string(kInvalidExistingConfig));
    candidate.secret_env = existing_config->secret_env;
    candidate.credential_mode = existing_config->credential_mode;
    candidate.credential_id = existing_config->credential_id;
  }
  // A reference may never point at a provider key or a setting: the code
  // would go to this host.
  if (candidate.credential_mode == kReference && storage::config::is_reserved_variable(candidate.secret_env)) {
    co_return fail(std::string(storage::config_file::kVariableInvalid));
  }
  std::optional<storage::env_file::CredentialLease> lease;
  if (const auto& files = db.config_files()) {
    auto taken = files->env()->lease(candidate.secret_env);
    if (!taken) co_return fail(std::move(taken.error()));
    lease.emplace(std::move(*taken));
  }

  // The code to use.
  std::string code;
  if (with_code) {
    code = password;
  } else if (reuses_draft_code || candidate.credential_mode == kReference) {
    auto found = integrations::mail::password(candidate);
    if (!found) co_return fail(std::move(found.error()));
    code = std::move(*found);
  } else if (!existing_config) {
    co_return fail(std::string(kCodeMissing));
  } else {
    auto found = integrations::mail::password(*existing_config);
    if (!found) co_return fail(std::move(found.error()));
    code = std::move(*found);
  }
  if (auto valid = check_code(code); !valid) co_return fail(std::move(valid.error()));

  if (!save) {
    auto tested = co_await integrations::mail::test_connection(candidate, code);
    const bool passed = tested.has_value();
    co_return outcome(false, false, passed, passed ? std::move(*tested) : std::move(tested.error().message));
  }

  // The candidate.
  std::optional<std::string> secret_name;
  if (with_code) {
    auto random = uuid::generate_v4_hyphenated();
    if (!random) co_return fail(std::move(random.error()));
    candidate.credential_mode = std::string(kManaged);
    candidate.credential_id = draft.id + "-" + *random;
    secret_name = std::string(storage::secrets::kMailPrefix) + candidate.credential_id;
    auto variable = storage::secrets::environment_name(*secret_name);
    if (!variable) co_return fail(std::string(kCredentialInvalid));
    candidate.secret_env = std::move(*variable);
  }
  Source source = draft;
  source.name = name;
  source.config = candidate_config(candidate, draft.config);
  source.sensitivity = "normal";
  if (existing) {
    source.created_at = existing->created_at;
    source.token_hint = existing->token_hint;
  }
  const auto& files = db.config_files();
  if (!files) co_return fail(std::string(kCannotFingerprint));
  const std::string test_fingerprint =
      core::sources::mail_test_signature(files->revision_key(), source.config, code);

  // The save.
  auto setup_id = uuid::generate_v4_hyphenated();
  if (!setup_id) co_return fail(std::move(setup_id.error()));
  const std::optional<std::string> operation = context::operation_id();
  storage::db::mail_drafts::Staging staging;
  staging.setup_id = *setup_id;
  staging.source_id = draft.id;
  staging.variable = candidate.secret_env;
  staging.operation_id = operation;
  staging.expected_revision = expected;
  staging.config = source.config;
  if (secret_name) staging.new_credential = storage::db::mail_drafts::NewCredential{*secret_name, code};
  if (auto staged = co_await db.stage_mail_setup(std::move(staging)); !staged) {
    co_return fail(std::move(staged.error()));
  }
  const storage::db::mail_drafts::AttemptGuard guard(db, *setup_id);
  if (secret_name) {
    if (auto written = storage::secrets::set_secret(*secret_name, code); !written) {
      co_return fail(std::move(written.error()));
    }
  }
  auto testing = co_await db.publish_mail_draft(*setup_id, source);
  if (!testing) co_return fail(std::move(testing.error()));
  if (!*testing) {
    auto finished = co_await db.finish_mail_setup(*setup_id, "interrupted");
    if (!finished) co_return fail(std::move(finished.error()));
    co_await cleanup_credentials(db);
    co_return outcome(false, false, false, std::string(kSupersededBeforeTest));
  }
  const std::string expected_code = storage::db::token_hash(code);
  auto tested = co_await integrations::mail::test_connection(candidate, code);
  if (!tested) {
    auto current = co_await db.finish_mail_setup(*setup_id, "failed");
    if (!current) co_return fail(std::move(current.error()));
    co_await cleanup_credentials(db);
    std::string message =
        *current ? std::string(kSavedNotActive) + tested.error().message : std::string(kSupersededAfterTest);
    co_return outcome(true, false, false, std::move(message));
  }
  auto now_code = fingerprint_value(integrations::mail::password(candidate));
  if (!now_code || *now_code != expected_code) {
    auto finished = co_await db.finish_mail_setup(*setup_id, "failed");
    if (!finished) co_return fail(std::move(finished.error()));
    co_await cleanup_credentials(db);
    co_return outcome(true, false, false, std::string(kCodeChanged));
  }
  storage::db::mail_drafts::Activation activation{*setup_id, source, existing, expected, operation, test_fingerprint};
  if (auto published = co_await db.publish_mail_setup(std::move(activation)); !published) {
    auto finished = co_await db.finish_mail_setup(*setup_id, "failed");
    if (!finished) co_return fail(std::move(finished.error()));
    co_await cleanup_credentials(db);
    co_return outcome(true, false, false, std::string(kPublishFailed) + published.error().message);
  }
  co_await cleanup_credentials(db);
  core.credentials_changed(true);
  co_return outcome(true, true, true, std::string(kActivated));
}

}  // namespace tovu::app::mail_setup
