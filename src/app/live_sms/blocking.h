// Blocking work of the live SMS pass (the store's probe and reads) on the
// runtime's blocking pool: a failure of the work becomes the given text;
// the service's cancellation still ends the pass.
#ifndef TOVU_APP_LIVE_SMS_BLOCKING_H_
#define TOVU_APP_LIVE_SMS_BLOCKING_H_

#include <boost/asio/awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/core/core.h"
#include "base/error.h"

namespace tovu::app::live_sms {

template <class F>
boost::asio::awaitable<Result<std::invoke_result_t<F&>>> blocking(core::Core& core, F work,
                                                                  std::string_view failure) {
  using T = std::invoke_result_t<F&>;
  std::optional<T> value;
  try {
    value = co_await core.runtime_handle().spawn_blocking(std::move(work));
  } catch (const boost::system::system_error&) {
    throw;
  } catch (...) {
  }
  if (!value) co_return fail(std::string(failure));
  co_return std::move(*value);
}

}  // namespace tovu::app::live_sms

#endif  // TOVU_APP_LIVE_SMS_BLOCKING_H_
