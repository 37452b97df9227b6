/*
 * Checks how presence and playback records are written as JSON in two forms. `to_value` builds a
 * value whose keys come out sorted, while `record::to_text` takes the record's table and keeps the
 * record's order, so one record yields two different strings. The tests build their records
 * locally and share no state. A new or renamed field changes the golden strings, and a new
 * Presence field also changes the expected key count.
 */
#include "domain/model/presence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/write.h"
#include "domain/record/record.h"

namespace tovu::domain::model::presence {
namespace {

TEST(Presence, FreshRecordWritesEveryKeyWithItsInitialValue) {
  const json::Value value = to_value(Presence{});
  ASSERT_TRUE(value.is_object());
  // Absent optionals are written as null instead of being dropped, so the key count stays the same
  // whatever the record holds.
  EXPECT_EQ(value.as_object()->size(), 27u);
  EXPECT_EQ(json::write_compact(value),
            R"({"accessibility":false,"calendar_busy":false,"calendar_status":"disabled",)"
            R"("camera_busy":false,"camera_permission":"unknown","enrolled":false,)"
            R"("focus_active":false,"focus_status":"unsupported","identity_expires_at":null,)"
            R"("identity_samples":0,"identity_storage_error":null,"identity_valid":false,)"
            R"("idle_seconds":0.0,"input_monitoring":false,"last_verification_ms":null,)"
            R"("last_verified_at":null,"locked":false,"microphone_busy":false,)"
            R"("microphone_status":"unknown","next_meeting_start_ms":null,)"
            R"("next_meeting_title":null,"output_builtin_speaker":false,)"
            R"("output_device_available":true,"output_muted":false,)"
            R"("output_speaker_unknown":false,"reason":"等待身份核验","state":"unknown"})");
}

TEST(Presence, TextFormKeepsTheRecordsOrder) {
  Presence presence;
  presence.state = "present";
  presence.identity_valid = true;
  presence.identity_expires_at = 1700000060000;
  presence.last_verified_at = -1;
  presence.last_verification_ms = 18446744073709551615u;
  presence.next_meeting_title = "周会";
  presence.identity_samples = 5;
  const std::string text = record::to_text(presence, presence_table());
  // The prefix ends at `"reason":` so that only the order and the values set above are pinned. The
  // -1 and the largest u64 show that the two neighbouring numbers keep their own signedness.
  EXPECT_TRUE(text.starts_with(R"({"state":"present","identity_valid":true,)"
                               R"("identity_expires_at":1700000060000,"last_verified_at":-1,)"
                               R"("last_verification_ms":18446744073709551615,"reason":)"))
      << text;
  EXPECT_NE(text.find(R"("next_meeting_title":"周会","next_meeting_start_ms":null,)"),
            std::string::npos);
  // Including the closing brace proves that `identity_storage_error` is the last field.
  EXPECT_TRUE(
      text.ends_with(R"("enrolled":false,"identity_samples":5,"identity_storage_error":null})"))
      << text;
}

// JSON has no spelling for NaN or the infinities, so both writers must give null. Whole numbers
// keep their fraction, 3.0 and not 3, which marks the field as floating point.
TEST(Presence, IdleSecondsThatAreNotFiniteAreNull) {
  struct Case {
    double idle_seconds;
    const char* written;
  };
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {0.0, "0.0"},
      {12.5, "12.5"},
      {3.0, "3.0"},
  };
  for (const Case& c : cases) {
    Presence presence;
    presence.idle_seconds = c.idle_seconds;
    const json::Value value = to_value(presence);
    EXPECT_EQ(json::write_compact(*value.find("idle_seconds")), c.written) << c.idle_seconds;
    const std::string text = record::to_text(presence, presence_table());
    // The trailing comma ends the match at the value, so 12.5 could not pass for a longer number
    // such as 12.55.
    EXPECT_NE(text.find(std::string(R"("idle_seconds":)") + c.written + ","), std::string::npos)
        << text;
  }
}

TEST(Playback, FreshRecordRendersInByteOrder) {
  EXPECT_EQ(json::write_compact(to_value(Playback{})),
            R"({"duration_ms":null,"elapsed_ms":0,"job_id":null,"status":"idle"})");
  // The initializers go by member order, elapsed before duration; the differing values 1500 and
  // 60000 would expose a swap in either output below.
  const Playback playing{"job-1", "playing", 1500, 60000};
  EXPECT_EQ(json::write_compact(to_value(playing)),
            R"({"duration_ms":60000,"elapsed_ms":1500,"job_id":"job-1","status":"playing"})");
  EXPECT_EQ(record::to_text(playing, playback_table()),
            R"({"job_id":"job-1","status":"playing","elapsed_ms":1500,"duration_ms":60000})");
}

}  // namespace
}  // namespace tovu::domain::model::presence
