#include "platform/network.h"

#include <gtest/gtest.h>

#include "base/json/write.h"

namespace tovu::platform::network {
namespace {

constexpr std::uint32_t ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

TEST(Network, KeepsUsableAddressesSortedOnceEach) {
  const std::vector<InterfaceAddress> table = {
      {"lo", ip(127, 0, 0, 1), true, true},
      {"eth0", ip(192, 168, 1, 9), true, false},
      {"eth0", ip(172, 31, 0, 5), true, false},
      {"eth0", ip(172, 31, 0, 5), true, false},
      {"down0", ip(10, 0, 0, 1), false, false},
      {"any", 0, true, false},
      {"mc", ip(224, 0, 0, 1), true, false},
      {"odd", ip(127, 1, 2, 3), true, false},
      {"wlan", ip(172, 32, 0, 5), true, false},
      {"wlan", ip(169, 254, 3, 4), true, false},
  };
  EXPECT_EQ(json::write_compact(addresses(table, 17654)),
            R"([{"address":"172.31.0.5","interface":"eth0","private":true,"url":"http://172.31.0.5:17654"},)"
            R"({"address":"192.168.1.9","interface":"eth0","private":true,"url":"http://192.168.1.9:17654"},)"
            R"({"address":"169.254.3.4","interface":"wlan","private":false,"url":"http://169.254.3.4:17654"},)"
            R"({"address":"172.32.0.5","interface":"wlan","private":false,"url":"http://172.32.0.5:17654"}])");
}

TEST(Network, OnlyLoopbackGivesNothingAndTheSystemTableReads) {
  EXPECT_EQ(json::write_compact(addresses({{"lo", ip(127, 0, 0, 1), true, true}}, 1)), "[]");
  const auto system = addresses(8080);
  ASSERT_TRUE(system.is_array());
  for (const auto& entry : *system.as_array()) EXPECT_NE(*entry.find("interface")->as_string(), "lo");
}

}  // namespace
}  // namespace tovu::platform::network
