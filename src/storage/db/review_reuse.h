// Reuse of mail review results: the scope key that identifies what a run
// covers (account, mailbox, UID validity, period, output language and the
// exact set of member UIDs) and the reads of a run's members.
//
// The scope key is the SHA-256 hex of the compact JSON array
// [account, mailbox, uid_validity, from, through, output_language, [uids]]
// with the UIDs sorted and without repeats and a mailbox that equals
// "inbox" in any ASCII case written "INBOX". Scope keys are stored, so this
// layout is a stored format.
#ifndef TOVU_STORAGE_DB_REVIEW_REUSE_H_
#define TOVU_STORAGE_DB_REVIEW_REUSE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_review/review_run.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::review_reuse {

std::string scope_key(const domain::mail_review::ReviewRun& run,
                      std::span<const std::uint32_t> uids);

// The scope key of stores written before the output language was part of
// the scope: the same array without its language element.
std::string legacy_scope_key(const domain::mail_review::ReviewRun& run,
                             std::span<const std::uint32_t> uids);

// The UIDs as the scope key writes them: ascending, without repeats,
// separated by commas ("3,5,9"; empty for none).
std::string uid_list(std::span<const std::uint32_t> uids);
// scope_key of the UIDs that `listed` writes as uid_list does.
std::string listed_scope_key(const domain::mail_review::ReviewRun& run, std::string_view listed);

// The UIDs of the run's members that the localized view shows, ascending.
Result<std::vector<std::uint32_t>> members(Connection& connection, std::string_view run_id);

// The run's summary job: its own (mail_review_delivery), else the one it
// took over (mail_review_delivery_alias), else none.
Result<std::optional<std::string>> delivery(Connection& connection, std::string_view run_id);

// The stored runs of the run's scope over `uids`, best first: those with an
// own summary job, then the newest, then the greater id.
Result<std::vector<domain::mail_review::ReviewRun>> matching(
    Connection& connection, const domain::mail_review::ReviewRun& run,
    std::span<const std::uint32_t> uids);

// The answer of reuse_or_create_run: the run to go on with, and whether
// every member of a reused run is analysed while it is not active.
struct ReusedRun {
  domain::mail_review::ReviewRun run;
  bool complete = false;
};

// The reuse test of reuse_review_results, inside another call.
Result<bool> reusable(Connection& connection, std::string_view run_id);
// The same for the run as stored, with its analysed and unsettled members
// counted before (mail_review::member_tally).
Result<bool> reusable(Connection& connection, const domain::mail_review::ReviewRun& run,
                      std::uint64_t analysed, std::uint64_t unsettled);

}  // namespace tovu::storage::db::review_reuse

#endif  // TOVU_STORAGE_DB_REVIEW_REUSE_H_
