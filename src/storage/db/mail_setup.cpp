// The mail setup flow's saves: staging an attempt, publishing its draft
// for the test, and making the tested candidate the live source. Attempts,
// drafts and owned credentials are those of mail_drafts.h.
#include <optional>
#include <string>
#include <utility>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/db/automation.h"
#include "storage/db/config_change.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_credentials.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/operations.h"
#include "storage/db/revisions.h"
#include "storage/db/sources.h"
#include "storage/env_file/store.h"
#include "storage/secrets/names.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Source;

// Whether the attempt is the source's newest.
Result<bool> is_newest(Connection& connection, std::string_view source_id,
                       std::string_view setup_id) {
  // Compares sequence numbers within the source: with attempts 4 and 7, attempt 4 gets false and 7
  // gets true. An id without a row makes the inner select NULL, so no row compares as newer and
  // the answer is true; publish_mail_draft catches that case by the row count of its UPDATE.
  auto newest = query_bool(connection,
                           "SELECT NOT EXISTS(SELECT 1 FROM mail_setup_attempts WHERE source_id=?1 "
                           "AND sequence>(SELECT sequence FROM mail_setup_attempts WHERE id=?2))",
                           {source_id, setup_id});
  if (!newest) return fail(std::move(newest.error()));
  return newest->value_or(false);
}

// Whether the attempt may still be activated: the source's draft is its
// own and no newer attempt exists.
Result<bool> is_current_attempt(Connection& connection, std::string_view source_id,
                                std::string_view setup_id) {
  // The draft row in meta is the one publish_mail_draft writes, with its setup_id inside the JSON.
  // Activation deletes that row, so activating the same attempt a second time gets false here. The
  // sequence test is still needed, because a newer attempt may be staged before it has published a
  // draft of its own.
  auto current = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM meta WHERE key=?1 AND json_extract(value,'$.setup_id')=?2) AND "
      "NOT EXISTS(SELECT 1 FROM mail_setup_attempts WHERE source_id=?3 AND sequence>(SELECT "
      "sequence FROM mail_setup_attempts WHERE id=?2))",
      {mail_drafts::draft_key(source_id), setup_id, source_id});
  if (!current) return fail(std::move(current.error()));
  return current->value_or(false);
}

// The new managed credential's owned row, after the checks that it is the
// setup's own and that no value of its variable exists yet.
Result<void> own_new_credential(Connection& connection,
                                const config_file::SharedConfigFiles& files,
                                const mail_drafts::Staging& staging) {
  // Dereferenced without a test, so the caller must have checked that new_credential is set, as
  // Stage::stage does.
  const mail_drafts::NewCredential& credential = *staging.new_credential;
  const json::Value* id_member = staging.config.find("credential_id");
  const std::string* credential_id = id_member ? id_member->as_string() : nullptr;
  if (!credential_id) return fail(std::string(mail_drafts::kCredentialIdentityMissing));
  const std::optional<std::string> variable = secrets::environment_name(credential.name);
  // The name, the id and the variable must describe one credential: the name is the mail prefix
  // followed by the id, the id must be a setup id for this source, and the variable derived from
  // the name must equal the one the attempt will record.
  if (credential.name != std::string(secrets::kMailPrefix) + *credential_id ||
      !mail_drafts::is_setup_credential_id(staging.source_id, *credential_id) || !variable ||
      *variable != staging.variable) {
    return fail(std::string(mail_drafts::kInvalidOwnership));
  }
  // Without config files or an environment file there is nothing to compare or fingerprint, so the
  // step succeeds and leaves no ownership row.
  if (!files) return {};
  const auto& env = files->env();
  if (!env) return {};
  // A variable that already has an origin is refused, since an ownership row would claim a value
  // that this setup did not create.
  if (env->origin(*variable)) return fail(std::string(mail_drafts::kCredentialExists));
  // The values are matched to the columns by position, so the column order of
  // mail_owned_credentials is part of this statement. The environment is only read here; storing
  // the credential's value is not part of this step.
  return execute_bound(connection,
                       "INSERT INTO mail_owned_credentials VALUES(?1,?2,?3,?4,'owned',?5)",
                       {credential.name, *variable, staging.source_id,
                        mail_drafts::fingerprint(*files, *variable, credential.code),
                        domain::model::now_ms()});
}

// The closure behind stage_mail_setup, holding its input and the config files, which may be null.
// The checks and inserts share one transaction, so a refusal part of the way through leaves
// neither an attempt nor an ownership row.
struct Stage {
  mail_drafts::Staging staging;
  config_file::SharedConfigFiles files;

  Result<void> operator()(Connection& connection) {
    return transaction(connection, [&]() -> Result<void> { return stage(connection); });
  }

  Result<void> stage(Connection& connection) {
    auto revision = revisions::current(connection, "source", staging.source_id);
    if (!revision) return fail(std::move(revision.error()));
    // The revision is compared only when the caller gave one; without it the attempt is staged on
    // whatever is current.
    if (staging.expected_revision && *staging.expected_revision != *revision) {
      return fail(std::string(revisions::kConfigurationConflict));
    }
    const json::Value* secret_env = staging.config.find("secret_env");
    if (!staging.config.is_object() || !secret_env || !secret_env->as_string()) {
      return fail(std::string(mail_drafts::kCredentialReferenceMissing));
    }
    // This happens at staging because the live source still names its old credential now; after
    // activation the stored row names the candidate's.
    if (files) {
      // The credential the live source uses until now becomes the
      // clean-up's to collect once nothing names it.
      auto stored = sources::stored(connection, staging.source_id);
      if (!stored) return fail(std::move(stored.error()));
      if (*stored) {
        if (auto remembered = mail_drafts::remember_active(connection, *files, **stored);
            !remembered) {
          return remembered;
        }
      }
    }
    if (staging.new_credential) {
      if (auto owned = own_new_credential(connection, files, staging); !owned) return owned;
    }
    // The state staging is what publish_mail_draft later looks for. The sequence is not set here
    // but left to the table, and it is what decides which attempt is newest.
    if (auto inserted = execute_bound(
            connection,
            "INSERT INTO mail_setup_attempts(id,source_id,variable,state,operation_id,created_at) "
            "VALUES(?1,?2,?3,'staging',?4,?5)",
            {staging.setup_id, staging.source_id, staging.variable,
             nullable(staging.operation_id), domain::model::now_ms()});
        !inserted) {
      return inserted;
    }
    return operations::link(connection, staging.operation_id, "mail_setup", staging.setup_id,
                            "result");
  }
};

// The closure behind publish_mail_setup. With config files the database writes and the saved
// source file are tied together by a ConfigChange; without them only the database changes, and a
// null change pointer tells write so.
struct Activate {
  mail_drafts::Activation activation;
  config_file::SharedConfigFiles files;

  Result<void> operator()(Connection& connection) {
    if (!files) {
      return transaction_keeping(connection, [&]() { return activate(connection, nullptr); });
    }
    // The change begins before the transaction opens, so a failure to begin it leaves the database
    // untouched.
    auto change = ConfigChange::begin(files);
    if (!change) return fail(std::move(change.error()));
    return kept(config_transaction(connection, *change,
                                   [&]() { return activate(connection, &*change); }));
  }

  // An outer failure rolls everything back; an inner one (the live source
  // changed meanwhile) keeps the credential-binding refresh.
  Result<Result<void>> activate(Connection& connection, ConfigChange* change) {
    Source& candidate = activation.candidate;
    // Checked first, so that a superseded attempt does not even refresh the credential binding.
    auto current = is_current_attempt(connection, candidate.id, activation.setup_id);
    if (!current) return fail(std::move(current.error()));
    if (!*current) return fail(std::string(mail_drafts::kSuperseded));
    if (files) {
      // Placed ahead of the comparison with the live source, because its result is to be kept even
      // when that comparison ends the activation.
      if (auto refreshed = mail_credentials::refresh(connection, *files, candidate.id, std::nullopt);
          !refreshed) {
        return fail(std::move(refreshed.error()));
      }
    }
    auto stored = query_text(connection, "SELECT data FROM sources WHERE id=?1", {candidate.id});
    if (!stored) return fail(std::move(stored.error()));
    json::Value live(nullptr);
    if (*stored) {
      auto parsed = json::parse(**stored);
      if (!parsed) return fail(std::move(parsed.error()));
      live = std::move(*parsed);
    }
    // A missing base and a missing row both become JSON null. A setup for a new source thus passes
    // only while no such source is stored: with no base and an existing row, null differs from the
    // stored object and the activation stops. Parsed values are compared, so formatting does not
    // matter.
    const json::Value base = activation.base ? activation.base->to_value() : json::Value(nullptr);
    if (live != base) {
      // The failure is wrapped in a successful outer result on purpose; returned as a plain
      // failure it would undo the refresh above.
      return Result<Result<void>>(std::in_place, fail(std::string(mail_drafts::kSourceChanged)));
    }
    // A failure while writing goes into the outer result, so a half-written activation is rolled
    // back along with the refresh.
    if (auto written = write(connection, change); !written) return fail(std::move(written.error()));
    return Result<Result<void>>(std::in_place);
  }

  // Runs after the attempt and the live source have been checked, and makes the candidate live.
  // The database rows come first and the config file last, so a failing statement ends the method
  // before the file is touched.
  Result<void> write(Connection& connection, ConfigChange* change) {
    Source& candidate = activation.candidate;
    if (auto revised = revisions::source(connection, candidate, std::nullopt,
                                         activation.expected_revision);
        !revised) {
      return fail(std::move(revised.error()));
    }
    if (files) {
      if (auto recorded = mail_credentials::record(connection, *files, candidate); !recorded) {
        return recorded;
      }
    }
    // Pending automation is cancelled only for a candidate saved as disabled; an enabled one keeps
    // what is waiting.
    if (!candidate.enabled) {
      if (auto cancelled = automation::cancel_pending(connection, std::nullopt, candidate.id);
          !cancelled) {
        return cancelled;
      }
    }
    if (auto linked =
            operations::link(connection, activation.operation_id, "source", candidate.id, "result");
        !linked) {
      return linked;
    }
    // A new source starts without a token hash, while an existing one keeps its own, because the
    // conflict branch updates data alone.
    if (auto row = execute(connection,
                           "INSERT INTO sources(id,token_hash,data) VALUES(?1,NULL,?2) ON "
                           "CONFLICT(id) DO UPDATE SET data=excluded.data",
                           {candidate.id, candidate.to_text()});
        !row) {
      return row;
    }
    // Stored beside the source in the same transaction, so the fingerprint of the test and the
    // configuration it belongs to change together.
    if (auto tested = execute(connection, "INSERT OR REPLACE INTO meta(key,value) VALUES(?1,?2)",
                              {"mail_test:" + candidate.id, activation.test_fingerprint});
        !tested) {
      return tested;
    }
    // With the draft gone, is_current_attempt no longer accepts this attempt.
    if (auto removed = execute(connection, "DELETE FROM meta WHERE key=?1",
                               {mail_drafts::draft_key(candidate.id)});
        !removed) {
      return removed;
    }
    if (auto activated = execute(connection,
                                 "UPDATE mail_setup_attempts SET state='activated' WHERE id=?1",
                                 {activation.setup_id});
        !activated) {
      return activated;
    }
    // The pointer is null exactly when there are no config files, so past this line files is set.
    if (!change) return {};
    if (auto saved = files->save_source(candidate); !saved) return fail(std::move(saved.error()));
    // Reported only after save_source has succeeded, so the change does not count a file write
    // that failed.
    change->wrote_config();
    return {};
  }
};

}  // namespace

boost::asio::awaitable<Result<void>> Database::stage_mail_setup(mail_drafts::Staging staging) const {
  Stage work{std::move(staging), config_files()};
  co_return co_await call(std::move(work));
}

// Moves an attempt from staging to testing and returns true only if its draft was stored. False
// covers an unknown, discarded or already moved attempt as well as one overtaken by a newer
// attempt; neither is an error.
boost::asio::awaitable<Result<bool>> Database::publish_mail_draft(std::string setup_id,
                                                                  Source source) const {
  auto work = [setup_id = std::move(setup_id),
               source = std::move(source)](Connection& connection) -> Result<bool> {
    return transaction(connection, [&]() -> Result<bool> {
      auto newest = is_newest(connection, source.id, setup_id);
      if (!newest) return fail(std::move(newest.error()));
      // The condition on the state makes this a one-time step: a repeated call finds testing,
      // changes no row and returns false without rewriting the draft.
      auto moved = execute_changes(connection,
                                   "UPDATE mail_setup_attempts SET state='testing',published=1 "
                                   "WHERE id=?1 AND state='staging' AND discarded=0",
                                   {setup_id});
      if (!moved) return fail(std::move(moved.error()));
      // An older attempt still moves on to testing (it ends at once), but
      // the draft stays the newer one's.
      if (*moved == 0 || !*newest) return false;
      json::Object draft;
      draft.emplace("source", source.to_value());
      draft.emplace("state", json::Value("testing"));
      // is_current_attempt reads this member by its name in SQL, so renaming it here alone would
      // make activations fail as superseded.
      draft.emplace("setup_id", json::Value(setup_id));
      // A source has one draft row, so the newest attempt's draft replaces that of an earlier one,
      // which can then no longer be activated.
      if (auto written = execute(connection,
                                 "INSERT INTO meta VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET "
                                 "value=excluded.value",
                                 {mail_drafts::draft_key(source.id),
                                  json::write_compact(json::Value(std::move(draft)))});
          !written) {
        return fail(std::move(written.error()));
      }
      return true;
    });
  };
  co_return co_await call(std::move(work));
}

// A null config_files() is allowed and selects the path that writes the database alone.
boost::asio::awaitable<Result<void>> Database::publish_mail_setup(
    mail_drafts::Activation activation) const {
  Activate work{std::move(activation), config_files()};
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
