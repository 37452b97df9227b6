#include "app/core/player_calls.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <exception>
#include <optional>
#include <utility>

#include "app/core/core.h"
#include "base/runtime/runtime.h"

namespace tovu::app::core::player {
namespace {

inline constexpr const char* kNoAnswer = "Audio worker did not respond";

// Runs the command on the blocking pool; the runtime's cancellation passes
// through, any other failure of the blocking task becomes an answer.
template <class T, class F>
boost::asio::awaitable<Result<T>> off_worker(Core& core, F command) {
  std::shared_ptr<AudioOutput> output = core.audio_shared();
  auto work = [output = std::move(output), command = std::move(command)]() mutable -> Result<T> {
    return command(*output);
  };
  std::optional<Result<T>> answer;
  try {
    answer = co_await core.runtime_handle().spawn_blocking(std::move(work));
  } catch (const boost::system::system_error& error) {
    if (error.code() == boost::asio::error::operation_aborted) throw;
  } catch (const std::exception&) {
  }
  if (!answer) co_return fail(kNoAnswer);
  co_return std::move(*answer);
}

}  // namespace

boost::asio::awaitable<Result<void>> prepare(Core& core, std::vector<std::uint8_t> audio,
                                             std::optional<std::string> output_device, float volume) {
  auto command = [audio = std::move(audio), output_device = std::move(output_device), volume](AudioOutput& out) mutable {
    return out.prepare(std::move(audio), std::move(output_device), volume);
  };
  co_return co_await off_worker<void>(core, std::move(command));
}

boost::asio::awaitable<Result<void>> prepare_stream(Core& core, std::shared_ptr<platform::speech::SampleFeed> feed,
                                                    std::optional<std::string> output_device, float volume) {
  auto command = [feed = std::move(feed), output_device = std::move(output_device), volume](AudioOutput& out) mutable {
    return out.prepare_stream(std::move(feed), std::move(output_device), volume);
  };
  co_return co_await off_worker<void>(core, std::move(command));
}

boost::asio::awaitable<Result<void>> resume(Core& core, bool duck_other_audio) {
  co_return co_await off_worker<void>(core, [duck_other_audio](AudioOutput& out) { return out.resume(duck_other_audio); });
}

boost::asio::awaitable<Result<void>> pause(Core& core) {
  co_return co_await off_worker<void>(core, [](AudioOutput& out) { return out.pause(); });
}

boost::asio::awaitable<Result<void>> stop(Core& core) {
  co_return co_await off_worker<void>(core, [](AudioOutput& out) { return out.stop(); });
}

boost::asio::awaitable<Result<AudioStatus>> status(Core& core) {
  co_return co_await off_worker<AudioStatus>(core, [](AudioOutput& out) { return out.status(); });
}

}  // namespace tovu::app::core::player
