#include "platform/supervisor/protocol.h"

#include <cstdlib>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "storage/paths.h"

namespace tovu::platform::supervisor {

Result<std::filesystem::path> state_dir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    return std::filesystem::path(runtime) / "tovu-supervisor";
  auto home = storage::paths::account_home();
  if (!home) return fail(home.error());
  return *home / ".local/state/tovu-supervisor";
}

std::filesystem::path socket_path(const std::filesystem::path& dir) { return dir / "supervisor.sock"; }
std::filesystem::path lock_path(const std::filesystem::path& dir) { return dir / "supervisor.lock"; }

std::string encode_request(const std::vector<std::string>& argv) {
  json::Value args = json::Value::array();
  for (const auto& arg : argv) args.push_back(arg);
  json::Value request = json::Value::object();
  request["argv"] = std::move(args);
  return json::write_compact(request) + "\n";
}

Result<std::vector<std::string>> decode_request(std::string_view line) {
  auto value = json::parse(line);
  if (!value || !value->is_object()) return fail("Invalid supervisor request");
  const json::Value* args = value->find("argv");
  if (args == nullptr || !args->is_array()) return fail("Invalid supervisor request");
  std::vector<std::string> argv;
  for (const auto& arg : *args->as_array()) {
    if (!arg.is_string()) return fail("Invalid supervisor request");
    argv.push_back(*arg.as_string());
  }
  return argv;
}

std::string encode_reply(const Reply& reply) {
  json::Value value = json::Value::object();
  value["output"] = reply.output;
  value["status"] = static_cast<std::int64_t>(reply.status);
  return json::write_compact(value) + "\n";
}

Result<Reply> decode_reply(std::string_view line) {
  auto value = json::parse(line);
  if (!value || !value->is_object()) return fail("Invalid supervisor reply");
  const json::Value* status = value->find("status");
  const json::Value* output = value->find("output");
  if (status == nullptr || !status->as_i64() || output == nullptr || !output->is_string())
    return fail("Invalid supervisor reply");
  return Reply{static_cast<int>(*status->as_i64()), *output->as_string()};
}

}  // namespace tovu::platform::supervisor
