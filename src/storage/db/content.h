// The content steps of a job's AI pipeline (content_steps, one row per job,
// input key and step name) and the speech audio cache (speech_audio, one row
// per job and spoken part); both go with their job.
#ifndef TOVU_STORAGE_DB_CONTENT_H_
#define TOVU_STORAGE_DB_CONTENT_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::content {

// Schema step: creates content_steps and speech_audio when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::content

#endif  // TOVU_STORAGE_DB_CONTENT_H_
