// The connection test's entry. The tests themselves go through the AI,
// speech and mail clients, which this build does not reach from here yet:
// a known kind answers that the test is unavailable.
#include "app/core/connection_tests.h"
#include "app/core/core.h"

namespace tovu::app::core {

boost::asio::awaitable<Result<std::string>> Core::test_connection(std::string kind,
                                                                  std::optional<std::string> source_id) {
  const connection_tests::Route route = connection_tests::route(kind);
  if (route.kind == connection_tests::Kind::unknown) co_return fail(std::string(connection_tests::kUnknownKind));
  if (route.kind == connection_tests::Kind::mail && !source_id) co_return fail("缺少邮箱来源");
  co_return fail("Action unavailable in this build");
}

}  // namespace tovu::app::core
