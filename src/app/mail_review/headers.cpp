/*
 * Stores the outcome of one header read for a run's members. The requested UIDs are split in two:
 * those the read answered or the server lacked go to the header store in one call, and those set
 * aside are failed and settled one by one.
 */
#include "app/mail_review/headers.h"

#include <algorithm>
#include <string>
#include <utility>

#include "domain/mail_review/keys.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"

namespace tovu::app::mail_review {

std::string header_read_failure(std::string_view reason) { return std::string(kHeaderReadFailed).append(reason); }

boost::asio::awaitable<Result<void>> store_headers(const storage::db::Database& db,
                                                   const domain::mail_review::ReviewRun& run,
                                                   std::vector<std::uint32_t> uids,
                                                   integrations::mail::HistoryMessages headers) {
  // A mail set aside is no removed mail: the header store leaves it alone.
  std::erase_if(uids, [&](std::uint32_t uid) {
    // With UIDs 4, 5 and 6 asked for and 5 set aside, the store gets 4 and 6.
    return std::ranges::any_of(headers.set_aside, [uid](const auto& set_aside) { return set_aside.uid == uid; });
  });
  // Only the messages are moved out of headers; the loop below still needs its set_aside list.
  auto stored = co_await db.store_mail_headers(run.id, run.account, run.mailbox, run.uid_validity, std::move(uids),
                                               std::move(headers.messages));
  if (!stored) co_return stored;
  for (const auto& set_aside : headers.set_aside) {
    const std::string key = domain::mail_review::identity(run.account, run.mailbox, run.uid_validity, set_aside.uid);
    const std::string failure = header_read_failure(set_aside.reason);
    storage::db::mail_review::BodyLoad load{storage::db::mail_review::BodyLoad::Failed{failure}};
    // The first failing write ends the loop, and earlier writes are not undone here.
    if (auto failed = co_await db.store_mail_body(run.id, key, std::move(load)); !failed) co_return failed;
    if (auto settled = co_await db.settle_unreadable(key, failure); !settled) co_return settled;
  }
  co_return Result<void>{};
}

}  // namespace tovu::app::mail_review
