// The check of every reading-points answer, new or cached, against the
// facts it must cover. The first rule that fails decides, and its message
// is what the user sees as the reading's error:
//   the answer is a point array ("points", "reading_points", a bare array,
//   or one object with a topic and a summary) of at most 24 points;
//   each point has a topic (not blank, at most 60 characters) and a summary
//   (at most 1,000) in the target language (the tag as normalize_language
//   reads it; links are not counted), is no noise line and no verbatim copy
//   of a quote, cites 1 to 512 existing facts by index, and carries only
//   links of the quotes it cites;
//   every fact is cited, and the points citing a fact (or one overlapping
//   it in the same event) keep its dates, numbers, negation and condition;
//   a point that cites a fact of an `unconfirmed` event (a mail whose own
//   summary is not said, see generate.h) tells no event, in its topic or its
//   summary, that none of the quotes it cites tells (mail_policy
//   has_substantive_notice).
#ifndef TOVU_INTEGRATIONS_READING_VALIDATE_H_
#define TOVU_INTEGRATIONS_READING_VALIDATE_H_

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/reading.h"
#include "integrations/reading/indexed_fact.h"

namespace tovu::integrations::reading {

inline constexpr std::string_view kPointsMalformed = "要点格式无效";
inline constexpr std::string_view kTooManyPoints = "要点超过展示预算，原文证据保留";
inline constexpr std::string_view kNotLocalized = "要点未使用目标语言归纳，证据已保留";
inline constexpr std::string_view kVerbatimCopy = "要点仍在逐字复制原文，请重试归纳；证据保留";
inline constexpr std::string_view kNoEvidence = "要点缺少依据";
inline constexpr std::string_view kInvalidEvidence = "要点依据无效";
inline constexpr std::string_view kUntraceable = "要点缺少可追溯依据";
inline constexpr std::string_view kUnknownEvidence = "要点引用了不存在的依据";
inline constexpr std::string_view kLinksChanged = "要点修改了原始链接或邮箱，证据已保留";
inline constexpr std::string_view kUncovered = "有关键依据尚未归纳，请重试要点";
inline constexpr std::string_view kConstraintLost = "要点遗漏金额、期限、否定或条件，原文证据保留";
inline constexpr std::string_view kEventNotInMail = "要点说了原文没有的事件，原文证据保留";

Result<std::vector<domain::model::jobs::ReadingPoint>> validate(const json::Value& answer,
                                                               std::span<const IndexedFact> facts,
                                                               std::string_view language,
                                                               const std::set<std::string>& unconfirmed = {});

// Each element a non-negative JSON integer, in order; else kInvalidEvidence.
Result<std::vector<std::uint64_t>> evidence_indices(std::span<const json::Value> elements);

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_VALIDATE_H_
