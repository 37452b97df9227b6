/*
 * Sends one speech request and turns the transfer into either MP3 bytes or a SpeechError. Two
 * callbacks fill a shared Progress while the transfer runs, and the coroutine judges it only after
 * `run_transfer` has ended. The order of those checks decides which error is reported when several
 * apply.
 */
#include "integrations/services/speech/openai_http.h"

#include <memory>

#include "integrations/services/http/transfer.h"
#include "integrations/services/speech/mp3_probe.h"
#include "integrations/services/speech/openai.h"

namespace tovu::integrations::services::speech::openai {

using provider::SpeechError;
using provider::SpeechResult;

namespace {

// What the transfer thread gathers; read once the transfer has ended.
struct Progress {
  bool headers_arrived = false;
  long status = 0;
  bool oversize = false;
  provider::Audio audio;   // a success status
  std::string error_body;  // any other status, at most kErrorBodyBytes
};

bool success(long status) { return status >= 200 && status <= 299; }

SpeechError exceeded() { return SpeechError::transient("OpenAI TTS audio exceeded 20 MB"); }

}  // namespace

boost::asio::awaitable<SpeechResult> post_speech(http::ClientHandle client, std::string url, std::string key,
                                                 std::string body) {
  // Both callbacks hold a reference to this state, so it lives as long as either of them does.
  auto progress = std::make_shared<Progress>();
  http::TransferSpec spec;
  spec.url = std::move(url);
  spec.body = std::move(body);
  // To libcurl, a header name with nothing after the colon means "leave this header out", so a
  // large body does not wait for a 100 Continue.
  spec.headers = {"Authorization: Bearer " + key, "Content-Type: application/json", "Expect:"};
  spec.on_headers_done = [progress](long status, std::int64_t announced) {
    progress->headers_arrived = true;
    progress->status = status;
    // The sign test must precede the cast: -1 as an unsigned 64-bit number would exceed the limit
    // and refuse a reply of unannounced length.
    if (success(status) && announced >= 0 && static_cast<std::uint64_t>(announced) > provider::kMaxAudioBytes) {
      progress->oversize = true;
      return false;
    }
    return true;
  };
  spec.on_body = [progress](std::string_view chunk) {
    if (!success(progress->status)) {
      // Chunks in arrival order until the first one that finds the limit held.
      if (progress->error_body.size() >= kErrorBodyBytes) return false;
      // With 8,000 bytes held, a 500-byte chunk adds only its first 192.
      progress->error_body.append(chunk.substr(0, kErrorBodyBytes - progress->error_body.size()));
      return true;
    }
    if (progress->audio.size() + chunk.size() > provider::kMaxAudioBytes) {
      progress->oversize = true;
      return false;
    }
    progress->audio.insert(progress->audio.end(), chunk.begin(), chunk.end());
    return true;
  };

  const http::TransferEnd end = co_await http::run_transfer(client, std::move(spec));

  if (!progress->headers_arrived) {
    co_return std::unexpected(SpeechError::transient(
        end.timed_out ? "OpenAI TTS request timed out" : "Could not connect to OpenAI TTS; check its URL and network connection"));
  }
  // Judged before the end of the transfer, so an error body cut short at its limit still yields
  // the service's own error.
  if (!success(progress->status)) {
    co_return std::unexpected(classify_openai_error(static_cast<std::uint16_t>(progress->status), progress->error_body));
  }
  // Precedes the general stream check, which would otherwise hide the size message.
  if (progress->oversize) co_return std::unexpected(exceeded());
  if (end.curl_code != 0 || end.aborted) {
    co_return std::unexpected(SpeechError::transient("Could not read OpenAI TTS audio stream"));
  }
  if (progress->audio.empty()) co_return std::unexpected(SpeechError::transient("OpenAI TTS returned empty audio"));
  if (!opens_as_mp3(progress->audio)) {
    co_return std::unexpected(SpeechError::permanent("OpenAI TTS returned invalid MP3 audio"));
  }
  co_return std::move(progress->audio);
}

}  // namespace tovu::integrations::services::speech::openai
