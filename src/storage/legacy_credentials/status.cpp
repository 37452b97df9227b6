#include "storage/legacy_credentials/status.h"

#include <cstdint>
#include <set>
#include <string>

#include "storage/env_file/store.h"
#include "storage/legacy_credentials/migration.h"
#include "storage/legacy_credentials/pending.h"
#include "storage/legacy_credentials/record_file.h"
#include "storage/legacy_credentials/wanted.h"
#include "storage/paths.h"

namespace tovu::storage::legacy_credentials {
namespace {

json::Value answer(bool attempted, std::uint64_t pending, const char* error) {
  json::Value out = json::Value::object();
  out["attempted"] = attempted;
  out["pending"] = pending;
  if (error != nullptr) out["error"] = error;
  return out;
}

}  // namespace

json::Value status(const std::vector<Source>& sources) {
  auto data_dir = paths::mac_data_dir();
  if (!data_dir) return answer(true, 0, "迁移记录暂不可读");
  auto record = read_record(*data_dir);
  if (!record) return answer(true, 0, "迁移记录暂不可读");
  auto store = env_file::global();
  if (!store) return answer(record->attempted, 0, "迁移状态暂不可读");

  std::uint64_t pending = 0;
  for (const std::string& item : wanted_items(sources)) {
    if (item_pending(*data_dir, **store, *record, item)) ++pending;
  }
  const char* error = nullptr;
  if (record->hook_error && !(*store)->origin(kHookVariable)) {
    ++pending;
    error = "旧 Hook 配置需要检查，当前有效凭据仍保留";
  }
  return answer(record->attempted, pending, error);
}

}  // namespace tovu::storage::legacy_credentials
