#include "app/live_sms/live_sms.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/live_sms/blocking.h"
#include "app/live_sms/message.h"
#include "domain/model/clock.h"
#include "domain/model/sms.h"
#include "domain/record/record.h"
#include "integrations/services/classification/mail.h"
#include "platform/native/session_state.h"
#include "platform/sms/access.h"
#include "platform/sms/reader.h"
#include "storage/db/sms.h"
#include "storage/secrets/secrets.h"

namespace tovu::app::live_sms {

namespace {

using domain::model::jobs::Source;
using domain::model::sms::Watermark;

constexpr std::string_view kReadErrorMessage = "短信读取或保存未完成，未按原文播报；稍后重试。";
constexpr std::string_view kDisabledMessage = "短信接收已关闭。";
constexpr std::string_view kWatchingMessage = "正在只读等待新短信；不支持的格式会跳过并计数，实际转发仍需用户验收。";
constexpr std::string_view kBaselineMessage = "已开始等待新收到的服务短信；历史记录不会处理。";
constexpr std::string_view kNeedsAiAfterRead = "已开始等待新短信，请配置分类 AI。";
constexpr std::string_view kNeedsAiBeforeRead = "读取可用，尚未配置分类 AI；开启之后的新短信等待配置，不按原文播报。";
constexpr std::string_view kProbeFailed = "短信权限检查失败";
constexpr std::string_view kReadFailed = "短信读取未完成";
constexpr std::string_view kChecked = "短信状态已检查";

json::Value status_of(json::Value available, std::string_view status, std::string_view message) {
  json::Object out;
  out["available"] = std::move(available);
  out["status"] = std::string(status);
  out["message"] = std::string(message);
  return json::Value(std::move(out));
}

bool running_state(const json::Value& status) {
  const json::Value* state = status.find("status");
  const std::string* text = state != nullptr ? state->as_string() : nullptr;
  return text != nullptr && (*text == "watching" || *text == "needs_ai");
}

boost::asio::awaitable<std::optional<Source>> first_sms_source(core::Core& core) {
  auto sources = co_await core.db().sources();
  if (!sources) co_return std::nullopt;
  for (auto& source : *sources) {
    if (source.kind == domain::model::jobs::source_kind::sms) co_return std::move(source);
  }
  co_return std::nullopt;
}

boost::asio::awaitable<Result<std::optional<Watermark>>> stored_position(core::Core& core, const Source& source) {
  auto stored = co_await core.db().meta_value(domain::model::sms::watermark_key(source.id, epoch(source)));
  if (!stored) co_return fail(std::move(stored.error()));
  if (!*stored) co_return std::optional<Watermark>();
  auto mark = domain::record::from_text(**stored, domain::model::sms::watermark_table());
  if (!mark) co_return fail(std::move(mark.error()));
  co_return std::optional<Watermark>(std::move(*mark));
}

bool classification_ready(core::Core& core) {
  const auto summary = core.settings().lock_anyway()->summary;
  auto key = storage::secrets::get_secret("summary");
  const bool present = key && key->has_value();
  return integrations::services::classification::review_missing(summary, present).empty();
}

boost::asio::awaitable<void> disabled(core::Core& core, const Source& source) {
  platform::native::set_sms_code_alerts_allowed(false);
  json::Value previous = core.runtime().lock_anyway()->sms;
  if (!running_state(previous)) co_return;
  const json::Value* flag = previous.find("available");
  json::Value status = status_of(flag != nullptr ? *flag : json::Value(nullptr), "disabled", kDisabledMessage);
  co_await publish_status(core, std::move(status), source);
}

}  // namespace

std::string epoch(const Source& source) { return domain::model::sms::read_epoch(source); }

boost::asio::awaitable<void> publish_status(core::Core& core, json::Value status, const Source& source) {
  auto work = [id = source.id](storage::db::Connection& connection) {
    return storage::db::sms::read_counts(connection, id);
  };
  auto counts = co_await core.db().read(std::move(work));
  if (status.is_object()) {
    if (counts) {
      status["counts"] = domain::record::to_value(*counts, domain::model::sms::sms_counts_table());
    } else {
      status.as_object()->erase("counts");
    }
  }
  core.runtime().lock_anyway()->sms = std::move(status);
  core.changed();
  core.runtime_changed();
}

boost::asio::awaitable<Result<void>> process_source(core::Core& core, Source source, Timing timing) {
  const auto path = platform::sms::messages_db_path();
  if (!path) {
    json::Value direct = platform::sms::access_status();
    co_await publish_status(core, std::move(direct), source);
    co_return Result<void>();
  }
  auto cached = [] { return platform::sms::cached_access_status(); };
  auto probe = co_await blocking(core, std::move(cached), kProbeFailed);
  if (!probe) co_return fail(std::move(probe.error()));
  if (!platform::sms::is_available(*probe)) {
    platform::native::set_sms_code_alerts_allowed(false);
    co_await publish_status(core, std::move(*probe), source);
    co_return Result<void>();
  }
  auto position = co_await stored_position(core, source);
  if (!position) co_return fail(std::move(position.error()));
  const bool ready = classification_ready(core);
  if (!ready && *position) {
    platform::native::set_sms_code_alerts_allowed(false);
    json::Value waiting = status_of(json::Value(true), "needs_ai", kNeedsAiBeforeRead);
    co_await publish_status(core, std::move(waiting), source);
    co_return Result<void>();
  }
  if (core.runtime().lock_anyway()->presence.locked) platform::native::set_sms_code_alerts_allowed(false);
  const std::string fingerprint = co_await core::summary_fingerprint(core);

  auto read = [file = *path, mark = *position] {
    return platform::sms::read_batch(file, mark, std::max<std::int64_t>(domain::model::now_ms(), 0));
  };
  auto batch = co_await blocking(core, std::move(read), kReadFailed);
  if (!batch) co_return fail(std::move(batch.error()));
  if (!*batch) co_return fail(std::move(batch->error()));

  for (auto& message : (*batch)->messages) {
    auto step = co_await handle_message(core, source, std::move(message), fingerprint, timing);
    if (!step) co_return fail(std::move(step.error()));
    if (*step == Step::stop) co_return Result<void>();
  }
  auto saved = co_await storage::db::sms::save_watermark(core.db(), source.id, epoch(source), (*batch)->watermark,
                                                         (*batch)->skipped, (*batch)->unsupported);
  if (!saved) co_return fail(std::move(saved.error()));
  std::string_view message = kWatchingMessage;
  if (!ready) {
    message = kNeedsAiAfterRead;
  } else if ((*batch)->baseline) {
    message = kBaselineMessage;
  }
  json::Value final_status = status_of(json::Value(true), ready ? "watching" : "needs_ai", message);
  co_await publish_status(core, std::move(final_status), source);
  co_return Result<void>();
}

boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Timing timing) {
  using namespace boost::asio::experimental::awaitable_operators;
  for (;;) {
    const std::uint64_t generation = core->check_generation();
    const std::uint64_t seen = core->credentials_revoked().version();
    std::optional<Source> source = co_await first_sms_source(*core);
    if (!source) {
      platform::native::set_sms_code_alerts_allowed(false);
    } else {
      if (source->enabled) {
        auto pass = co_await process_source(*core, *source, timing);
        if (!pass) {
          platform::native::set_sms_code_alerts_allowed(false);
          json::Value failed = status_of(json::Value(false), "read_error", kReadErrorMessage);
          co_await publish_status(*core, std::move(failed), *source);
        }
      } else {
        co_await disabled(*core, *source);
      }
      core->finish_activity(std::string(kChecked), source->id, generation, false);
    }
    auto wake = core->credentials_revoked().wait_changed(seen);
    (void)co_await runtime::with_timeout(std::move(wake), timing.pause);
  }
}

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(run(std::move(core), timing), "live-sms");
}

}  // namespace tovu::app::live_sms
