// EnvStore::minimax_entry: which MiniMax key belongs to a service origin.
#include <string>

#include "domain/model/speech/openai.h"
#include "storage/env_file/store.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/names.h"

namespace tovu::storage::env_file {
namespace {

constexpr const char* kInvalidUrl = "无效的 MiniMax 服务地址";

std::optional<std::string> origin_of(std::string_view url) {
  return domain::model::speech::OpenAiSpeechSettings::origin_of_url(url);
}

// The pointer leads into `variables` and lasts only as long as that entry.
const std::string* find(const Variables& variables, std::string_view name) {
  auto found = variables.find(name);
  return found == variables.end() ? nullptr : &found->second;
}

}  // namespace

// The process environment is searched first, in the order generic key, custom key, then the site's
// own key; the managed file comes last. Finding no key is a success without an entry, while an
// unusable `url` is an error.
Result<std::optional<Entry>> EnvStore::minimax_entry(std::string_view url) const {
  const std::optional<std::string> origin = origin_of(url);
  if (!origin) return fail(kInvalidUrl);
  const auto from_process = [](const std::string& value) {
    return std::optional<Entry>(Entry{value, std::string(kProcessEnv)});
  };

  // The generic key counts for the origin it is bound to; unbound, for the
  // China site unless TOVU_MINIMAX_BASE_URL points elsewhere.
  bool generic_applies = false;
  // A bound origin settles the matter alone: TOVU_MINIMAX_BASE_URL is then not read, and a binding
  // to another origin rules the generic key out even for the China site.
  if (const std::string* bound = find(process_, "TOVU_MINIMAX_API_KEY_ORIGIN")) {
    const std::optional<std::string> bound_origin = origin_of(*bound);
    if (!bound_origin) return fail(kInvalidUrl);
    generic_applies = *bound_origin == *origin;
  } else if (*origin == secrets::minimax_cn_origin()) {
    if (const std::string* base_url = find(process_, "TOVU_MINIMAX_BASE_URL")) {
      const std::optional<std::string> base_origin = origin_of(*base_url);
      // An unusable address ends the lookup with an error instead of falling through to the other
      // keys.
      if (!base_origin) return fail(kInvalidUrl);
      generic_applies = *base_origin == *origin;
    } else {
      generic_applies = true;
    }
  }
  if (generic_applies) {
    if (const std::string* key = find(process_, "TOVU_MINIMAX_API_KEY")) return from_process(*key);
  }

  const std::string* custom_key = find(process_, "TOVU_MINIMAX_CUSTOM_API_KEY");
  const std::string* custom_origin = find(process_, "TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN");
  // `origin` has a value here, so a custom origin that yields none compares unequal and the pair
  // is passed over without an error.
  if (custom_key && custom_origin && origin_of(*custom_origin) == origin) return from_process(*custom_key);

  if (*origin == secrets::minimax_global_origin()) {
    if (const std::string* key = find(process_, "TOVU_MINIMAX_GLOBAL_API_KEY")) return from_process(*key);
  }
  // Reached for the China site when neither the generic nor the custom key was taken.
  if (*origin == secrets::minimax_cn_origin()) {
    if (const std::string* key = find(process_, "TOVU_MINIMAX_CN_API_KEY")) return from_process(*key);
  }

  // Only the origin's own slot is looked up in the file.
  auto slot = secrets::minimax_origin_slot(url);
  if (!slot) return fail(std::move(slot.error()));
  const std::optional<std::string> variable = secrets::environment_name(*slot);
  if (!variable) return fail("无效的 MiniMax 凭据槽");
  if (auto value = file_value(*variable)) return std::optional<Entry>(Entry{std::move(*value), std::string(kEnvFile)});
  return std::optional<Entry>();
}

}  // namespace tovu::storage::env_file
