// The schema of tovu.sqlite as the database thread establishes it at every
// open, in this order:
//   1. the base batch: the pragmas (incremental auto-vacuum, WAL, foreign
//      keys), the base tables and indexes, schema_version "1" for a new file;
//   2. the upgrade to version 6 (migrations.h);
//   3. the settings seed of a file that did not exist or was empty;
//   4. the agent-activity batch;
//   5. the twenty-one schema steps of the stores, each `migrate` in its module.
// Every statement is idempotent, so the sequence runs on every open; the
// first failure ends the open with its message.
#ifndef TOVU_STORAGE_DB_SCHEMA_H_
#define TOVU_STORAGE_DB_SCHEMA_H_

#include <array>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {

class Connection;

// Answers true when the system prefers Chinese; decides the settings seed.
using LanguageProbe = std::function<bool()>;

Result<void> apply_schema(Connection& connection, const std::filesystem::path& file, bool existed,
                          const LanguageProbe& probe);

Result<void> run_base_batch(Connection& connection);
Result<void> run_agent_activity_batch(Connection& connection);

// Only for a new file: when no "config.toml" lies beside it and a probe is
// given, the default settings adjusted to the system language become the
// `settings` row.
Result<void> seed_settings(Connection& connection, const std::filesystem::path& file,
                           const LanguageProbe& probe);

struct SchemaStep {
  std::string_view name;
  Result<void> (*run)(Connection&);
};

// The schema steps in their order.
const std::array<SchemaStep, 33>& schema_steps();

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_SCHEMA_H_
