// The summary bookkeeping of the job store: the mail messages re-read for a
// job's summary (mail_summary_inputs), one row per job and event, gone with
// either.
#ifndef TOVU_STORAGE_DB_SUMMARY_H_
#define TOVU_STORAGE_DB_SUMMARY_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::summary {

// Schema step: creates mail_summary_inputs when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::summary

#endif  // TOVU_STORAGE_DB_SUMMARY_H_
