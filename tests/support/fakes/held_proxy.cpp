/*
 * Each accepted connection runs on its own listener thread: it counts itself in the shared Gate,
 * sleeps there until the gate opens or the proxy stops, and only then connects upstream and copies
 * bytes until one side ends. The test thread drives the same Gate through open, held and
 * wait_held. Its mutex guards the other fields, and each change to them is followed by a notify.
 */
#include "held_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "listener.h"

namespace tovu::testing::fakes {

namespace {

int connect_upstream(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Copies bytes both ways until either side ends.
void pipe_both(int client, int server) {
  std::array<char, 16384> buffer{};
  for (;;) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    // A timeout returns 0 with no events set, so the loop just polls again.
    if (::poll(fds, 2, 200) < 0) return;
    for (int side = 0; side < 2; ++side) {
      // A hang-up or error is read too, since the read's 0 or -1 is what ends the copying.
      if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const int from = side == 0 ? client : server;
      const int to = side == 0 ? server : client;
      const ssize_t got = ::read(from, buffer.data(), buffer.size());
      if (got <= 0) return;
      for (ssize_t sent = 0; sent < got;) {
        const ssize_t put = ::write(to, buffer.data() + sent, static_cast<std::size_t>(got - sent));
        if (put <= 0) return;
        sent += put;
      }
    }
  }
}

}  // namespace

HeldProxy::HeldProxy(std::uint16_t upstream_port) : gate_(std::make_shared<Gate>()) {
  listener_ = std::make_unique<detail::Listener>([gate = gate_, upstream_port](detail::tcp::socket socket) {
    {
      std::unique_lock lock(gate->mutex);
      ++gate->arrived;
      gate->changed.notify_all();
      // Waiting releases the mutex, so further connections can still arrive and be counted.
      gate->changed.wait(lock, [&] { return gate->open || gate->stopping; });
      if (gate->stopping) return;
    }
    const int server = connect_upstream(upstream_port);
    if (server < 0) return;
    pipe_both(socket.native_handle(), server);
    ::close(server);
  });
}

HeldProxy::~HeldProxy() {
  {
    // Stopping must be set before the listener goes: it joins the connection threads, and one
    // asleep on the gate is not woken by its socket being shut down.
    std::lock_guard lock(gate_->mutex);
    gate_->stopping = true;
  }
  gate_->changed.notify_all();
  listener_.reset();
}

std::uint16_t HeldProxy::port() const { return listener_->port(); }

std::size_t HeldProxy::held() const {
  std::lock_guard lock(gate_->mutex);
  return gate_->arrived;
}

bool HeldProxy::wait_held(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(gate_->mutex);
  return gate_->changed.wait_for(lock, limit, [&] { return gate_->arrived >= count; });
}

void HeldProxy::open() {
  {
    std::lock_guard lock(gate_->mutex);
    gate_->open = true;
  }
  gate_->changed.notify_all();
}

}  // namespace tovu::testing::fakes
