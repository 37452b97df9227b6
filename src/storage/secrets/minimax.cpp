/*
 * Reduces service URLs to origins and derives credential slot names from them. The other functions
 * get their origins through `minimax_origin` or the two fixed ones, so comparisons and hashes work
 * on the form that `origin_of_url` produces.
 */
#include "storage/secrets/minimax.h"

#include "base/digest.h"
#include "domain/model/speech/openai.h"
#include "domain/model/speech/settings.h"
#include "storage/secrets/names.h"

namespace tovu::storage::secrets {
namespace {

namespace speech = domain::model::speech;

constexpr const char* kInvalidUrl = "无效的 MiniMax 服务地址";


}  // namespace

const std::string& minimax_global_origin() {
  // Computed on the first call and kept for the life of the process, so `requested_minimax_origin`
  // can hold a pointer to it.
  static const std::string origin = speech::OpenAiSpeechSettings::origin_of_url(speech::MINIMAX_GLOBAL_URL).value();
  return origin;
}

const std::string& minimax_cn_origin() {
  static const std::string origin = speech::OpenAiSpeechSettings::origin_of_url(speech::MINIMAX_CN_URL).value();
  return origin;
}

Result<std::string> minimax_origin(std::string_view url) {
  auto origin = speech::OpenAiSpeechSettings::origin_of_url(url);
  if (!origin) return fail(kInvalidUrl);
  return std::move(*origin);
}

Result<std::string> minimax_origin_slot(std::string_view url) {
  auto origin = minimax_origin(url);
  if (!origin) return origin;
  return std::string(kOriginSlotPrefix) + digest::sha256_hex(*origin);
}

Result<std::string> requested_minimax_origin(std::string_view name, const std::optional<std::string>& requested_url) {
  const std::string* fixed = nullptr;
  if (name == "minimax_global") fixed = &minimax_global_origin();
  if (name == "minimax_cn") fixed = &minimax_cn_origin();
  if (!fixed && !requested_url) return fail("保存或删除 MiniMax 密钥需要指定服务地址来源");
  // The test above guarantees that one of the two is present; a requested URL is preferred, so
  // that it gets checked against the site.
  const std::string_view checked = requested_url ? std::string_view(*requested_url) : std::string_view(*fixed);
  auto origin = minimax_origin(checked);
  if (!origin) return origin;
  // Origins are compared, not the URL as given: "minimax_cn" with a URL on the global origin is a
  // conflict.
  if (fixed && *origin != *fixed) return fail("CONFIGURATION_CONFLICT: MiniMax 站点与服务地址来源不符");
  return origin;
}

}  // namespace tovu::storage::secrets
