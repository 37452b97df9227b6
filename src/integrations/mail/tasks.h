// The asynchronous fronts of the blocking IMAP tasks (stages.h): each runs
// its task on the runtime's blocking pool and answers its result, or the
// worker failure text under its label when the task threw or was
// cancelled. A caller that stops waiting leaves the task to run to its end.
//
// `test_connection` is the read-only check of mail setup and of the core's
// connection test ("只读连接验证成功，支持 IDLE" and the like).
// `history::read_headers` refuses more than 5000 UIDs ("邮件范围过大") and
// answers no message for none, both without a connection;
// `history::read_bodies` refuses more than 50 ("历史读取批次过大"). Both
// answer the messages read and those set aside (stages.h).
// `history::read_range` is the range check of a review: the folder's
// UIDVALIDITY and the UIDs of the range's searches (history.h).
#ifndef TOVU_INTEGRATIONS_MAIL_TASKS_H_
#define TOVU_INTEGRATIONS_MAIL_TASKS_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/jobs/mail_config.h"
#include "integrations/mail/original_read.h"
#include "integrations/mail/stages.h"

namespace tovu::integrations::mail {

boost::asio::awaitable<Result<std::string>> test_connection(domain::model::jobs::MailConfig config,
                                                            std::string secret);

namespace history {

inline constexpr std::size_t kHeaderReadLimit = 5000;
inline constexpr std::size_t kBodyBatchLimit = 50;
inline constexpr std::string_view kHeaderRangeTooLarge = "邮件范围过大";

boost::asio::awaitable<Result<HistoryMessages>> read_headers(
    std::vector<std::uint32_t> uids, domain::model::jobs::MailConfig config, std::uint32_t uid_validity);
boost::asio::awaitable<Result<HistoryRange>> read_range(domain::model::jobs::MailConfig config, RangeSearch range);
boost::asio::awaitable<Result<HistoryMessages>> read_bodies(
    domain::model::jobs::MailConfig config, std::vector<std::uint32_t> uids, std::uint32_t uid_validity);
// One original mail, over a connection registered in `state` (the
// "original-read" interrupt, snapshot 0); worker failures under the label
// "原文读取线程".
boost::asio::awaitable<Result<domain::mail_policy::MailMessage>> read_original(
    domain::model::jobs::MailConfig config, std::shared_ptr<OriginalReadState> state, std::uint32_t uid_validity,
    std::uint32_t uid);

}  // namespace history
}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_TASKS_H_
