// The system calendar's answers on Linux: nothing the user could grant.
#include "TovuNative/calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "TovuNative/bridge.h"

namespace {

std::string taken(char* text) {
  std::string copy = text != nullptr ? text : "(null)";
  tovu_native_free(text);
  return copy;
}

TEST(Calendar, IsRestrictedWithNoEventsAndTheRequestChangesNothing) {
  EXPECT_EQ(taken(tovu_calendar_permission()), R"({"status":"restricted"})");
  EXPECT_EQ(taken(tovu_calendar_today_events()), "[]");
  tovu_request_calendar_permission();
  EXPECT_EQ(taken(tovu_calendar_permission()), R"({"status":"restricted"})");
}

}  // namespace
