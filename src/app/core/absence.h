// What the service does when the user is no longer there: the audio stops
// at once, the job being delivered goes back in line to be spoken again
// once the user is back, and the return briefing's backlog is marked.
//
//   auto stopped = co_await app::core::stop_for_absence(core);   // first failure
#ifndef TOVU_APP_CORE_ABSENCE_H_
#define TOVU_APP_CORE_ABSENCE_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace tovu::app::core {
class Core;
namespace runtime {
struct Runtime;
}  // namespace runtime

inline constexpr std::string_view kAbsenceInterruption = "等待你回来后继续播报";
inline constexpr std::string_view kCameraConfirmed = "摄像头确认你仍在电脑前";
// A return after more than this (ms) ends a long absence.
inline constexpr std::int64_t kLongAbsenceMs = 3'600'000;

// The user is back (under the runtime lock): the absence that ended, long
// when it lasted more than kLongAbsenceMs, and the time of the return.
void record_return(runtime::Runtime& state, std::int64_t now_ms);

// Stops at the first failure and answers it.
boost::asio::awaitable<Result<void>> stop_for_absence(Core& core);

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_ABSENCE_H_
