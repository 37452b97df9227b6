// The state of the legacy credential migration as the status snapshot
// shows it: {"attempted": bool, "pending": n} and, when something needs the
// user, "error".
//
// "pending" counts the wanted items that still wait (item_pending), plus
// one when the last hook migration failed and no hook token is set; that
// case carries "旧 Hook 配置需要检查，当前有效凭据仍保留". An unreadable
// record answers {"attempted": true, "pending": 0, "error": "迁移记录暂不可读"},
// no environment store "迁移状态暂不可读" with the record's flag. Reads
// without the migration lock.
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_STATUS_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_STATUS_H_

#include <vector>

#include "base/json/value.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::legacy_credentials {

json::Value status(const std::vector<domain::model::jobs::Source>& sources);

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_STATUS_H_
