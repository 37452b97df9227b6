#include "control/dispatch.h"

#include <memory>
#include <mutex>

namespace tovu::control::dispatch {

namespace {

std::mutex dispatcher_mutex;
std::shared_ptr<const Dispatcher> installed;

}  // namespace

void install(Dispatcher dispatcher) {
  auto next = dispatcher ? std::make_shared<const Dispatcher>(std::move(dispatcher)) : nullptr;
  std::lock_guard lock(dispatcher_mutex);
  installed = std::move(next);
}

boost::asio::awaitable<Answer> dispatch(app::core::Core& core, std::string action, json::Value params) {
  std::shared_ptr<const Dispatcher> current;
  {
    std::lock_guard lock(dispatcher_mutex);
    current = installed;
  }
  if (!current) co_return std::unexpected(std::string("Action unavailable"));
  co_return co_await (*current)(core, std::move(action), std::move(params));
}

}  // namespace tovu::control::dispatch
