#include "domain/sms_policy/answers.h"

#include <algorithm>
#include <optional>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/text/unicode.h"
#include "domain/content/model_json_text.h"
#include "domain/content/source_quote.h"
#include "domain/mail_review/parse_analysis.h"

namespace tovu::domain::sms_policy {
namespace {

bool quoted_in(std::string_view text, std::string_view quote) {
  return content::match_source_quote(text, quote).has_value();
}

}  // namespace

Result<bool> semantic_excluded(std::string_view answer, const SmsMessage& message,
                               std::span<const std::string> excluded_topics) {
  if (excluded_topics.empty()) return false;
  const auto value = json::parse(content::model_json_text(answer));
  if (!value) return fail("短信主题判断格式无效");
  const json::Value* exclusion = value->find("exclusion");
  if (exclusion == nullptr) return fail("短信缺少主题排除判断");
  const json::Value* exclude = exclusion->find("exclude");
  const std::optional<bool> excluded = exclude ? exclude->as_bool() : std::nullopt;
  if (!excluded) return fail("短信主题判断缺少结果");
  const json::Value* topic = exclusion->find("topic");
  const json::Value* evidence = exclusion->find("evidence");
  if (!*excluded) {
    if ((topic && !topic->is_null()) || (evidence && !evidence->is_null())) return fail("短信主题保留判断不完整");
    return false;
  }
  const std::string* topic_text = topic ? topic->as_string() : nullptr;
  if (topic_text == nullptr) return fail("短信主题判断缺少匹配项");
  const std::string* evidence_text = evidence ? evidence->as_string() : nullptr;
  if (evidence_text == nullptr || text::trim(*evidence_text).empty()) return fail("短信主题判断缺少正文证据");
  const bool configured = std::find(excluded_topics.begin(), excluded_topics.end(), *topic_text) != excluded_topics.end();
  if (!configured || !quoted_in(message.text, *evidence_text)) return fail("短信主题判断与原文或配置不符");
  return true;
}

Result<mail_policy::Analysis> parse(std::string_view answer, const SmsMessage& message,
                                    std::string_view output_language) {
  auto value = json::parse(content::model_json_text(answer));
  if (!value) return fail("短信分类格式无效");
  // The topic judgement travels in the same answer.
  if (json::Object* object = value->as_object()) object->erase("exclusion");
  auto analysis = mail_review::parse_analysis(json::write_compact(*value), as_mail_message(message), output_language);
  if (!analysis) return analysis;
  if (!quoted_in(message.text, analysis->evidence) || !analysis->purpose ||
      !quoted_in(message.text, analysis->purpose->evidence)) {
    return fail("短信分类缺少正文证据");
  }
  return analysis;
}

}  // namespace tovu::domain::sms_policy
