// The headers of a review run's members, stored as a history read gave them
// (integrations/mail/tasks.h): each mail read keeps its header, a mail the
// read set aside (its header over the read limit) keeps none, carries
// kHeaderReadFailed with the reason as its body error and is settled
// "unreadable" with that text (no retry reads it), and a member the server
// no longer returned is marked removed. `header_read_failure` is that text.
//
//   auto headers = co_await integrations::mail::history::read_headers(uids, config, run.uid_validity);
//   if (headers) co_await store_headers(core.db(), run, uids, std::move(*headers));
#ifndef TOVU_APP_MAIL_REVIEW_HEADERS_H_
#define TOVU_APP_MAIL_REVIEW_HEADERS_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_review/review_run.h"
#include "integrations/mail/stages.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::app::mail_review {

inline constexpr std::string_view kHeaderReadFailed = "标题读取失败：";

std::string header_read_failure(std::string_view reason);

boost::asio::awaitable<Result<void>> store_headers(const storage::db::Database& db,
                                                   const domain::mail_review::ReviewRun& run,
                                                   std::vector<std::uint32_t> uids,
                                                   integrations::mail::HistoryMessages headers);

}  // namespace tovu::app::mail_review

#endif  // TOVU_APP_MAIL_REVIEW_HEADERS_H_
