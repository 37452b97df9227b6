// Validity durations that a text states ("5分钟内有效", "valid for 10
// minutes", "半小时", "两个小时", "十五分钟").
//
// The text is fully lower-cased; for each unit of words().duration_units
// in list order and each of its occurrences from left to right, the number just
// before it (decimal digits of any script, "3", "３", "৩", "٣", or one to
// three Chinese numerals such as 五, 十五, 二十, 二十五) gives value × unit
// seconds when the value is 1 to 3600. An
// ASCII unit followed by a letter, a unit that begins a longer one at the
// same place ("分" of "分钟"), or digits glued to a letter before them, do
// not count. "半小时" is 1800 seconds.
#ifndef TOVU_DOMAIN_MAIL_POLICY_DURATIONS_H_
#define TOVU_DOMAIN_MAIL_POLICY_DURATIONS_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovu::domain::mail_policy {

// In seconds, by unit in list order and within a unit by position.
std::vector<std::uint64_t> durations(std::string_view text);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_DURATIONS_H_
