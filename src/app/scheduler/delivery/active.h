// Supervision of the job that is playing: one pass re-checks that the job
// may still be spoken, carries out a pause the user asked for, resumes
// after the user resumed (only while the screen is unlocked), stops the
// job when a hold reason arises or it expired, samples the audio position
// and, once a part has played out, queues the job for its next part or
// completes it. It never starts audio; the delivery pass does.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_ACTIVE_H_
#define TOVU_APP_SCHEDULER_DELIVERY_ACTIVE_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::delivery::active {

inline constexpr std::string_view kSourceGone = "来源已停用或删除";

// One pass over `job_id`, read together with `revision` from the runtime;
// `settings` is the delivery pass's copy and `snapshot` its native snapshot.
boost::asio::awaitable<Result<void>> watch(core::Core& core, const domain::model::settings::Settings& settings,
                                           std::string job_id, std::uint64_t revision,
                                           const json::Value& snapshot);

}  // namespace tovu::app::scheduler::delivery::active

#endif  // TOVU_APP_SCHEDULER_DELIVERY_ACTIVE_H_
