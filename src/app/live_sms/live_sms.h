// The live SMS task: every few seconds it takes the first "sms" source,
// checks that the Messages store can be read, reads what arrived since the
// source's stored read position, hands each message to the message
// handling (message.h), stores the new position with the batch's counters
// and publishes the SMS status ("sms" of the snapshot).
//
//   auto handle = app::live_sms::start_task(core);        // one of the core's workers
//
// Statuses of its own: "watching", "needs_ai" (store readable, no
// classification service), "read_error" (a pass failed), "disabled".
#ifndef TOVU_APP_LIVE_SMS_LIVE_SMS_H_
#define TOVU_APP_LIVE_SMS_LIVE_SMS_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "domain/model/jobs/source.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::live_sms {

struct Timing {
  runtime::Clock::duration pause = std::chrono::seconds(3);                 // between passes
  runtime::Clock::duration classification = std::chrono::seconds(20);  // one message's classification
};

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing = {});

// The task itself; ends only when cancelled.
boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Timing timing = {});

// One pass over an enabled source; an error text fails it.
boost::asio::awaitable<Result<void>> process_source(core::Core& core, domain::model::jobs::Source source,
                                                   Timing timing = {});

// Adds the source's counters under "counts" (none when they cannot be
// read), makes the object the SMS status and wakes the clients.
boost::asio::awaitable<void> publish_status(core::Core& core, json::Value status,
                                            const domain::model::jobs::Source& source);

// The source's read epoch: its "sms_epoch" string, else "initial".
std::string epoch(const domain::model::jobs::Source& source);

}  // namespace tovu::app::live_sms

#endif  // TOVU_APP_LIVE_SMS_LIVE_SMS_H_
