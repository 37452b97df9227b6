#include "domain/mail_policy/durations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovu::domain::mail_policy {
namespace {

TEST(Durations, ReadsNumbersBeforeUnits) {
  struct Case {
    std::string_view text;
    std::vector<std::uint64_t> seconds;
  };
  const Case cases[] = {
      {"5分钟内有效", {300}},
      {"5 分钟内有效", {300}},
      {"valid for 10 minutes or 600 seconds", {600, 600}},
      {"Valid for 5 MINUTES", {300}},
      {"半小时内有效", {1800}},
      {"两个小时", {7200}},
      {"两 个 小时", {7200}},
      {"十五分钟", {900}},
      {"二十分钟", {1200}},
      {"二十五分钟", {1500}},
      {"十分钟", {600}},
      {"十〇分钟", {600}},
      {"三秒", {3}},
      {"1 day", {86400}},
      {"3600 seconds", {3600}},
      // The units of the other languages of the code keywords.
      {"2 Minuten gültig", {120}},
      {"válido durante 2 minutos", {120}},
      {"valido per 2 minuti", {120}},
      {"geldig voor 2 minuten", {120}},
      {"ważny przez 2 minuty", {120}},
      {"действителен 2 минуты", {120}},
      {"2分間有効", {120}},
      {"2분간 유효합니다", {120}},
      {"2 dakika geçerlidir", {120}},
      {"platný 2 minut", {120}},
      {"2 percig érvényes", {120}},
      {"30 másodpercig", {30}},
      {"voimassa 2 minuutin ajan", {120}},
      {"ισχύει για 2 λεπτά", {120}},
      {"30 δευτερόλεπτα", {30}},
      {"дійсний 2 хвилини", {120}},
      {"berlaku 2 menit", {120}},
      {"có hiệu lực trong 2 phút", {120}},
      {"صالح لمدة 2 دقائق", {120}},
      {"תקף ל-2 דקות", {120}},
      {"2 मिनट के लिए मान्य", {120}},
      {"ใช้ได้ 2 นาที", {120}},
      {"30 วินาที", {30}},
      // Digits of other scripts, and the endings of the ASCII units.
      {"२ मिनट के लिए मान्य", {120}},
      {"صالح لمدة ٢ دقائق", {120}},
      {"٣ خولەک", {180}},
      {"৩ মিনিটের জন্য বৈধ", {180}},
      {"ใช้ได้ ๒ นาที", {120}},
      {"２分钟内有效", {120}},
      {"vrijedi 3 minute", {180}},
      {"važi 3 minuta", {180}},
      {"brenda 3 minutave", {180}},
      {"kehtib 3 minutiks", {180}},
      {"30 sekundit", {30}},
      {"30 sekundi", {30}},
      {"3 minutuz balio du", {180}},
      {"3 minutlap", {180}},
      {"ddilys am 3 munud", {180}},
      {"bailí ar feadh 3 nóiméad", {180}},
      {"gildir í 3 mínútur", {180}},
      {"10 minučių", {600}},
      {"3 deqîqeyan", {180}},
      {"ን3 ደቓይቕ", {180}},
      {"3分鐘內有效", {180}},
      {"30 ວິນາທີ", {30}},
      {"x10 minuta", {}},
      {"1 Stunde", {3600}},
      {"2 días", {172800}},
      {"3分钟", {180}},
      // By unit in list order, then by position.
      {"2 hours and 30 mins", {1800, 7200}},
      {"10秒 或 1分钟", {60, 10}},
      {"1 minute 或 30秒", {60, 30}},
      // Values outside 1 to 3600, unreadable numbers and glued letters.
      {"0 min", {}},
      {"5000 seconds", {}},
      {"3601 seconds", {}},
      {"x10 min", {}},
      {"99999999999999999999 min", {}},
      {"5minutesx", {300}},
      // A unit of four letters or more in the endings of its language; a
      // shorter one never.
      {"wygasa po 5 minutach", {300}},
      {"geçerlilik süresi 30 dakikadır", {1800}},
      {"vanhenee 5 minuutissa", {300}},
      {"5 mint leaves", {}},
      {"3 daylight", {}},
      {"十十分钟", {}},
      {"一二分钟", {}},
      {"三十五十分钟", {}},
      {"十二十分钟", {}},
      {"几分钟", {}},
      {"minutes", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(durations(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace tovu::domain::mail_policy
