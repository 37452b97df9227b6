#include "platform/network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

#include "base/json/write.h"
#include "base/text/utf8.h"

namespace tovu::platform::network {
namespace {

std::string dotted(std::uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xff) + "." +
         std::to_string((ip >> 8) & 0xff) + "." + std::to_string(ip & 0xff);
}

bool is_private(std::uint32_t ip) {
  return (ip >> 24) == 10 || (ip >> 20) == ((172u << 4) | 1u) || (ip >> 16) == ((192u << 8) | 168u);
}

}  // namespace

json::Value addresses(const std::vector<InterfaceAddress>& table, std::uint16_t port) {
  struct Entry {
    std::string sort_key;
    json::Value value;
  };
  std::vector<Entry> entries;
  for (const auto& item : table) {
    const std::uint32_t first = item.ipv4 >> 24;
    if (!item.up_and_running || item.loopback || item.ipv4 == 0 || first == 127 || (first >= 224 && first <= 239))
      continue;
    const std::string address = dotted(item.ipv4);
    json::Value entry = json::Value::object();
    entry["address"] = address;
    entry["interface"] = text::to_valid_utf8(item.interface);
    entry["private"] = is_private(item.ipv4);
    entry["url"] = "http://" + address + ":" + std::to_string(port);
    std::string key;
    json::append_string(key, *entry["interface"].as_string());
    key += ":";
    json::append_string(key, address);
    entries.push_back(Entry{std::move(key), std::move(entry)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.sort_key < b.sort_key; });
  json::Value out = json::Value::array();
  const json::Value* previous = nullptr;
  for (auto& entry : entries) {
    if (previous != nullptr && *previous == entry.value) continue;
    out.push_back(std::move(entry.value));
    previous = &out.as_array()->back();
  }
  return out;
}

json::Value addresses(std::uint16_t port) {
  std::vector<InterfaceAddress> table;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return json::Value::array();
  for (ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
    if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
    table.push_back(InterfaceAddress{at->ifa_name ? at->ifa_name : "", ntohl(address->sin_addr.s_addr),
                                     (at->ifa_flags & IFF_UP) && (at->ifa_flags & IFF_RUNNING),
                                     (at->ifa_flags & IFF_LOOPBACK) != 0});
  }
  ::freeifaddrs(list);
  return addresses(table, port);
}

}  // namespace tovu::platform::network
