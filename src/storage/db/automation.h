// The automation store as the storage engine uses it: the rules
// (automations, one row per rule, under the configuration revisions of kind
// "automation_rule"), the dispatch queue (automation_dispatches, one row per
// event occurrence, rule and rule version, its rule and payload cleared
// once settled) and the runs (automation_runs), each dispatch sharing its id
// with its control operation and its run.
//
// The functions run inside the caller's transaction. `publish` hands an
// event to the rules that listen to it: each enabled rule whose trigger
// and source match gets one dispatch, one control operation (principal
// "automation", method "automation.run") and one run, all "accepted" and
// under one new id, once per event occurrence and rule version.
// `cancel_pending` cancels the dispatches that were accepted and have not
// started (their operation becomes "cancelled", their rule and payload are
// dropped, their run is closed with kCancelledBeforeExecution); `save_run`
// rewrites a run's stored form. The storage calls are Database::save_rule,
// publish_event, record_stopped, delete_rule and the listings
// (database.h).
#ifndef TOVU_STORAGE_DB_AUTOMATION_H_
#define TOVU_STORAGE_DB_AUTOMATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

#include "domain/model/jobs/automation.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::automation {

// A dispatch a claim moved to "running" (Database::claim_dispatch): its
// run, the rule as it was published and the payload document the program
// reads.
struct ClaimedDispatch {
  domain::model::jobs::AutomationRun run;
  domain::model::jobs::AutomationRule rule;
  json::Value payload;
};

// The error of a run a claim settled because its stored dispatch does not
// read.
inline constexpr std::string_view kDispatchUnreadable = "Automation dispatch unreadable";

// One run of a page of runs, with the creation time of its row, which
// orders the pages (Database::runs_page).
struct PagedRun {
  std::int64_t created_at = 0;
  domain::model::jobs::AutomationRun run;
};

// Schema step: creates automation_dispatches when missing.
Result<void> migrate(Connection& connection);

// Cancels the accepted dispatches of the rule (when given) whose payload
// names the source (when given); with neither, every accepted dispatch.
Result<void> cancel_pending(Connection& connection, const std::optional<std::string>& rule_id,
                            const std::optional<std::string>& source_id);

// Cancels one dispatch when its operation is still accepted; any other
// dispatch, or an id without an operation, is left as it is.
Result<void> cancel_unstarted_id(Connection& connection, std::string_view dispatch_id);

// Rewrites the run's row with its stored form; a run without a row writes
// nothing and succeeds.
Result<void> save_run(Connection& connection, const domain::model::jobs::AutomationRun& run);

// The error of a run stopped on request (Database::record_stopped).
inline constexpr std::string_view kStoppedOnRequest =
    "Execution stopped on request; external effects may already have occurred. This script will "
    "not be repeated automatically.";

// The version of a rule as a dispatch records it: the operation
// fingerprint of kind "automation.rule" over the rule's value form, which
// leaves out `revision` when it is 0. "Invalid rule" when that form is no
// object.
Result<std::string> rule_version(const domain::model::jobs::AutomationRule& rule);

// Hands the event to the automation rules, in id order: a rule matches when
// it is enabled, its trigger is the event name byte for byte and it names
// no source or the event's. A match whose (event key, rule, version) has no
// dispatch yet gets the dispatch (payload {"data": payload, "event",
// "source_id"}), its operation, its run and the operation's links
// ("automation_run" created; "job" target for a text data.job_id). A rule
// row that does not read is passed over and logged; any other failure
// fails the publication, and the caller's transaction with it.
Result<void> publish(Connection& connection, std::string_view event_key, std::string_view trigger,
                     const std::optional<std::string>& source_id, const json::Value& payload);

}  // namespace tovu::storage::db::automation

#endif  // TOVU_STORAGE_DB_AUTOMATION_H_
