// The local HTTP API: programs on this machine (or the local network, when
// the user binds 0.0.0.0) post events, speech and reminder batches with
// their source's bearer token, follow and cancel their jobs and read the
// service's health.
//
//   runtime.spawn(integrations::api::serve(app::local_api::host(core)), "local-api");
//
// `serve` binds the configured address, serves until the server settings
// change and binds anew; it keeps the listener state (running, bound
// address, last listening failure) in the service's runtime state through
// its Host. The limits are the service's own unless a test shortens them.
#ifndef TOVU_INTEGRATIONS_API_API_H_
#define TOVU_INTEGRATIONS_API_API_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/api/host.h"

namespace tovu::integrations::api {

// The connections the local API keeps open at once: the process's
// descriptor limit less a reserve for the control socket, the database, the
// logs and the workers, within these bounds.
inline constexpr std::size_t kDescriptorReserve = 128;
inline constexpr std::size_t kMinConnections = 8;
inline constexpr std::size_t kMaxConnections = 1024;

// The soft descriptor limit of the process.
std::uint64_t descriptor_limit();
// The connection cap for a descriptor limit.
std::size_t connection_cap(std::uint64_t descriptors);

struct Limits {
  std::chrono::steady_clock::duration window = std::chrono::seconds(60);  // request windows
  std::size_t per_client = 180;    // admitted requests per window and client address
  std::size_t per_source = 120;    // admitted requests per window and source
  std::size_t window_keys = 4096;  // window table size before it prunes and refuses new keys
  std::size_t permits = 64;        // handlers running at once
  std::size_t connections = 0;     // open at once; 0: connection_cap(descriptor_limit()) at each accept
  std::chrono::steady_clock::duration request_time = std::chrono::seconds(15);
  std::chrono::steady_clock::duration settings_poll = std::chrono::seconds(1);
  std::chrono::steady_clock::duration bind_retry = std::chrono::seconds(5);
};

// What a listening failure says after the address ("无法监听 <address>："),
// for a port another program holds and one this account may not use.
inline constexpr std::string_view kPortTaken = "端口已被其他程序占用。请在连接设置中换一个端口，或退出占用它的程序。";
inline constexpr std::string_view kPortForbidden = "没有权限使用这个端口。请在连接设置中换一个 1024 以上的端口。";

// The listener task; loops until the runtime drops it.
boost::asio::awaitable<void> serve(Host host, Limits limits = {});

}  // namespace tovu::integrations::api

#endif  // TOVU_INTEGRATIONS_API_API_H_
