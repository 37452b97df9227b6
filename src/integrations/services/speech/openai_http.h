// The plain speech request of the OpenAI-compatible provider: one POST of
// the JSON body to the target URL through a provider HTTP client (the
// shared one unless a test hands over its own), the audio body read in
// chunks up to 20 MiB (an announced larger body is refused unread) and
// checked as MP3; error bodies are kept up to 8,192 bytes for
// classify_openai_error.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_OPENAI_HTTP_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_OPENAI_HTTP_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "integrations/services/http/client.h"
#include "integrations/services/speech/provider.h"

namespace tovu::integrations::services::speech::openai {

boost::asio::awaitable<provider::SpeechResult> post_speech(http::ClientHandle client, std::string url,
                                                           std::string key, std::string body);

}  // namespace tovu::integrations::services::speech::openai

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_OPENAI_HTTP_H_
