// The storage calls of the provider credentials: states, MiniMax states
// and keys, and the rebinding of the sources to their secrets.
#include <string>
#include <vector>

#include "app/context.h"
#include "base/json/value.h"
#include "base/text/unicode.h"
#include "domain/model/settings/settings.h"
#include "storage/config/overrides.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/credentials/bindings.h"
#include "storage/db/credentials/minimax.h"
#include "storage/db/credentials/state.h"
#include "storage/db/database.h"
#include "storage/db/mail_credentials.h"
#include "storage/env_file/store.h"
#include "storage/secrets/minimax.h"

namespace tovu::storage::db {
namespace {

constexpr std::string_view kProviderStorageUnavailable = "Managed provider storage unavailable";
constexpr std::string_view kCredentialStorageUnavailable = "Managed credential storage unavailable";

namespace speech_slot = domain::model::speech::slot;
using domain::model::speech::SpeechSettings;

Result<std::vector<std::string>> token_variables(Connection& connection) {
  auto statement = Statement::prepare(connection,
                                      "SELECT DISTINCT json_extract(data,'$.config.token_env') FROM sources WHERE "
                                      "json_extract(data,'$.kind')='webhook' AND "
                                      "json_extract(data,'$.config.token_env') IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<std::string> names;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto name = statement->text(0);
    if (!name) return fail(std::move(name.error()));
    names.push_back(std::move(*name));
  }
  return names;
}

Result<bool> rebind_sources(Connection& connection, const config_file::ConfigFiles& files,
                            const std::optional<std::string>& operation_id) {
  auto names = token_variables(connection);
  if (!names) return fail(std::move(names.error()));
  for (const std::string& name : *names) {
    if (auto rebound = credentials::refresh_source_bindings(connection, name, files.env()->get(name)); !rebound) {
      return fail(std::move(rebound.error()));
    }
    auto link = Statement::prepare(
        connection,
        "INSERT OR IGNORE INTO operation_resources(operation_id,kind,resource_id,relation) SELECT "
        "?1,'source',id,'affected' FROM sources WHERE json_extract(data,'$.kind')='webhook' AND "
        "json_extract(data,'$.config.token_env')=?2 AND ?1 IS NOT NULL");
    if (!link) return fail(std::move(link.error()));
    if (auto bound = link->bind_optional_text(1, operation_id); !bound) return fail(std::move(bound.error()));
    if (auto bound = link->bind_text(2, name); !bound) return fail(std::move(bound.error()));
    if (auto done = link->run(); !done) return fail(std::move(done.error()));
  }
  return mail_credentials::refresh(connection, files, std::nullopt, std::nullopt);
}

Result<void> migrate_candidates(Connection& connection, const config_file::ConfigFiles& files,
                                const SpeechSettings& carried) {
  auto settings = files.settings();
  if (!settings) return fail(std::move(settings.error()));
  settings->speech = carried;
  config::apply_file_environment(*settings, *files.env());
  const SpeechSettings& adjusted = settings->speech;
  const std::string_view candidates[] = {credentials::minimax_slot(adjusted), credentials::minimax_slot(carried),
                                         speech_slot::minimax,               speech_slot::minimax_custom,
                                         speech_slot::minimax_cn,            speech_slot::minimax_global};
  for (const std::string_view slot : candidates) {
    auto variable = credentials::variable(slot);
    if (!variable) return fail(std::move(variable.error()));
    const std::optional<std::string> value = files.env()->file_value(*variable);
    if (!value || text::trim(*value).empty()) continue;
    for (const SpeechSettings* speech : {&adjusted, &carried}) {
      if (auto moved = credentials::migrate_minimax_candidate(connection, files, *speech, slot, *value); !moved) {
        return moved;
      }
    }
  }
  return {};
}

Result<json::Value> stamp_minimax(Connection& connection, const config_file::ConfigFiles& files,
                                  const std::string& url, const std::string& slot) {
  auto stamped = transaction(connection, [&]() -> Result<credentials::SecretState> {
    auto entry = files.env()->minimax_entry(url);
    if (!entry) return fail(std::move(entry.error()));
    std::optional<std::string> value;
    std::optional<std::string> origin;
    if (*entry) {
      value = (*entry)->value;
      origin = (*entry)->origin;
    }
    return credentials::stamp(connection, files, slot, value, origin);
  });
  if (!stamped) return fail(std::move(stamped.error()));
  auto destination = secrets::minimax_origin(url);
  if (!destination) return fail(std::move(destination.error()));
  json::Value answer = stamped->to_value();
  answer["destination_origin"] = *destination;
  return answer;
}

}  // namespace

boost::asio::awaitable<Result<json::Value>> Database::refresh() const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  auto work = [files](Connection& connection) { return credentials::provider_states(connection, *files); };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::refresh_source_bindings() const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kCredentialStorageUnavailable));
  auto work = [files, operation_id = app::context::operation_id()](Connection& connection) {
    return transaction(connection, [&] { return rebind_sources(connection, *files, operation_id); });
  };
  auto answer = co_await call(std::move(work));
  // The sources and the secrets they are bound to may now disagree.
  if (!answer) files->set_index_diverged();
  co_return answer;
}

boost::asio::awaitable<Result<void>> Database::migrate_minimax_candidates(SpeechSettings speech) const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  auto work = [files, speech = std::move(speech)](Connection& connection) {
    return migrate_candidates(connection, *files, speech);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<json::Value>> Database::minimax_state(std::string url) const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  auto slot = secrets::minimax_origin_slot(url);
  if (!slot) co_return fail(std::move(slot.error()));
  auto work = [files, url = std::move(url), slot = std::move(*slot)](Connection& connection) {
    return stamp_minimax(connection, *files, url, slot);
  };
  co_return co_await call(std::move(work));
}

Result<std::optional<std::string>> Database::minimax_secret(std::string_view url) const {
  const config_file::SharedConfigFiles& files = config_files();
  if (!files) return fail(std::string(kProviderStorageUnavailable));
  auto entry = files->env()->minimax_entry(url);
  if (!entry) return fail(std::move(entry.error()));
  if (!*entry || text::trim((*entry)->value).empty()) return std::nullopt;
  return std::move((*entry)->value);
}

}  // namespace tovu::storage::db
