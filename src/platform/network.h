// The machine's usable IPv4 interface addresses, with the URL of the local
// HTTP API at each: up and running, not loopback, not 0.0.0.0, 127.x or
// multicast. Cannot fail: an unreadable interface table gives an empty
// list.
#ifndef TOVU_PLATFORM_NETWORK_H_
#define TOVU_PLATFORM_NETWORK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/value.h"

namespace tovu::platform::network {

// One address as the operating system lists it.
struct InterfaceAddress {
  std::string interface;
  std::uint32_t ipv4 = 0;  // host byte order
  bool up_and_running = false;
  bool loopback = false;
};

// Each entry {address, interface, private, url}, sorted and without repeats.
json::Value addresses(std::uint16_t port);
// The same over a given table (the system's is read by addresses()).
json::Value addresses(const std::vector<InterfaceAddress>& table, std::uint16_t port);

}  // namespace tovu::platform::network

#endif  // TOVU_PLATFORM_NETWORK_H_
