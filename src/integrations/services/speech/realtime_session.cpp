// The realtime session over a WebSocket: plain ws (loopback tests) or wss
// with the peer's certificate verified, its host name checked and the name
// sent as SNI.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

#include "base/json/write.h"
#include "base/log.h"
#include "integrations/services/http/request.h"
#include "integrations/services/speech/openai.h"
#include "integrations/services/speech/realtime.h"

namespace tovu::integrations::services::speech::realtime {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;

using provider::SpeechError;
using provider::SpeechResult;

namespace {

// Each awaited operation hands back its error code as the first tuple element instead of throwing,
// so every failure below has to be tested explicitly before going on.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
// Audio deltas of up to 27,962,030 characters must arrive whole to be
// judged; larger messages fail as transport errors.
constexpr std::size_t kReadMessageMax = 64 * 1024 * 1024;

SpeechError connection_failed() { return socket_error(std::nullopt); }

// The port is left out only when it is the scheme's default: wss on 443 gives just the host, while
// ws on 443 gives "host:443".
std::string host_header(const Endpoint& endpoint) {
  const std::uint16_t standard = endpoint.scheme == "wss" ? 443 : 80;
  return endpoint.port == standard ? endpoint.host : endpoint.host + ":" + std::to_string(endpoint.port);
}

// Handshake, configuration and the event loop on a connected stream.
template <class Stream>
asio::awaitable<SpeechResult> converse(websocket::stream<Stream>& ws, const Endpoint& endpoint,
                                       const std::string& key, Exchange& exchange, const std::string& configure) {
  // Beast's default limit for a message is 16 MiB, which an audio delta of the size above would
  // exceed, so the limit is raised before the first read.
  ws.read_message_max(kReadMessageMax);
  // The decorator runs while the upgrade request is built, so it must be set before
  // async_handshake. It owns its copy of the header value.
  ws.set_option(websocket::stream_base::decorator([authorization = "Bearer " + key](websocket::request_type& request) {
    request.set(http::field::authorization, authorization);
  }));
  websocket::response_type response;
  auto [handshake_error] = co_await ws.async_handshake(response, host_header(endpoint), Endpoint::target(), kTuple);
  // A declined upgrade is the one handshake failure with an HTTP answer to judge: its status and
  // body choose the error. The other handshake failures get the general connection error.
  if (handshake_error == websocket::error::upgrade_declined) {
    co_return std::unexpected(socket_error(DeclinedHandshake{static_cast<std::uint16_t>(response.result_int()),
                                                             std::move(response.body())}));
  }
  if (handshake_error) co_return std::unexpected(connection_failed());

  ws.text(true);
  if (auto [sent, size] = co_await ws.async_write(asio::buffer(configure), kTuple); sent) {
    co_return std::unexpected(connection_failed());
  }
  beast::flat_buffer buffer;
  for (;;) {
    // async_read appends to the buffer. Without the clear, on_text would see the previous message
    // again in front of the new one.
    buffer.clear();
    auto [read_error, size] = co_await ws.async_read(buffer, kTuple);
    // A close frame and a stream that simply ends both mean that the peer left before the exchange
    // was done. They differ from other read errors only in the message; both kinds are transient.
    if (read_error == websocket::error::closed || read_error == asio::error::eof ||
        read_error == http::error::end_of_stream) {
      co_return std::unexpected(SpeechError::transient("OpenAI Realtime disconnected before completion"));
    }
    if (read_error) co_return std::unexpected(connection_failed());
    if (!ws.got_text()) continue;
    const auto data = buffer.cdata();
    // A flat_buffer keeps the message in one contiguous piece, so the view needs no copy. It is
    // valid only until the buffer is cleared for the next read.
    Exchange::Step step = exchange.on_text(std::string_view(static_cast<const char*>(data.data()), data.size()));
    // The reply goes out before `done` is looked at, so a step that carries both still sends its
    // message, and a failed write wins over the finished result.
    if (step.send) {
      ws.text(true);
      if (auto [sent, written] = co_await ws.async_write(asio::buffer(*step.send), kTuple); sent) {
        co_return std::unexpected(connection_failed());
      }
    }
    if (step.done) co_return std::move(*step.done);
  }
}

// The trust store: the endpoint's own CA certificates, or the system's.
bool prepare_context(ssl::context& context, const Endpoint& endpoint) {
  boost::system::error_code error;
  if (endpoint.ca_pem) {
    context.add_certificate_authority(asio::buffer(*endpoint.ca_pem), error);
  } else {
    context.set_default_verify_paths(error);
  }
  // Without verify_peer an OpenSSL client carries on with a certificate that failed its check. The
  // step is skipped after a failed trust store load, so `error` still reports that failure.
  if (!error) context.set_verify_mode(ssl::verify_peer, error);
  return !error;
}

// The peer's certificate must name the host (or its IP address); names go
// out as SNI.
bool prepare_peer_check(ssl::stream<beast::tcp_stream>& stream, const Endpoint& endpoint) {
  SSL* handle = stream.native_handle();
  boost::system::error_code not_address;
  asio::ip::make_address(endpoint.host, not_address);
  if (!not_address) return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(handle), endpoint.host.c_str()) == 1;
  return SSL_set1_host(handle, endpoint.host.c_str()) == 1 &&
         SSL_set_tlsext_host_name(handle, endpoint.host.c_str()) == 1;
}

}  // namespace

SpeechError socket_error(const std::optional<DeclinedHandshake>& declined) {
  if (declined) return openai::classify_openai_error(declined->status, declined->body);
  return SpeechError::transient("OpenAI Realtime connection failed");
}

// The parameters are taken by value so that the coroutine frame owns them; converse receives
// references to them that must hold across its suspensions.
asio::awaitable<SpeechResult> run(std::string key, std::string language, std::string text,
                                  domain::model::speech::OpenAiSpeechSettings settings, Endpoint endpoint) {
  // The key becomes part of a header value, so it is checked before any network work. This failure
  // is permanent, unlike the connection failures below.
  if (services::http::key_is_unsafe(key)) co_return std::unexpected(SpeechError::permanent("Invalid OpenAI credential"));
  if (endpoint.host.empty() || (endpoint.scheme != "wss" && endpoint.scheme != "ws")) {
    co_return std::unexpected(connection_failed());
  }
  const std::string configure = json::write_compact(session(settings, language));
  Exchange exchange(std::move(text));

  const auto executor = co_await asio::this_coro::executor;
  asio::ip::tcp::resolver resolver(executor);
  auto [resolve_error, addresses] =
      co_await resolver.async_resolve(endpoint.host, std::to_string(endpoint.port), kTuple);
  if (resolve_error) co_return std::unexpected(connection_failed());

  if (endpoint.scheme == "ws") {
    websocket::stream<beast::tcp_stream> ws(executor);
    // Given the whole resolver result, async_connect tries the addresses in turn and fails only
    // when none accepts.
    auto [connect_error, peer] = co_await beast::get_lowest_layer(ws).async_connect(addresses, kTuple);
    if (connect_error) co_return std::unexpected(connection_failed());
    co_return co_await converse(ws, endpoint, key, exchange, configure);
  }

  ssl::context context(ssl::context::tls_client);
  // The stream's SSL object takes its settings from the context when it is constructed, so the
  // trust store and verify mode must be set first. The outcome is tested after construction,
  // together with the peer check.
  const bool context_ready = prepare_context(context, endpoint);
  websocket::stream<ssl::stream<beast::tcp_stream>> ws(executor, context);
  if (!context_ready || !prepare_peer_check(ws.next_layer(), endpoint)) {
    log::warn("REALTIME_TLS_SETUP_FAILED; detail=redacted");
    co_return std::unexpected(connection_failed());
  }
  auto [connect_error, peer] = co_await beast::get_lowest_layer(ws).async_connect(addresses, kTuple);
  if (connect_error) co_return std::unexpected(connection_failed());
  // The certificate and host checks set up above take effect in this handshake. Only after it
  // succeeds does converse send the bearer key.
  auto [tls_error] = co_await ws.next_layer().async_handshake(ssl::stream_base::client, kTuple);
  if (tls_error) co_return std::unexpected(connection_failed());
  co_return co_await converse(ws, endpoint, key, exchange, configure);
}

}  // namespace tovu::integrations::services::speech::realtime
