// One control call on a fresh connection to the service of a data
// directory, waited for on a runtime of its own.
//
//   auto settings = testing::call(data, "settings.get", "settings-1");
#ifndef TOVU_TESTS_SUPPORT_CONTROL_CALL_H_
#define TOVU_TESTS_SUPPORT_CONTROL_CALL_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "control/client.h"

namespace tovu::testing {

inline Result<json::Value> call(const std::filesystem::path& data, std::string method, const std::string& id,
                                json::Value params = json::Value::object(),
                                std::optional<std::uint64_t> revision = std::nullopt) {
  auto once = [](std::filesystem::path data_dir, std::string name, json::Value with, std::string request,
                 std::optional<std::uint64_t> expected) -> boost::asio::awaitable<Result<json::Value>> {
    auto client = co_await control::client::connect(data_dir);
    if (!client) co_return fail(client.error());
    co_return co_await control::client::call(*client, name, std::move(with), request, expected);
  };
  return runtime::block_on(once(data, std::move(method), std::move(params), id, revision));
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_CONTROL_CALL_H_
