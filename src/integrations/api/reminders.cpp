// The reminder endpoints: the calling source's plans, a batch of plans
// created once per (source, batch_id), and pausing, resuming or cancelling
// one plan.
#include <utility>

#include "base/json/parse.h"
#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "domain/reminders/records.h"
#include "integrations/api/router.h"
#include "storage/db/reminders.h"

namespace tovu::integrations::api {

namespace {

Answer plan_list(unsigned status, const std::vector<domain::reminders::Plan>& plans) {
  json::Array values;
  values.reserve(plans.size());
  for (const auto& plan : plans) values.push_back(domain::record::to_value(plan, domain::reminders::plan_record()));
  json::Object answer;
  answer.emplace("plans", json::Value(std::move(values)));
  return json_answer(status, json::Value(std::move(answer)));
}

}  // namespace

boost::asio::awaitable<Answer> list_reminders(std::shared_ptr<ApiState> state, Request request) {
  auto plans = co_await state->host.db->reminder_plans(request.source->id);
  if (!plans) co_return error(500, plans.error().message);
  co_return plan_list(200, *plans);
}

boost::asio::awaitable<Answer> post_reminder_batch(std::shared_ptr<ApiState> state, Request request) {
  auto body = co_await json_body(request);
  if (!body) co_return std::move(body.error());
  std::string path;
  auto batch = domain::reminders::batch_from_body(*body, path);
  if (!batch) co_return shape_refusal(path, batch.error().message);
  std::string fingerprint = domain::reminders::batch_fingerprint(*batch);
  const std::int64_t now = domain::model::now_ms();
  const std::string source_id = request.source->id;
  auto plans = co_await state->host.db->create_batch(source_id, std::move(*batch), std::move(fingerprint),
                                                     std::nullopt, now);
  if (!plans) co_return refusal(plans.error(), 400);
  co_await mark_received(*state->host.db, source_id);
  state->host.changed();
  co_return plan_list(201, *plans);
}

boost::asio::awaitable<Answer> post_reminder_action(std::shared_ptr<ApiState> state, Request request,
                                                    std::string id) {
  auto body = co_await json_body(request);
  if (!body) co_return std::move(body.error());
  std::string action;
  if (auto value = json::parse(*body)) {
    if (const json::Value* named = value->find("action"); named && named->is_string()) action = *named->as_string();
  }
  const std::int64_t now = domain::model::now_ms();
  auto plan = co_await state->host.db->plan_action(std::move(id), std::move(action), request.source->id, now);
  if (!plan) co_return error(400, plan.error().message);
  state->host.changed();
  co_return json_answer(200, domain::record::to_value(*plan, domain::reminders::plan_record()));
}

}  // namespace tovu::integrations::api
