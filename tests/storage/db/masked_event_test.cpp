// What a shown event keeps of its sender line when its codes are masked:
// the sender's address as written, where the line gives one, and nothing
// else of a code.
#include <gtest/gtest.h>

#include <string>

#include "domain/model/jobs/event_record.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::withheld_codes {
namespace {

TEST(MaskEvent, KeepsTheSendersAddressAndMasksEveryOtherCode) {
  struct Case {
    std::string name, body, shown;
  };
  const Case cases[] = {
      {"an address that repeats the code", "发件人：Nordvik <482913@notify.example>\nYour code: 482913",
       "发件人：Nordvik <482913@notify.example>\nYour code: ••••••"},
      {"a bare address", "发件人：482913@notify.example\nYour code: 482913",
       "发件人：482913@notify.example\nYour code: ••••••"},
      {"the code in the display name", "发件人：482913 Nordvik <no-reply@nordvik.example>\nYour code: 482913",
       "发件人：•••••• Nordvik <no-reply@nordvik.example>\nYour code: ••••••"},
      {"brackets that hold no address", "发件人：Nordvik <482913>\nYour code: 482913",
       "发件人：Nordvik <••••••>\nYour code: ••••••"},
      {"an address on a later line", "Your code: 482913\nWrite to <482913@notify.example>",
       "Your code: ••••••\nWrite to <••••••@notify.example>"},
      {"a sender line of words", "发件人：Nordvik 482913\nHi", "发件人：Nordvik ••••••\nHi"},
  };
  for (const Case& c : cases) {
    domain::model::jobs::EventRecord event;
    event.title = "Your code 482913";
    event.body = c.body;
    mask_event(event, {"482913"});
    EXPECT_EQ(event.body, c.shown) << c.name;
    EXPECT_EQ(event.title, "Your code ••••••") << c.name;
  }
}

}  // namespace
}  // namespace tovu::storage::db::withheld_codes
