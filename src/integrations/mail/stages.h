// The IMAP operations of the service, each one blocking task: connect, one
// operation, LOGOUT. Folders are opened only with EXAMINE and messages read
// only with BODY.PEEK, so nothing on the server changes.
//
// `run_poll` moves a folder's cursor: the first poll (or a new UIDVALIDITY)
// takes the folder's top without reading, later polls read at most 50 new
// messages of a window of 1000 UIDs; `more_pending` asks for another poll
// at once. A message whose header or text is over its limit, or whose FETCH
// response cannot be parsed, is set aside: the poll ends there with the
// cursor past it. `run_idle_wait` waits in IDLE, unless the folder already
// holds mail past the cursor it is given; a refresh (the core's check
// generation moving on) makes it `changed`. The history tasks check a date
// range (at most 5000 messages) and read its headers or bodies against the
// UIDVALIDITY the range was taken with; a message whose header or text is
// over its limit is set aside there too, and the read goes on with the rest.
#ifndef TOVU_INTEGRATIONS_MAIL_STAGES_H_
#define TOVU_INTEGRATIONS_MAIL_STAGES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_review/mail_cursor.h"
#include "domain/model/jobs/mail_config.h"
#include "integrations/mail/connection.h"
#include "integrations/mail/fetch.h"
#include "integrations/mail/history.h"

namespace tovu::integrations::mail {

using domain::mail_policy::MailMessage;
using domain::mail_review::MailCursor;
using domain::model::jobs::MailConfig;

struct MailboxStatus {
  std::vector<std::string> flags;
  std::uint32_t exists = 0;
  std::uint32_t recent = 0;
  std::optional<std::uint32_t> unseen, uid_next, uid_validity;
  std::vector<std::string> permanent_flags;
};

struct SetAsideMessage {
  std::uint32_t uid = 0;
  body::SetAside category = body::SetAside::parse;
};

// What a history read of headers or bodies gives: the messages, in the
// order read, and those it set aside with the user's text of why.
struct HistoryMessages {
  struct SetAside {
    std::uint32_t uid = 0;
    std::string_view reason;  // kHeaderTooLong or kTextTooLong
  };
  std::vector<MailMessage> messages;
  std::vector<SetAside> set_aside;
};

inline constexpr std::string_view kHistoryNoValidity = "邮箱没有提供有效的UIDVALIDITY";
inline constexpr std::string_view kHistoryTooMany = "范围内超过5000封邮件，请缩小日期范围；尚未读取正文或调用AI";
inline constexpr std::string_view kHeadersValidity = "邮箱版本已改变，请重新检查范围";
inline constexpr std::string_view kHeaderMissing = "服务器没有返回邮件头，请重试";
inline constexpr std::string_view kHeaderTooLong = "邮件头超过读取上限，无法完整读取标题";
inline constexpr std::string_view kTextTooLong = "邮件正文超过读取上限，无法读取正文";

struct PollOutcome {
  std::vector<MailMessage> messages;  // ascending by UID, at most 50
  std::optional<std::string> notice;
  MailCursor cursor;
  bool idle_supported = false;
  bool baseline_reset = false;
  bool more_pending = false;
  std::optional<SetAsideMessage> set_aside;
};

enum class IdleOutcome { timed_out, changed, unsupported };

// The mails a review range's searches found (history.h): `uids` by their
// written dates or by arrival, `arrived` those of the arrival search; both
// ascending.
struct HistoryRange {
  std::uint32_t uid_validity = 0;
  std::vector<std::uint32_t> uids;
  std::vector<std::uint32_t> arrived;
};

inline constexpr std::size_t kPollBatch = 50;
inline constexpr std::uint32_t kSearchWindow = 1000;
inline constexpr std::size_t kHistoryLimit = 5000;
inline constexpr std::size_t kHeaderBatch = 50;

// `cursor` is where the primary folder was last polled to: a folder that
// already holds a later UID (or has another UIDVALIDITY) answers `changed`
// before IDLE starts.
Result<IdleOutcome> run_idle_wait(const MailConfig& config, RefreshRegistry& registry,
                                  const RefreshGeneration& generation, std::uint64_t snapshot, std::uint32_t seconds,
                                  std::optional<MailCursor> cursor = std::nullopt);
Result<PollOutcome> run_poll(const MailConfig& config, std::optional<MailCursor> cursor);
Result<std::string> run_connection_test(const MailConfig& config, std::string secret);
Result<HistoryRange> run_history_range(const MailConfig& config, const history::RangeSearch& range);
Result<HistoryMessages> run_history_headers(const MailConfig& config, std::uint32_t uid_validity,
                                            const std::vector<std::uint32_t>& uids);
Result<HistoryMessages> run_read_history(const MailConfig& config, std::uint32_t uid_validity,
                                         const std::vector<std::uint32_t>& uids);
Result<MailMessage> run_read_original(const MailConfig& config, IdleInterrupt interrupt, std::uint32_t uid_validity,
                                      std::uint32_t uid);

Result<PollOutcome> poll_session(Session& session, const std::string& folder, std::optional<MailCursor> cursor);

namespace protocol {

Result<Session> connect_source(std::string_view label, const MailConfig& config, IdleInterrupt* interrupt);
Result<Session> connect_once(std::string_view label, const MailConfig& config, std::string_view secret);
Result<MailboxStatus> examine(Session& session, std::string_view folder);
Result<MailboxStatus> parse_mailbox(const Responses& responses);
Result<IdleOutcome> idle_wait(Session& session, const MailConfig& config, const IdleInterrupt& interrupt,
                              std::uint32_t seconds, const std::optional<MailCursor>& cursor = std::nullopt);
Result<PollOutcome> poll_new_mail(Session& session, const std::string& folder, std::optional<MailCursor> cursor);
Result<std::string> verify_read_only(Session& session, const MailConfig& config);
Result<HistoryRange> check_history_range(Session& session, const MailConfig& config,
                                         const history::RangeSearch& range);
Result<HistoryMessages> fetch_history_headers(Session& session, const MailConfig& config, std::uint32_t uid_validity,
                                              const std::vector<std::uint32_t>& uids);
Result<HistoryMessages> read_history(Session& session, const MailConfig& config, std::uint32_t uid_validity,
                                     const std::vector<std::uint32_t>& uids);
Result<MailMessage> read_original(Session& session, const MailConfig& config, std::uint32_t uid_validity,
                                  std::uint32_t uid);
// LOGOUT; a failure is logged and dropped. A broken session is only closed.
void logout(Session& session);

}  // namespace protocol
}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_STAGES_H_
