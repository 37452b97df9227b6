/*
 * Builds the AI request for a reminder draft and turns the model's JSON answer into either
 * questions for the user or a checked batch with a preview. request_draft joins the system prompt
 * and the input object and awaits run_content_request with them; validate_draft is a separate step
 * on the parsed answer. Questions win over plans: when the answer lists any, its plans are not
 * read. Nothing is kept between calls, and one now_ms serves both the batch check and the preview.
 */
#include "integrations/services/reminders/draft.h"

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/record/record.h"
#include "domain/reminders/batch.h"
#include "domain/reminders/records.h"
#include "domain/reminders/times.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/services/reminders/prompts.h"

namespace tovu::integrations::services::reminders {

namespace {

namespace record = domain::record;
using domain::reminders::Batch;
using domain::reminders::PlanInput;

constexpr std::size_t kMaxQuestions = 4;
constexpr std::size_t kMaxQuestionCharacters = 240;

// The next occurrence, or null when there is none or it lies after the
// plan's end time.
Result<json::Value> next_at(const PlanInput& plan, std::int64_t now_ms) {
  // The result has two layers: the outer one holds a schedule error, the inner one is empty when
  // no occurrence is left.
  auto next = plan.schedule.next(now_ms);
  if (!next) return fail(std::move(next.error()));
  if (!*next) return json::Value(nullptr);
  if (plan.end.until) {
    auto until = domain::reminders::parse_instant(*plan.end.until);
    if (!until) return fail(std::move(until.error()));
    // Strictly later, so an occurrence exactly at the end time is still shown.
    if (**next > *until) return json::Value(nullptr);
  }
  return json::Value(**next);
}

}  // namespace

std::string draft_system_prompt(std::string_view language) {
  std::string prompt;
  // The line feed goes before every paragraph but the first, so five paragraphs get four and no
  // blank line at either end.
  for (std::size_t i = 0; i < prompts::kDraftInstruction.size(); ++i) {
    if (i > 0) prompt += '\n';
    prompt.append(prompts::kDraftInstruction[i]);
  }
  prompt.append("\nWrite questions and reminder prose in ");
  prompt.append(services::prompts::language_name(language));
  prompt.append(".");
  return prompt;
}

json::Value draft_input(const DraftRequest& request) {
  json::Value input = json::Value::object();
  input["clarification"] = request.clarification;
  input["local_now"] = request.local_now;
  input["reminder_description"] = request.description;
  input["timezone"] = request.timezone;
  return input;
}

// The arguments are taken by value, so the coroutine owns them while it is suspended.
boost::asio::awaitable<ChatResult> request_draft(DraftRequest request, SummaryTargets targets,
                                                 RequestLabels labels, ChatServices services) {
  std::string prompt = draft_system_prompt(request.language);
  json::Value input = draft_input(request);
  co_return co_await run_content_request(std::string(kStage), std::move(prompt), std::move(input),
                                         std::move(targets), std::move(labels), std::move(services));
}

Result<json::Value> validate_draft(const json::Value& answer, std::string_view batch_id, std::int64_t now_ms) {
  const json::Object* members = answer.as_object();
  if (!members) return fail(std::string(kNotADraft));
  // One unknown member rejects the whole answer. A missing "questions" is accepted and counts as
  // an empty list.
  for (const auto& [name, value] : *members) {
    if (name != "plans" && name != "questions") return fail(std::string(kDraftShape));
  }
  json::Array questions;
  if (const json::Value* listed = answer.find("questions")) {
    const json::Array* items = listed->as_array();
    if (!items) return fail(std::string(kQuestionsShape));
    for (const auto& item : *items) {
      // Checking every item here is what lets the loop below dereference as_string() without a
      // null test.
      if (!item.as_string()) return fail(std::string(kQuestionsShape));
    }
    questions = *items;
  }
  if (questions.size() > kMaxQuestions) return fail(std::string(kQuestionsTooLong));
  for (const auto& question : questions) {
    const std::string& text = *question.as_string();
    // Trimming serves only the blank test; the length is that of the untrimmed text in Unicode
    // scalars, not bytes. A question of 240 Chinese characters passes although it takes 720 bytes
    // in UTF-8.
    if (text::trim(text).empty() || text::scalar_count(text) > kMaxQuestionCharacters) {
      return fail(std::string(kQuestionsTooLong));
    }
  }
  // This result has the single member "questions", with no batch or preview beside it.
  if (!questions.empty()) {
    json::Value result = json::Value::object();
    result["questions"] = json::Value(std::move(questions));
    return result;
  }

  const json::Value* plans = answer.find("plans");
  // A missing list fails here, while an empty array goes on to Batch::validate, which decides
  // about it.
  if (!plans || !plans->as_array()) return fail(std::string(kPlansInvalid));
  Batch batch;
  batch.version = 1;
  batch.batch_id = std::string(batch_id);
  for (const auto& item : *plans->as_array()) {
    auto plan = record::from_value(item, domain::reminders::plan_input_table());
    if (!plan) return fail(std::string(kPlansInvalid));
    batch.plans.push_back(std::move(*plan));
  }
  // The batch is moved in, so from here on only the validated copy may be read; the preview is
  // built from its plans.
  auto validated = Batch::validate(std::move(batch), now_ms);
  if (!validated) return fail(std::move(validated.error()));

  json::Value preview = json::Value::array();
  for (const auto& plan : validated->plans) {
    auto next = next_at(plan, now_ms);
    if (!next) return fail(std::move(next.error()));
    json::Value entry = json::Value::object();
    // A plan with no next occurrence keeps its entry with a null here, so the preview has one
    // entry per plan, in plan order.
    entry["next_at"] = std::move(*next);
    entry["plan"] = record::to_value(plan, domain::reminders::plan_input_table());
    preview.push_back(std::move(entry));
  }
  json::Value result = json::Value::object();
  result["batch"] = record::to_value(*validated, domain::reminders::batch_table());
  result["preview"] = std::move(preview);
  result["questions"] = json::Value::array();
  return result;
}

}  // namespace tovu::integrations::services::reminders
