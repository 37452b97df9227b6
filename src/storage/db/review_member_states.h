// The members of every mail review run as the localized view shows them,
// kept in mail_review_member_states so that the history list counts a run
// without reading its members' JSON: one row a member of a run with its
// uid, analysis state, whether it is analysed, whether the analysis was
// made from headers only, and whether the run owns or claims it. Triggers
// write the rows again in the transaction of every change of the members,
// the ledger, the language cache or a run's id or output language. A
// member whose ledger analysis, run or language-cache analysis is not valid
// JSON is kept as unreadable: its run is then read through the view. The
// totals of each run's rows are kept beside them (migrate_runs), so that a
// listed run costs one row.
#ifndef TOVU_STORAGE_DB_REVIEW_MEMBER_STATES_H_
#define TOVU_STORAGE_DB_REVIEW_MEMBER_STATES_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "storage/db/mail_review.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::review_member_states {

// What the history list reads of a run's members: the tally member_tally
// answers, the uids of the scope key as review_reuse::uid_list writes them,
// and whether the run owns or claims one.
struct Members {
  mail_review::MemberTally tally;
  std::string uid_list;
  bool owned = false;
};

// The run's members, or none when one of them is unreadable: from the run's
// totals in mail_review_run_states where they tell, else from its rows.
Result<std::optional<Members>> stored(Connection& connection, std::string_view run_id);

// Schema step: the table, its triggers and an index of the members by key;
// filled from the view when the table is made.
Result<void> migrate(Connection& connection);

// Schema step: mail_review_run_states, one row a run with the totals of its
// member rows (members, finished, failed, unsettled, analysed, header-only,
// owned and irregular ones) and the number of uids in its list, the list
// itself in pieces of 256 in mail_review_run_uids; both kept by triggers on
// mail_review_member_states and filled from its rows when the tables are
// made. The list grows as uids arrive in ascending order (as a run's members
// are stored); any other change of a run's uids gives it up (listed NULL)
// until the run is left without members, and the run is then read from its
// rows.
Result<void> migrate_runs(Connection& connection);

}  // namespace tovu::storage::db::review_member_states

#endif  // TOVU_STORAGE_DB_REVIEW_MEMBER_STATES_H_
