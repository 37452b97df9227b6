/*
 * Selects the webhook sources whose config names a variable, then rewrites the token hash and hint
 * in their rows from the variable's value. A row is parsed, given the new hint, passed to the
 * revision check and only then updated. The first failure ends the loop with earlier rows already
 * written, so the caller's transaction has to undo them.
 */
#include "storage/db/credentials/bindings.h"

#include <vector>

#include "base/text/unicode.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"
#include "storage/db/sources.h"
#include "storage/db/tokens.h"

namespace tovu::storage::db::credentials {
namespace {

using domain::model::jobs::Source;

// A source without a token_env is not selected: json_extract gives NULL there, which equals no
// variable name.
Result<std::vector<std::string>> bound_sources(Connection& connection, std::string_view variable) {
  auto statement = Statement::prepare(connection,
                                      "SELECT data FROM sources WHERE json_extract(data,'$.kind')='webhook' AND "
                                      "json_extract(data,'$.config.token_env')=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({variable}); !bound) return fail(std::move(bound.error()));
  return text_rows(*statement);
}

// A token_mode that is missing or not a text counts as not by reference.
bool by_reference(const Source& source) {
  const json::Value* mode = source.config.find("token_mode");
  return mode != nullptr && mode->as_string() != nullptr && *mode->as_string() == "reference";
}

}  // namespace

Result<void> refresh_source_bindings(Connection& connection, std::string_view variable,
                                     const std::optional<std::string>& value) {
  auto rows = bound_sources(connection, variable);
  if (!rows) return fail(std::move(rows.error()));
  std::optional<std::string> hash;
  std::optional<std::string> hint;
  // Trimming only decides blankness: " ab " is hashed with its spaces, while "  " leaves both
  // unset and so clears them.
  if (value && !text::trim(*value).empty()) {
    hash = token_hash(*value);
    hint = sources::token_hint(*value);
  }
  for (const std::string& data : *rows) {
    auto source = Source::from_text(data);
    if (!source) return fail(std::move(source.error()));
    if (!value && !by_reference(*source)) continue;
    source->token_hint = hint;
    if (auto checked = revisions::source(connection, *source, hash.value_or(std::string()), std::nullopt); !checked) {
      return fail(std::move(checked.error()));
    }
    if (auto done = execute_bound(connection, "UPDATE sources SET data=?2,token_hash=?3 WHERE id=?1",
                                  {source->id, source->to_text(), nullable(hash)});
        !done) {
      return fail(std::move(done.error()));
    }
  }
  return {};
}

}  // namespace tovu::storage::db::credentials
