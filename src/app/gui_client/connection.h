// What the GUI client needs of a control connection, and of the way one is
// made: the control layer's shared connection is the one implementation;
// the desktop program hands its connector to the GUI client.
#ifndef TOVU_APP_GUI_CLIENT_CONNECTION_H_
#define TOVU_APP_GUI_CLIENT_CONNECTION_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::app::gui_client {

class Connection {
 public:
  virtual ~Connection() = default;
  // The answer's result, or one failure text.
  virtual boost::asio::awaitable<Result<json::Value>> request(std::string method, json::Value params,
                                                              std::optional<std::string> request_key,
                                                              std::optional<std::uint64_t> expected_revision) = 0;
  boost::asio::awaitable<Result<json::Value>> request(std::string method, json::Value params) {
    return request(std::move(method), std::move(params), std::nullopt, std::nullopt);
  }
  virtual bool is_open() const = 0;
};

// Opens an authenticated connection to the service of a data directory,
// with a client kind ("gui") or without one.
using Connector = std::function<boost::asio::awaitable<Result<std::shared_ptr<Connection>>>(
    const std::filesystem::path& data_dir, std::optional<std::string> client_kind)>;

}  // namespace tovu::app::gui_client

#endif  // TOVU_APP_GUI_CLIENT_CONNECTION_H_
