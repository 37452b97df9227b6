/*
 * Checks how plan turns chosen bundle ids into notification sources, using the stored sources and
 * a list of system apps. Without a source id it adds new sources; with one it edits that source.
 * The inputs are built in memory and the planned sources are examined directly, so the tests need
 * no started core.
 */
#include "app/notification_sources.h"

#include <gtest/gtest.h>

#include "base/json/parse.h"

namespace tovu::app::notification_sources {
namespace {

using domain::model::jobs::Source;

// The id "blank" occurs twice, first with a name of spaces, then as "Later". Its refusal below
// shows that the first entry decides.
std::vector<json::Value> list() {
  auto parsed = json::parse(R"([{"bundle_id": "a", "name": "Alpha"}, {"bundle_id": "b", "name": "Beta"},
                                {"bundle_id": "c", "name": "Gamma"}, {"bundle_id": "blank", "name": "  "},
                                {"bundle_id": "blank", "name": "Later"}])");
  return *parsed->as_array();
}

// The extra "keep" key lets the editing test see whether the old config survives.
Source existing(std::string id, std::string bundle) {
  Source source;
  source.id = std::move(id);
  source.kind = "notification";
  source.name = "old";
  source.config = json::Value::object();
  source.config.as_object()->insert_or_assign("bundle_id", std::move(bundle));
  source.config.as_object()->insert_or_assign("keep", true);
  return source;
}

TEST(NotificationPlan, AddingSkipsAppsThatHaveASourceAndRepeats) {
  const std::vector<Source> stored{existing("s1", "b")};
  // Of a, b, c, a, the stored b and the second a drop out, leaving Alpha and Gamma in the order
  // asked for.
  auto planned = plan(stored, {"a", "b", "c", "a"}, std::nullopt, list(), std::nullopt);
  ASSERT_TRUE(planned) << planned.error().message;
  ASSERT_EQ(planned->size(), 2u);
  EXPECT_EQ((*planned)[0].name, "Alpha");
  EXPECT_EQ((*planned)[1].name, "Gamma");
  EXPECT_EQ((*planned)[0].kind, "notification");
  EXPECT_TRUE((*planned)[0].enabled);
  EXPECT_EQ((*planned)[0].id.size(), 36u);
  // Nothing left to add is a success with an empty list, not an error.
  auto none = plan(stored, {"b"}, std::nullopt, list(), std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(NotificationPlan, EditingKeepsTheSourceAndRefusesAnotherSourcesApp) {
  const std::vector<Source> stored{existing("s1", "a"), existing("s2", "b")};
  // Choosing the app the source already has is allowed; its name is still refreshed from "old" to
  // "Alpha".
  auto same = plan(stored, {"a"}, std::string("s1"), list(), std::nullopt);
  ASSERT_TRUE(same) << same.error().message;
  ASSERT_EQ(same->size(), 1u);
  EXPECT_EQ((*same)[0].id, "s1");
  EXPECT_EQ((*same)[0].name, "Alpha");
  EXPECT_TRUE((*same)[0].config.find("keep"));
  auto taken = plan(stored, {"b"}, std::string("s1"), list(), std::nullopt);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message, "此应用已添加，请编辑已有来源");
}

TEST(NotificationPlan, RefusalsNameTheirReason) {
  const std::vector<Source> stored{existing("s1", "a")};
  // The limit counts the ids as given, before repeats are dropped: 100 times "a" passes, 101 times
  // is refused.
  const std::vector<std::string> hundred(100, "a");
  EXPECT_TRUE(plan(stored, hundred, std::nullopt, list(), std::nullopt));
  const std::vector<std::string> too_many(101, "a");
  const std::pair<Result<std::vector<Source>>, std::string_view> cases[] = {
      {plan(stored, {}, std::nullopt, list(), std::nullopt), "请选择系统应用，编辑时只能选择一个应用"},
      {plan(stored, too_many, std::nullopt, list(), std::nullopt), "请选择系统应用，编辑时只能选择一个应用"},
      {plan(stored, {"a", "b"}, std::string("s1"), list(), std::nullopt), "请选择系统应用，编辑时只能选择一个应用"},
      {plan(stored, {"a"}, std::string("nope"), list(), std::nullopt), "通知来源不存在"},
      {plan(stored, {"gone"}, std::nullopt, list(), std::nullopt), "所选应用已不在系统列表中，请重新读取列表"},
      {plan(stored, {"blank"}, std::nullopt, list(), std::nullopt), "系统应用名称不可用"},
  };
  for (const auto& [result, text] : cases) {
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().message, text);
  }
}

}  // namespace
}  // namespace tovu::app::notification_sources
