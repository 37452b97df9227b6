// The audio output's waiting commands, awaited by tasks: each runs on the
// runtime's pool for blocking work, so the up to 5 s wait for the audio
// thread never holds a runtime worker. A blocking task that is lost (the
// pool shut down under it) answers "Audio worker did not respond".
//
//   auto status = co_await app::core::player::status(core);
#ifndef TOVU_APP_CORE_PLAYER_CALLS_H_
#define TOVU_APP_CORE_PLAYER_CALLS_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/audio_output.h"
#include "base/error.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::core::player {

boost::asio::awaitable<Result<void>> prepare(Core& core, std::vector<std::uint8_t> audio,
                                             std::optional<std::string> output_device, float volume);
boost::asio::awaitable<Result<void>> prepare_stream(Core& core, std::shared_ptr<platform::speech::SampleFeed> feed,
                                                    std::optional<std::string> output_device, float volume);
boost::asio::awaitable<Result<void>> resume(Core& core, bool duck_other_audio);
boost::asio::awaitable<Result<void>> pause(Core& core);
boost::asio::awaitable<Result<void>> stop(Core& core);
boost::asio::awaitable<Result<AudioStatus>> status(Core& core);

}  // namespace tovu::app::core::player

#endif  // TOVU_APP_CORE_PLAYER_CALLS_H_
