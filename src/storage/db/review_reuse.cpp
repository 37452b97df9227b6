#include "storage/db/review_reuse.h"

#include <algorithm>
#include <optional>

#include "base/json/write.h"
#include "base/text/unicode.h"
#include "domain/mail_review/review_run.h"
#include "storage/db/connection.h"
#include "storage/db/tokens.h"

namespace tovu::storage::db::review_reuse {

namespace {

std::string_view normalized_mailbox(std::string_view mailbox) {
  if (text::ascii_lower(mailbox) == "inbox") return "INBOX";
  return mailbox;
}

std::string key_of(const domain::mail_review::ReviewRun& run, std::span<const std::uint32_t> uids,
                   const std::string* language) {
  std::vector<std::uint32_t> sorted(uids.begin(), uids.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::string out = "[";
  json::append_string(out, run.account);
  out.push_back(',');
  json::append_string(out, normalized_mailbox(run.mailbox));
  out.push_back(',');
  json::append_u64(out, run.uid_validity);
  out.push_back(',');
  json::append_string(out, run.from);
  out.push_back(',');
  json::append_string(out, run.through);
  out.push_back(',');
  if (language) {
    json::append_string(out, *language);
    out.push_back(',');
  }
  out.push_back('[');
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) out.push_back(',');
    json::append_u64(out, sorted[i]);
  }
  out.append("]]");
  return token_hash(out);
}

}  // namespace

std::string scope_key(const domain::mail_review::ReviewRun& run,
                      std::span<const std::uint32_t> uids) {
  return key_of(run, uids, &run.output_language);
}

std::string legacy_scope_key(const domain::mail_review::ReviewRun& run,
                             std::span<const std::uint32_t> uids) {
  return key_of(run, uids, nullptr);
}

Result<std::vector<std::uint32_t>> members(Connection& connection, std::string_view run_id) {
  auto statement = Statement::prepare(
      connection,
      "SELECT l.uid FROM mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND "
      "l.run_id=m.run_id WHERE m.run_id=?1 ORDER BY l.uid");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  std::vector<std::uint32_t> uids;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return uids;
    auto uid = statement->u32(0);
    if (!uid) return fail(std::move(uid.error()));
    uids.push_back(*uid);
  }
}

}  // namespace tovu::storage::db::review_reuse
