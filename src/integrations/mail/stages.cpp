/*
 * Runs the read-only IMAP work of a mail source: polling for new mail, waiting in IDLE, testing a
 * connection and reading history. The outer functions open a session, hand it to one operation and
 * log out when that succeeded. The operations open a folder with EXAMINE before they search or
 * fetch in it, since UIDs have meaning only within the opened folder and its UIDVALIDITY. A cursor
 * of UIDVALIDITY and last UID seen links one poll to the next and tells the IDLE wait whether mail
 * is already there.
 */
#include "integrations/mail/stages.h"

#include <algorithm>
#include <fmt/format.h>
#include <iterator>
#include <limits>
#include <span>
#include <utility>

#include "base/log.h"
#include "base/text/unicode.h"
#include "base/wipe.h"
#include "integrations/mail/body.h"
#include "integrations/mail/history.h"
#include "integrations/mail/utf7.h"

namespace tovu::integrations::mail {
namespace {

using mail_protocol::MailboxDataItem;
using mail_protocol::ParsedResponse;
using mail_protocol::ResponseStatus;
using mail_protocol::ResponseTextCode;

constexpr std::string_view kFolderInvalid = "IMAP 文件夹名称无效";
constexpr std::string_view kExamineUnparsable = "IMAP 只读打开邮箱：无法解析服务器响应";
constexpr std::string_view kExamineIncompatible = "IMAP 只读打开邮箱：收到不兼容的服务器响应";
constexpr std::string_view kExamineBye = "IMAP 只读打开邮箱：服务器关闭了连接";
constexpr std::string_view kIdleStart = "Could not start IMAP IDLE";
constexpr std::string_view kIdleEnded = "IMAP IDLE connection ended; reconnecting is required";
constexpr std::string_view kNoUidValidity = "IMAP server did not supply a valid UIDVALIDITY";
constexpr std::string_view kBaselineFailed = "Could not establish the IMAP new-message baseline";
constexpr std::string_view kNoMessageUid = "IMAP server did not supply a message UID";
constexpr std::string_view kValidityChanged =
    "IMAP UIDVALIDITY changed. The mailbox baseline was reset; existing messages were not imported. Only mail "
    "arriving after this new baseline will be collected.";
constexpr std::string_view kUidNextBackwards =
    "IMAP UIDNEXT moved backwards without a UIDVALIDITY change; collection is paused until the server state is "
    "consistent";
constexpr std::string_view kSearchFailed = "Could not search for new IMAP messages";
constexpr std::string_view kBodiesValidity = "邮箱版本已改变，请重新检查日期范围；没有修改实时游标";
constexpr std::string_view kOriginalGone = "邮件已从服务器移除，无法加载正文";
constexpr std::string_view kVerifiedIdle = "只读连接验证成功，支持 IDLE";
constexpr std::string_view kVerifiedPolling = "只读连接验证成功，使用定时轮询";
constexpr std::string_view kCapabilityLabel = "查询服务器能力";

// A number beyond 32 bits becomes none instead of wrapping: 4294967296 would otherwise turn into 0
// and pass for a real UID or count.
std::optional<std::uint32_t> u32(std::uint64_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

Result<bool> idle_listed(Session& session) {
  auto capabilities = session.capabilities();
  if (!capabilities) return fail(protocol::classify(kCapabilityLabel, capabilities.error()));
  return std::any_of(capabilities->begin(), capabilities->end(),
                     [](const std::string& name) { return text::equals_ignoring_ascii_case(name, "IDLE"); });
}

// Besides comparing, this opens the primary folder, so the UID commands that follow depend on it
// having run. A server that tells no UIDVALIDITY fails here as well, because an empty value equals
// no number.
Result<void> expect_validity(Session& session, const MailConfig& config, std::uint32_t expected,
                             std::string_view changed) {
  auto status = protocol::examine(session, config.primary_mailbox());
  if (!status) return fail(std::move(status.error()));
  if (status->uid_validity != expected) return fail(std::string(changed));
  return {};
}

// The folder's highest UID: UIDNEXT - 1 when the server tells UIDNEXT, else
// the UID of its last message (0 for an empty folder).
Result<std::uint32_t> folder_top(Session& session, const MailboxStatus& status) {
  // UIDNEXT 101 gives 100, even if message 100 has been removed since. Zero is caught first
  // because subtracting from it would wrap to the largest UID.
  if (status.uid_next) return *status.uid_next == 0 ? 0 : *status.uid_next - 1;
  if (status.exists == 0) return 0;
  // Without UIDNEXT, the message count serves as the sequence number of the last message, which
  // carries the highest UID. The count must not be 0, as sequence numbers start at 1.
  auto fetched = session.fetch(std::to_string(status.exists), "UID");
  if (!fetched) return fail(std::string(kBaselineFailed));
  std::optional<std::uint32_t> highest;
  for (const ParsedResponse& item : fetched->items) {
    if (item.kind != ParsedResponse::Kind::Fetch) continue;
    for (const auto& attribute : item.attributes) {
      if (attribute.kind != mail_protocol::FetchAttribute::Kind::Uid) continue;
      // A server may add FETCH data for other messages to its answer, so the largest UID is kept,
      // not the first.
      if (const auto uid = u32(attribute.number)) highest = std::max(highest.value_or(0), *uid);
    }
  }
  if (!highest) return fail(std::string(kNoMessageUid));
  return *highest;
}

// Builds an IMAP UID set: 4, 7 and 9 give "4,7,9". An empty span gives an empty text, which is no
// valid set, so callers pass at least one UID.
std::string join_uids(std::span<const std::uint32_t> uids) {
  std::string out;
  for (const std::uint32_t uid : uids) {
    if (!out.empty()) out += ',';
    out += std::to_string(uid);
  }
  return out;
}

// Connect, operate, LOGOUT when the operation succeeded.
template <class T, class Operate>
Result<T> with_session(Result<Session> session, Operate operate) {
  // A failed connection returns its error without calling `operate`. After a failed operation no
  // LOGOUT is sent, and a failing LOGOUT does not change a result already won.
  if (!session) return fail(std::move(session.error()));
  Result<T> result = operate(*session);
  if (result) protocol::logout(*session);
  return result;
}

}  // namespace

namespace protocol {

Result<Session> connect_source(std::string_view label, const MailConfig& config, IdleInterrupt* interrupt) {
  return guarded_stage(label, [&]() -> Result<Session> { return connect_with_refresh(config, interrupt); });
}

Result<Session> connect_once(std::string_view label, const MailConfig& config, std::string_view secret) {
  return guarded_stage(label, [&]() -> Result<Session> { return connect_authenticated(config, nullptr, secret); });
}

// Folds the untagged answers to EXAMINE into one status. A later count or code replaces an earlier
// one, while flags add up. An answer of a kind not handled here fails the whole open.
Result<MailboxStatus> parse_mailbox(const Responses& responses) {
  MailboxStatus status;
  for (const ParsedResponse& item : responses.items) {
    switch (item.kind) {
      case ParsedResponse::Kind::Data:
        if (item.status == ResponseStatus::Ok) {
          // An untagged OK with no response code is mere text and leaves the status as it is.
          if (!item.code) break;
          const ResponseTextCode& code = *item.code;
          if (code.kind == ResponseTextCode::Kind::UidValidity) status.uid_validity = u32(code.number);
          if (code.kind == ResponseTextCode::Kind::UidNext) status.uid_next = u32(code.number);
          if (code.kind == ResponseTextCode::Kind::Unseen) status.unseen = u32(code.number);
          if (code.kind == ResponseTextCode::Kind::PermanentFlags) {
            status.permanent_flags.insert(status.permanent_flags.end(), code.texts.begin(), code.texts.end());
          }
        } else if (item.status == ResponseStatus::No || item.status == ResponseStatus::Bad) {
          // Untagged NO and BAD are warnings and do not end the command, so the remaining answers
          // are still read. The log line carries none of the server's text.
          log::warn("IMAP_EXAMINE_WARNING untagged status; server text redacted");
        } else if (item.status == ResponseStatus::PreAuth) {
          return fail(std::string(kExamineIncompatible));
        } else {
          return fail(std::string(kExamineBye));
        }
        break;
      // A removal reported during the open carries nothing that the status records, so it is
      // passed over.
      case ParsedResponse::Kind::Expunge:
        break;
      case ParsedResponse::Kind::MailboxData:
        if (item.mailbox.kind == MailboxDataItem::Kind::Exists) status.exists = item.mailbox.number;
        if (item.mailbox.kind == MailboxDataItem::Kind::Recent) status.recent = item.mailbox.number;
        if (item.mailbox.kind == MailboxDataItem::Kind::Flags) {
          status.flags.insert(status.flags.end(), item.mailbox.flags.begin(), item.mailbox.flags.end());
        }
        break;
      default:
        return fail(std::string(kExamineIncompatible));
    }
  }
  return status;
}

Result<MailboxStatus> examine(Session& session, std::string_view folder) {
  return guarded_stage("只读打开邮箱", [&]() -> Result<MailboxStatus> {
    // The name is checked before it is encoded, so an empty one or one with control characters
    // fails with no command sent.
    if (folder.empty() || text::has_control(folder)) return fail(std::string(kFolderInvalid));
    const std::string encoded = mailbox_utf7(folder);
    auto answered = session.run("EXAMINE %s", {Argument{encoded}});
    // An answer that could not be parsed gets a text of its own; the other client errors go
    // through `classify`.
    if (!answered && answered.error().kind == ClientError::Kind::parse) return fail(std::string(kExamineUnparsable));
    if (!answered) return fail(classify("只读打开邮箱", answered.error()));
    return parse_mailbox(*answered);
  });
}

// Waits for new mail on an open session for at most `seconds`. The folder is opened and compared
// with the cursor before IDLE starts, and a difference answers `changed` at once. Without a cursor
// that comparison is skipped.
Result<IdleOutcome> idle_wait(Session& session, const MailConfig& config, const IdleInterrupt& interrupt,
                              std::uint32_t seconds, const std::optional<MailCursor>& cursor) {
  return guarded_stage("等待新邮件", [&]() -> Result<IdleOutcome> {
    if (interrupt.interrupted()) return fail(std::string(kRefreshRequested));
    auto status = examine(session, config.primary_mailbox());
    if (!status) return fail(std::move(status.error()));
    // Mail that came in after the poll read the folder is already there: IDLE
    // would only report what arrives from now on.
    if (cursor) {
      // A new or missing UIDVALIDITY counts as a change, since the cursor's UID can't be compared
      // with the folder's any more.
      if (status->uid_validity != cursor->uid_validity) return IdleOutcome::changed;
      auto top = folder_top(session, *status);
      if (!top) return fail(std::move(top.error()));
      // With the cursor at UID 40 and the folder's top at 42, two UIDs were assigned since the
      // poll, so the wait ends before it starts.
      if (*top > cursor->last_uid) return IdleOutcome::changed;
    }
    auto idle = idle_listed(session);
    if (!idle) return fail(std::move(idle.error()));
    // The steps above take several round trips, in which a refresh may have been asked for. This
    // is the last look before the call that blocks.
    if (interrupt.interrupted()) return fail(std::string(kRefreshRequested));
    if (!*idle) return IdleOutcome::unsupported;
    auto waited = session.idle(std::chrono::seconds(seconds));
    if (!waited) {
      // NO or BAD means the server refused IDLE; any other error is reported as an ended
      // connection that calls for a reconnect.
      const bool refused = waited.error().kind == ClientError::Kind::no || waited.error().kind == ClientError::Kind::bad;
      return fail(std::string(refused ? kIdleStart : kIdleEnded));
    }
    return *waited == ImapClient::IdleEnd::changed ? IdleOutcome::changed : IdleOutcome::timed_out;
  });
}

Result<PollOutcome> poll_new_mail(Session& session, const std::string& folder, std::optional<MailCursor> cursor) {
  return guarded_stage("收取邮件", [&]() -> Result<PollOutcome> { return poll_session(session, folder, cursor); });
}

// Opens each configured folder in turn and stops at the first that fails. Lack of IDLE is no
// failure: it only changes the text to say that polling is used.
Result<std::string> verify_read_only(Session& session, const MailConfig& config) {
  return plain_stage("邮箱测试", [&]() -> Result<std::string> {
    const std::vector<std::string> folders = config.mailboxes();
    for (const std::string& folder : folders) {
      if (auto status = examine(session, folder); !status) return fail(std::move(status.error()));
    }
    auto idle = idle_listed(session);
    if (!idle) return fail(std::move(idle.error()));
    const std::string_view verified = *idle ? kVerifiedIdle : kVerifiedPolling;
    if (folders.size() >= 2) return fmt::format("{}（已验证 {} 个文件夹）", verified, folders.size());
    return std::string(verified);
  });
}

// Finds the candidate mails of a range by two searches, written date and arrival, and joins them.
// `found` may hold mails outside the range, which `members_in_range` drops once the headers are
// read; `arrived` is returned beside it for that step.
Result<HistoryRange> check_history_range(Session& session, const MailConfig& config,
                                         const history::RangeSearch& range) {
  return guarded_stage("历史邮件范围检查", [&]() -> Result<HistoryRange> {
    auto status = examine(session, config.primary_mailbox());
    if (!status) return fail(std::move(status.error()));
    if (!status->uid_validity || *status->uid_validity == 0) return fail(std::string(kHistoryNoValidity));
    // SENTSINCE and SENTBEFORE go by the Date field, SINCE and BEFORE by the server's arrival
    // date. A mail without a Date field can be found only by the second search.
    auto written = session.uid_search(
        fmt::format("SENTSINCE {} SENTBEFORE {}", range.written.since, range.written.before));
    if (!written) return fail(classify("历史邮件查询", written.error()));
    auto arrived = session.uid_search(fmt::format("SINCE {} BEFORE {}", range.arrival.since, range.arrival.before));
    if (!arrived) return fail(classify("历史邮件查询", arrived.error()));
    // Both lists must be ascending for `set_union`, and `members_in_range` later runs a binary
    // search on `arrived`.
    std::ranges::sort(*arrived);
    arrived->erase(std::unique(arrived->begin(), arrived->end()), arrived->end());
    std::vector<std::uint32_t> found;
    std::ranges::sort(*written);
    std::ranges::set_union(*written, *arrived, std::back_inserter(found));
    // `set_union` keeps repeats that stand within one list: 3, 3, 5 joined with 3, 8 gives 3, 3,
    // 5, 8, and this leaves 3, 5, 8.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // The limit applies to the candidates, before their Date fields narrow them down.
    if (found.size() > kHistoryLimit) return fail(std::string(kHistoryTooMany));
    return HistoryRange{*status->uid_validity, std::move(found), std::move(*arrived)};
  });
}

// Reads the headers in batches of `kHeaderBatch` UIDs. A mail removed in the meantime has no
// answer and appears in neither list, so the result can be shorter than `uids` and follows the
// server's order within a batch.
Result<HistoryMessages> fetch_history_headers(Session& session, const MailConfig& config, std::uint32_t uid_validity,
                                              const std::vector<std::uint32_t>& uids) {
  return plain_stage("读取邮件标题", [&]() -> Result<HistoryMessages> {
    if (auto same = expect_validity(session, config, uid_validity, kHeadersValidity); !same) {
      return fail(std::move(same.error()));
    }
    HistoryMessages headers;
    for (std::size_t start = 0; start < uids.size(); start += kHeaderBatch) {
      const std::span<const std::uint32_t> chunk(uids.data() + start, std::min(kHeaderBatch, uids.size() - start));
      // PEEK leaves the mail unread on the server, and the `<0.N>` part has the server send at
      // most the first N bytes of the header.
      auto fetched = session.uid_fetch(join_uids(chunk), fmt::format("(UID BODY.PEEK[HEADER]<0.{}>)", body::kHeaderLimit));
      if (!fetched) return fail(classify("读取邮件标题", fetched.error()));
      for (const ParsedResponse& item : fetched->items) {
        if (item.kind != ParsedResponse::Kind::Fetch) continue;
        std::optional<std::uint32_t> uid;
        for (const auto& attribute : item.attributes) {
          if (attribute.kind == mail_protocol::FetchAttribute::Kind::Uid) uid = u32(attribute.number);
        }
        // The server may mix in FETCH data nobody asked for, such as a flag change on another
        // mail. Only answers with a UID of this batch count.
        if (!uid || std::find(chunk.begin(), chunk.end(), *uid) == chunk.end()) continue;
        const auto header = body::header_of(item);
        if (!header) return fail(std::string(kHeaderMissing));
        // An overlong header sets aside this one mail with its reason and the batch goes on, while
        // a missing header above ends the whole read.
        if (body::header_over_limit(*header)) {
          headers.set_aside.push_back({*uid, kHeaderTooLong});
          continue;
        }
        headers.messages.push_back(history::header_message(*uid, *header));
      }
    }
    return headers;
  });
}

// Reads whole mails one by one in the order of `uids`. Mails over a limit go to `set_aside`; any
// other failure ends the read and gives up the mails already collected.
Result<HistoryMessages> read_history(Session& session, const MailConfig& config, std::uint32_t uid_validity,
                                     const std::vector<std::uint32_t>& uids) {
  return plain_stage("历史邮件只读读取", [&]() -> Result<HistoryMessages> {
    if (auto same = expect_validity(session, config, uid_validity, kBodiesValidity); !same) {
      return fail(std::move(same.error()));
    }
    HistoryMessages messages;
    for (const std::uint32_t uid : uids) {
      auto fetched = body::fetch_message_detail(session, uid);
      // Over a limit, the answer was read whole and the session goes on; an
      // answer the parser refused ends the read.
      const auto category = fetched ? std::nullopt : fetched.error().category;
      if (category == body::SetAside::header_limit || category == body::SetAside::text_limit) {
        messages.set_aside.push_back({uid, category == body::SetAside::header_limit ? kHeaderTooLong : kTextTooLong});
        continue;
      }
      if (!fetched) return fail(std::move(fetched.error().text));
      // An empty answer means the mail is no longer on the server; it is skipped without a trace
      // in the result.
      if (*fetched) messages.messages.push_back(std::move(**fetched));
    }
    return messages;
  });
}

// Reads a single mail again. Unlike in `read_history`, a removed mail is an error here, as there
// is nothing else to return.
Result<MailMessage> read_original(Session& session, const MailConfig& config, std::uint32_t uid_validity,
                                  std::uint32_t uid) {
  return plain_stage("邮件原文只读重读", [&]() -> Result<MailMessage> {
    if (auto same = expect_validity(session, config, uid_validity, kBodiesValidity); !same) {
      return fail(std::move(same.error()));
    }
    auto fetched = body::fetch_message(session, uid);
    if (!fetched) return fail(std::move(fetched.error()));
    if (!*fetched) return fail(std::string(kOriginalGone));
    return std::move(**fetched);
  });
}

// A broken session can't carry another command, so none is tried. The outcome is dropped on
// purpose: the work is done by now and a failed goodbye must not spoil it.
void logout(Session& session) {
  if (session.broken()) return;
  (void)guarded_stage("结束会话", [&]() -> Result<void> {
    if (auto done = session.logout(); !done) return fail(classify("结束会话", done.error()));
    return {};
  });
}

}  // namespace protocol

// One poll step: finds the UIDs above the cursor, reads a limited number of them and returns the
// cursor to keep for the next step. On failure no cursor is returned, so a caller that keeps its
// old one meets the same mails again.
Result<PollOutcome> poll_session(Session& session, const std::string& folder, std::optional<MailCursor> cursor) {
  auto idle = idle_listed(session);
  if (!idle) return fail(std::move(idle.error()));
  auto status = protocol::examine(session, folder);
  if (!status) return fail(std::move(status.error()));
  // UIDs can be compared across sessions only under a known UIDVALIDITY, so without one no cursor
  // can be made.
  if (!status->uid_validity || *status->uid_validity == 0) return fail(std::string(kNoUidValidity));
  const std::uint32_t validity = *status->uid_validity;

  auto found_top = folder_top(session, *status);
  if (!found_top) return fail(std::move(found_top.error()));
  const std::uint32_t top = *found_top;

  PollOutcome outcome;
  outcome.idle_supported = *idle;
  // A first poll or a changed UIDVALIDITY starts a new baseline at the folder's top. With top 500
  // the cursor becomes 500 and the existing mails are not fetched. Only the change carries a
  // notice, since a first poll is expected.
  if (!cursor || cursor->uid_validity != validity) {
    if (cursor) outcome.notice = std::string(kValidityChanged);
    outcome.cursor = MailCursor{validity, top};
    outcome.baseline_reset = true;
    return outcome;
  }
  std::uint32_t last = cursor->last_uid;
  // This holds only when the server told UIDNEXT. Otherwise `top` is the UID of the last message,
  // which falls in the normal course of things when that message is deleted.
  if (status->uid_next && top < last) return fail(std::string(kUidNextBackwards));
  // Nothing new. The cursor keeps `last` even when `top` is lower, so it never moves back under
  // one UIDVALIDITY.
  if (last >= top) {
    outcome.cursor = MailCursor{validity, last};
    return outcome;
  }
  const std::uint32_t low = last + 1;
  // The sum is made in 64 bits because a UID near the 32-bit maximum would wrap. The smallest of
  // window end, maximum and `top` then bounds the search: last 100 and top 130 search 101:130 if
  // the window reaches that far.
  const std::uint64_t far = static_cast<std::uint64_t>(last) + kSearchWindow;
  const std::uint32_t high = static_cast<std::uint32_t>(
      std::min<std::uint64_t>({far, std::numeric_limits<std::uint32_t>::max(), top}));
  auto found = session.uid_search(fmt::format("UID {}:{}", low, high));
  if (!found) return fail(std::string(kSearchFailed));
  std::vector<std::uint32_t> uids;
  for (const std::uint32_t uid : *found) {
    // UIDs outside the asked range are dropped, as one at or below the cursor would be imported
    // twice. Sorting matters next, since the cursor moves along with the UIDs read.
    if (uid >= low && uid <= high) uids.push_back(uid);
  }
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());

  const std::size_t taken = std::min(uids.size(), kPollBatch);
  for (std::size_t i = 0; i < taken; ++i) {
    auto fetched = body::fetch_message_detail(session, uids[i]);
    // A mail over a limit or refused by the parser is named in the outcome and the cursor moves
    // past it, or later polls would stop at it again. The step ends here because an outcome holds
    // one such mail; those read before it are still returned, and `more_pending` asks for another
    // step.
    if (!fetched && fetched.error().category) {
      last = uids[i];
      outcome.set_aside = SetAsideMessage{uids[i], *fetched.error().category};
      outcome.cursor = MailCursor{validity, last};
      outcome.more_pending = true;
      return outcome;
    }
    if (!fetched) return fail(std::move(fetched.error().text));
    if (*fetched) outcome.messages.push_back(std::move(**fetched));
    // The cursor also passes a mail that vanished between search and fetch, for which no message
    // was added.
    last = uids[i];
  }
  // With the whole window handled, the cursor jumps to its end, so gaps are not searched again:
  // UIDs 105 and 110 in 101:130 leave it at 130. If the batch cut the list short, it stays at the
  // last UID read and the rest waits for the next step.
  if (taken == uids.size()) last = high;
  outcome.cursor = MailCursor{validity, last};
  outcome.more_pending = last < top;
  return outcome;
}

// Connects and waits under an interrupt tied to `registry`, `generation` and `snapshot`. The
// interrupt is declared before the session and so outlives it.
Result<IdleOutcome> run_idle_wait(const MailConfig& config, RefreshRegistry& registry,
                                  const RefreshGeneration& generation, std::uint64_t snapshot, std::uint32_t seconds,
                                  std::optional<MailCursor> cursor) {
  auto interrupt = IdleInterrupt::create(config.id, registry, generation, snapshot);
  if (!interrupt) return fail(std::move(interrupt.error()));
  Result<IdleOutcome> outcome = fail(std::string(kRefreshRequested));
  auto session = protocol::connect_source("建立连接", config, &*interrupt);
  if (session) outcome = protocol::idle_wait(*session, config, *interrupt, seconds, cursor);
  // The interrupt is asked before any error is looked at, because an interrupted connect or wait
  // may also show as a failure. It counts as `changed` whatever the outcome was, and no LOGOUT is
  // sent.
  if (interrupt->interrupted()) return IdleOutcome::changed;
  if (!session) return fail(std::move(session.error()));
  if (outcome) protocol::logout(*session);
  return outcome;
}

Result<PollOutcome> run_poll(const MailConfig& config, std::optional<MailCursor> cursor) {
  const std::string folder = config.primary_mailbox();
  return with_session<PollOutcome>(protocol::connect_source("建立连接", config, nullptr),
                                   [&](Session& session) { return protocol::poll_new_mail(session, folder, cursor); });
}

Result<std::string> run_connection_test(const MailConfig& config, std::string secret) {
  auto session = protocol::connect_once("测试连接", config, secret);
  // The secret is needed for the login alone, so this copy is zeroed right after the attempt,
  // whether it succeeded or not, and before any folder is opened.
  wipe::zero(secret);
  return with_session<std::string>(std::move(session),
                                   [&](Session& s) { return protocol::verify_read_only(s, config); });
}

Result<HistoryRange> run_history_range(const MailConfig& config, const history::RangeSearch& range) {
  return with_session<HistoryRange>(protocol::connect_source("建立连接", config, nullptr), [&](Session& session) {
    return protocol::check_history_range(session, config, range);
  });
}

Result<HistoryMessages> run_history_headers(const MailConfig& config, std::uint32_t uid_validity,
                                            const std::vector<std::uint32_t>& uids) {
  return with_session<HistoryMessages>(
      protocol::connect_source("建立连接", config, nullptr),
      [&](Session& session) { return protocol::fetch_history_headers(session, config, uid_validity, uids); });
}

Result<HistoryMessages> run_read_history(const MailConfig& config, std::uint32_t uid_validity,
                                         const std::vector<std::uint32_t>& uids) {
  return with_session<HistoryMessages>(
      protocol::connect_source("建立连接", config, nullptr),
      [&](Session& session) { return protocol::read_history(session, config, uid_validity, uids); });
}

// The interrupt is taken by value, so it lives in this call until `with_session` is done with the
// connection that was given its address.
Result<MailMessage> run_read_original(const MailConfig& config, IdleInterrupt interrupt, std::uint32_t uid_validity,
                                      std::uint32_t uid) {
  return with_session<MailMessage>(protocol::connect_source("建立连接", config, &interrupt), [&](Session& session) {
    return protocol::read_original(session, config, uid_validity, uid);
  });
}

}  // namespace tovu::integrations::mail
