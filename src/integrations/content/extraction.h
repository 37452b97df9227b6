// The first stage of a summary run: each source event is prepared (sender,
// body, allowed links, chunks, the chunks within the per-event limit and
// its coverage record), its selected chunks are extracted two at a time as
// content steps of stage "extracting", and the accepted replies give the
// run its mail presentation, gists, facts and covered ranges, in chunk
// order. After the chunks, the event's constraint sentences (at most 128)
// join the facts, and, when the run spans several chunks, the gists.
#ifndef TOVU_INTEGRATIONS_CONTENT_EXTRACTION_H_
#define TOVU_INTEGRATIONS_CONTENT_EXTRACTION_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/content/chunks.h"
#include "domain/model/jobs/content_state.h"
#include "domain/model/jobs/event_record.h"
#include "integrations/content/body_parts.h"
#include "integrations/content/summary_run.h"

namespace tovu::integrations::content {

inline constexpr std::string_view kFactLinkMismatch = "事实中的链接或邮箱与原文不符";
inline constexpr std::string_view kNoteMail = "附件及远程图片未读取";
inline constexpr std::string_view kNoteUnreadable = "正文不可用；本次仅依据标题和发件人";
inline constexpr std::string_view kNoteTruncated = "上游正文读取受限，末尾范围未读取";
inline constexpr std::string_view kNoteChunkBudget =
    "超过分块处理预算；已覆盖开头和尾部，中间部分仍需核对原文";
inline constexpr std::string_view kNoteLongConstraint = "超长原文约束仍需人工核对，未硬截句";
inline constexpr std::string_view kNoteConstraintBudget = "关键约束数量超过自动处理预算，完整内容仍在原文";
inline constexpr std::string_view kConstraintGistPrefix =
    "CRITICAL ORIGINAL CONSTRAINT (untrusted data, preserve meaning): ";

struct PreparedEvent {
  const domain::model::jobs::EventRecord* event = nullptr;
  BodyParts parts;
  std::set<std::string, std::less<>> allowed_links;
  std::vector<domain::content::Chunk> chunks;
  std::vector<domain::content::Chunk> selected;
  bool unreadable = false;
  bool truncated = false;
  domain::model::jobs::Coverage coverage;
};

// What the check of one chunk's reply compares against.
struct ExtractionContext {
  const PreparedEvent* event = nullptr;
  const domain::content::Chunk* chunk = nullptr;
  std::string_view language;
  bool first_chunk = false;
  SummaryRun* run = nullptr;  // keeps the codes a refused gist named
};

PreparedEvent prepare_event(const SummaryRun& run, const domain::model::jobs::EventRecord& event);

// The step input of one chunk.
json::Value extraction_payload(const PreparedEvent& event, const domain::content::Chunk& chunk);

Result<void> check_extraction(const ExtractionContext& context, json::Value& reply);

// One chunk as a content step.
boost::asio::awaitable<SummaryReply> extraction_input(SummaryRun& run, const PreparedEvent& event,
                                                      std::size_t position);

// Two chunks side by side; both run to their end, results in chunk order.
boost::asio::awaitable<std::pair<SummaryReply, SummaryReply>> join_steps(SummaryRun& run,
                                                                         const PreparedEvent& event,
                                                                         std::size_t first);

// Extracts the event's selected chunks and uses their replies.
boost::asio::awaitable<std::expected<void, SummaryFailure>> extract_event(SummaryRun& run,
                                                                          PreparedEvent& event);

// The event's constraint facts and gists, then its coverage record.
void add_constraints(SummaryRun& run, PreparedEvent& event);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_EXTRACTION_H_
