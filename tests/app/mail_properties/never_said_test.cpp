// Never speak, show or find a code: over mails composed from parts
// (support/mail_parts), in every language of the tables and in words no
// table holds, under every kind of answer real models give, no text the
// mail's path produces (support/mail_parts/mail_path.h) says a code the
// mail holds in any form, no search for it finds the item, and no text
// that is no code is masked. A fixed seed and count here; the longer run
// is bench/mail_properties.cpp.
#include <gtest/gtest.h>

#include "support/mail_parts/mail_path.h"
#include "support/mail_parts/property.h"

namespace tovu::testing::mail_parts {
namespace {

TEST(MailProperties, NeverSpeakShowOrFindACode) {
  check_property("never speak, show or find a code", property_run(124, 120), never_said_case);
}

}  // namespace
}  // namespace tovu::testing::mail_parts
