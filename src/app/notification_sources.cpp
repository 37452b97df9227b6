#include "app/notification_sources.h"

#include <algorithm>
#include <set>

#include "base/text/unicode.h"
#include "base/uuid.h"
#include "domain/model/clock.h"

namespace tovu::app::notification_sources {

namespace {

using domain::model::jobs::Source;

const std::string* text_member(const json::Value& value, std::string_view key) {
  const auto* member = value.is_object() ? value.find(key) : nullptr;
  return member ? member->as_string() : nullptr;
}

bool blank(std::string_view value) { return text::trim(value).empty(); }

}  // namespace

Result<std::vector<Source>> plan(const std::vector<Source>& sources, const std::vector<std::string>& bundle_ids,
                                 const std::optional<std::string>& editing_id,
                                 const std::vector<json::Value>& applications,
                                 const std::optional<domain::notification_policy::NotificationOptions>& options) {
  if (options) {
    if (auto valid = options->validate(); !valid) return fail(valid.error());
  }
  if (bundle_ids.empty() || bundle_ids.size() > kMaxApplications || (editing_id && bundle_ids.size() > 1)) {
    return fail("请选择系统应用，编辑时只能选择一个应用");
  }
  const Source* edited = nullptr;
  if (editing_id) {
    auto found = std::find_if(sources.begin(), sources.end(), [&](const Source& source) {
      return source.id == *editing_id && source.kind == "notification";
    });
    if (found == sources.end()) return fail("通知来源不存在");
    edited = &*found;
  }
  std::vector<Source> planned;
  std::set<std::string_view> seen;
  for (const std::string& bundle_id : bundle_ids) {
    if (!seen.insert(bundle_id).second) continue;
    auto application = std::find_if(applications.begin(), applications.end(), [&](const json::Value& app) {
      const auto* id = text_member(app, "bundle_id");
      return id && *id == bundle_id;
    });
    if (application == applications.end()) return fail("所选应用已不在系统列表中，请重新读取列表");
    const auto* name = text_member(*application, "name");
    if (name == nullptr || blank(*name)) return fail("系统应用名称不可用");
    const bool taken = std::any_of(sources.begin(), sources.end(), [&](const Source& source) {
      const auto* id = text_member(source.config, "bundle_id");
      return source.kind == "notification" && id && *id == bundle_id && (!editing_id || source.id != *editing_id);
    });
    if (taken) {
      if (editing_id) return fail("此应用已添加，请编辑已有来源");
      continue;
    }
    Source source;
    if (edited) {
      source = *edited;
    } else {
      auto id = uuid::generate_v4_hyphenated();
      if (!id) return fail(id.error());
      source.id = std::move(*id);
      source.kind = "notification";
      source.enabled = true;
      source.sensitivity = "normal";
      source.summary_enabled = false;
      source.created_at = domain::model::now_ms();
    }
    source.name = *name;
    if (!source.config.is_object()) source.config = json::Value::object();
    source.config.as_object()->insert_or_assign("bundle_id", bundle_id);
    if (options) options->apply(source);
    planned.push_back(std::move(source));
  }
  return planned;
}

}  // namespace tovu::app::notification_sources
