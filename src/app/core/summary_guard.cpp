/*
 * Reads the summary settings and their keys under one hold of the configuration lock and derives a
 * fingerprint or request targets from them. A caller keeps the result of summary_fingerprint and
 * hands it to checked_summary_target, which compares it with the fingerprint of the targets just
 * built.
 */
#include "app/core/summary_guard.h"

#include "app/core/core.h"

namespace tovu::app::core {

namespace {

integrations::services::SecretReader secrets_of(const Core& core) {
  // Captures the core by reference, so the reader must not outlive it.
  return [&core](std::string_view slot) { return core.read_managed_secret(slot); };
}

}  // namespace

boost::asio::awaitable<std::string> summary_fingerprint(Core& core) {
  auto held = co_await core.configuration_lock().lock();
  const domain::model::settings::Settings settings = *core.settings().lock_anyway();
  co_return integrations::services::credentials_fingerprint(settings, secrets_of(core));
}

boost::asio::awaitable<std::expected<integrations::services::SummaryTargets, domain::summary_retry::SummaryFailure>>
checked_summary_target(Core& core, std::optional<std::string> expected_fingerprint) {
  auto held = co_await core.configuration_lock().lock();
  const domain::model::settings::Settings settings = *core.settings().lock_anyway();
  auto targets = integrations::services::summary_target(settings, secrets_of(core));
  if (!targets) co_return std::unexpected(std::move(targets.error()));
  // Without an expected fingerprint the comparison is skipped and the current targets are
  // returned.
  if (expected_fingerprint && *expected_fingerprint != targets->fingerprint) {
    domain::summary_retry::SummaryFailure changed;
    changed.kind = domain::summary_retry::SummaryFailureKind::configuration;
    changed.message = std::string(kSummaryCredentialsChanged);
    co_return std::unexpected(std::move(changed));
  }
  co_return targets;
}

}  // namespace tovu::app::core
