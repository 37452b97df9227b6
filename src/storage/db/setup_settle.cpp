/*
 * Marks the mail setup attempts found in state 'staging' or 'testing' as "interrupted", in one
 * transaction within one database call. With no such attempt the loop over the ids does nothing
 * and the call succeeds.
 */
#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/mail_startup.h"

namespace tovu::storage::db::mail_review {

boost::asio::awaitable<Result<void>> settle_setup_attempts(const Database& database) {
  auto settle = [](Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      auto statement =
          Statement::prepare(connection, "SELECT id FROM mail_setup_attempts WHERE state IN ('staging','testing')");
      if (!statement) return fail(statement.error());
      // The ids are gathered first, so `finish` starts after the SELECT has been stepped to its
      // end.
      std::vector<std::string> ids;
      for (;;) {
        auto row = statement->step();
        if (!row) return fail(row.error());
        if (!*row) break;
        auto id = statement->text(0);
        if (!id) return fail(id.error());
        ids.push_back(std::move(*id));
      }
      for (const auto& id : ids) {
        // The first id that fails ends the loop and its error becomes the result.
        if (auto finished = mail_drafts::finish(connection, id, "interrupted"); !finished) {
          return fail(finished.error());
        }
      }
      return {};
    });
  };
  co_return co_await database.call(std::move(settle));
}

}  // namespace tovu::storage::db::mail_review
