// The steps of the core start between opening the configuration files and
// returning the core: the legacy credential move, the recovery sweeps, the
// settings as the environment leaves them, and what runs once the core
// exists (built-in sources, usage recording, the coding-agent hook source,
// the mail-test proofs in their keyed form). Core::start (core.cpp) calls
// them in this order; each failing storage call ends the start with its
// text unchanged.
#include "app/core/core.h"
#include "app/core/environment_sources.h"
#include "app/core/legacy_calendar.h"
#include "app/core/sources.h"
#include "base/log.h"
#include "base/uuid.h"
#include "integrations/services/usage_hook.h"
#include "storage/config/overrides.h"
#include "storage/config/validate.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/mail_startup.h"
#include "storage/db/notification_startup.h"
#include "storage/db/queries/counts.h"
#include "storage/db/usage.h"
#include "storage/env_file/store.h"
#include "storage/legacy_credentials/migration.h"

namespace tovu::app::core {

namespace db = storage::db;
using domain::model::settings::Settings;

boost::asio::awaitable<Result<void>> migrate_legacy_credentials(const db::Database& database) {
  auto all = co_await database.sources();
  if (!all) co_return fail(all.error());
  auto* runtime = ::tovu::runtime::Runtime::current();
  auto migrate = [sources = std::move(*all)] { return storage::legacy_credentials::migrate_once(sources, false); };
  auto migrated = co_await runtime->spawn_blocking(std::move(migrate));
  if (!migrated) log::warn("LEGACY_MIGRATION_PENDING; no automatic authorization retry");
  auto operation = uuid::generate_v4_hyphenated();
  if (!operation) co_return fail(operation.error());
  auto bound = co_await database.refresh_source_bindings(std::move(*operation));
  if (!bound) co_return fail(bound.error());
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> recover_rest(const db::Database& database) {
  if (auto done = co_await db::mail_review::recover_mail_reviews(database); !done) co_return done;
  if (auto done = co_await database.recover_batches(); !done) co_return done;
  if (auto done = co_await db::mail_review::redeliver_pending_reviews(database); !done) co_return done;
  if (auto done = co_await db::mail_review::adopt_legacy_mail_drafts(database); !done) co_return done;
  if (auto done = co_await db::mail_review::settle_setup_attempts(database); !done) co_return done;
  // Mail credentials nothing uses any more; the next start tries again.
  if (auto collected = co_await database.collect_mail_credentials(); !collected) {
    log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
  }
  if (auto done = co_await db::notification_policy::consolidate_notifications(database); !done) co_return done;
  auto counts = co_await database.message_counts();
  if (!counts) co_return fail(counts.error());
  if (counts->unspoken > 0) {
    if (auto marked = co_await database.set_backlog_pending(); !marked) co_return marked;
  }
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> prepare_settings(const db::Database& database, Settings& settings) {
  const auto& files = database.config_files();
  if (!files) co_return fail(std::string(sources::kManagedStorageUnavailable));
  if (auto moved = co_await database.migrate_minimax_candidates(settings.speech); !moved) co_return moved;
  if (sync_env_file_origins(settings, *files->env())) {
    (void)co_await database.save_settings(settings, std::nullopt, false, false);
  }
  co_await migrate_legacy_calendar(database, settings, true);
  pin_legacy_origins_before_env_override(settings);
  storage::config::apply_environment(settings);
  if (auto valid = storage::config::validate(settings); !valid) co_return fail(valid.error());
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> finish_start(std::shared_ptr<Core> shared) {
  Core& core = *shared;
  const auto& env = *core.db().config_files()->env();
  if (auto written = co_await write_builtin_sources(core, env); !written) co_return written;
  // The recorder reaches the database through a weak reference to the core
  // (the handle cannot be copied); once the core is gone reports are dropped.
  integrations::services::set_usage_hook([weak = std::weak_ptr<Core>(shared)](db::usage::UsageEvent report) {
    auto core = weak.lock();
    if (!core) return;
    db::usage::usage_hook(core->runtime_handle(), std::shared_ptr<const db::Database>(core, &core->db()))(
        std::move(report));
  });
  if (auto written = co_await write_codex_hook_source(core, env); !written) co_return written;
  if (auto upgraded = co_await sources::upgrade_mail_test_signatures(core); !upgraded) co_return upgraded;
  co_return Result<void>{};
}

}  // namespace tovu::app::core
