/*
 * Fetches a speech service's voice list, keeps the voices it can place as Chinese or English, and
 * caches them. Under one lock, cached_voices compares a digest of endpoint and key with the cached
 * one; on a miss fetch_voices sends the request and parse_voices builds the records, asking
 * voice_language about each. A voice without a clear language is left out, while an entry without
 * an id fails the whole list. voice_endpoint separately derives the list address from a base URL.
 */
#include "integrations/services/voices.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/digest.h"
#include "base/json/write.h"
#include "base/runtime/async_lock.h"
#include "base/url.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"

namespace tovu::integrations::services::voices {
namespace {

// Markers are searched as substrings of the lowercased descriptions, so Latin letters in these
// three lists must be lower case or the marker can never match.
constexpr std::string_view kOtherLanguageMarkers[] = {
    "日语", "日文", "韩语", "韩文", "法语", "法文", "德语", "德文", "西班牙语", "葡萄牙语", "俄语", "印地语",
    "印尼语", "印度尼西亚语", "意大利语", "阿拉伯语", "泰语", "越南语", "japanese", "korean", "french", "german",
    "spanish", "portuguese", "russian", "hindi", "indonesian", "italian", "arabic", "thai", "vietnamese",
    "non-english", "not english", "非英语", "不是英语", "不是中文", "非中文"};

constexpr std::string_view kChineseMarkers[] = {
    "标准普通话", "中文音色", "中文声音", "汉语音色", "普通话音色", "普通话声音", "粤语音色", "粤语声音",
    "语言：中文", "语言:中文", "语言：粤语", "语言:粤语", "language: chinese", "language: mandarin",
    "language: cantonese", "chinese voice", "mandarin voice", "cantonese voice", "四川话声音", "四川话音色",
    "东北话声音", "东北话音色", "上海话声音", "上海话音色", "闽南语声音", "闽南语音色", "客家话声音",
    "客家话音色"};

constexpr std::string_view kEnglishMarkers[] = {
    "英语音色", "英语声音", "英文音色", "英文声音", "语言：英语", "语言:英语", "语言：英文", "语言:英文",
    "language: english", "english voice", "english-language voice"};

// Compared with the start of the id as it stands, so case matters here.
constexpr std::string_view kOtherLanguagePrefixes[] = {
    "Japanese_", "Korean_", "Spanish_", "Portuguese_", "French_", "German_", "Russian_",
    "Italian_", "Indonesian_", "Hindi_", "Arabic_", "Turkish_", "Ukrainian_", "Dutch_",
    "Vietnamese_", "Thai_", "Polish_", "Romanian_", "Greek_", "Czech_", "Finnish_"};

template <std::size_t N>
bool contains_any(std::string_view text, const std::string_view (&markers)[N]) {
  return std::ranges::any_of(markers, [text](std::string_view marker) { return text.find(marker) != std::string_view::npos; });
}

bool blank(std::string_view text) { return text::trim(text).empty(); }

// "Chinese (" then a text with ")_" that has a character before and after
// its first ")_".
bool is_chinese_dialect_id(std::string_view id) {
  constexpr std::string_view prefix = "Chinese (";
  if (!id.starts_with(prefix)) return false;
  const std::string_view rest = id.substr(prefix.size());
  const std::size_t close = rest.find(")_");
  // For "Chinese (X)_Y" the rest is "X)_Y": `close` is 1 and 1 + 2 < 4, so it matches. "Chinese
  // ()_Y" fails with `close` 0, and "Chinese (X)_" fails because 3 < 3 is false.
  return close != std::string_view::npos && close > 0 && close + 2 < rest.size();
}

// Null stands for both a missing member and one that is not a string.
const std::string* text_member(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr ? value->as_string() : nullptr;
}

}  // namespace

Result<std::string> voice_endpoint(std::string_view base_url) {
  auto url = http::endpoint(base_url, "t2a_v2");
  if (!url) return fail(url.error().message);
  constexpr std::string_view synthesis = "t2a_v2";
  if (!url->path.ends_with(synthesis)) return fail("音色服务地址无效");
  // Only the last part changes, so a path such as "/v1/t2a_v2" becomes "/v1/get_voice" and
  // whatever precedes it is kept.
  url->path.replace(url->path.size() - synthesis.size(), synthesis.size(), "get_voice");
  return url->href();
}

// Appends to `out` without clearing it, so several voices can be written into one buffer.
void Voice::to_json_text(std::string& out) const {
  out += "{\"id\":";
  json::append_string(out, id);
  out += ",\"name\":";
  json::append_string(out, name);
  out += ",\"description\":[";
  for (std::size_t i = 0; i < description.size(); ++i) {
    if (i > 0) out += ',';
    json::append_string(out, description[i]);
  }
  out += "],\"kind\":";
  json::append_string(out, kind);
  out += ",\"language\":";
  json::append_string(out, language);
  out += '}';
}

// The tests run from strongest to weakest: the id's prefix first, then the wording of the
// descriptions. Only the "English_" prefix decides without a description.
std::optional<std::string_view> voice_language(std::string_view id, const std::vector<std::string>& descriptions) {
  if (id.starts_with("English_")) return "en";
  // all_of is true for an empty list, so a voice with no descriptions ends here just like one with
  // only blank ones.
  if (std::ranges::all_of(descriptions, [](const std::string& text) { return blank(text); })) return std::nullopt;
  if (std::ranges::any_of(kOtherLanguagePrefixes, [id](std::string_view prefix) { return id.starts_with(prefix); })) {
    return std::nullopt;
  }
  if (id.starts_with("Cantonese_") || id.starts_with("Chinese_") || is_chinese_dialect_id(id)) return "zh";
  std::string joined;
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    // The space keeps the last word of one description from merging with the first of the next.
    if (i > 0) joined += ' ';
    joined += descriptions[i];
  }
  const std::string lower = text::to_lower(joined);
  // Another language outweighs the markers below: "Korean and English voice" contains "korean" and
  // gets no language, although "english voice" matches too.
  if (contains_any(lower, kOtherLanguageMarkers)) return std::nullopt;
  const bool chinese = contains_any(lower, kChineseMarkers);
  const bool english = contains_any(lower, kEnglishMarkers);
  // Exactly one of the two must be found; both or neither leaves the language open.
  if (english && !chinese) return "en";
  if (chinese && !english) return "zh";
  return std::nullopt;
}

Result<std::vector<Voice>> parse_voices(const json::Value& answer) {
  const json::Value* base = answer.find("base_resp");
  const json::Value* status_value = base != nullptr ? base->find("status_code") : nullptr;
  // A status that is missing or not an integer, such as the string "0", counts as no valid status
  // rather than as success.
  const std::optional<std::int64_t> status =
      status_value != nullptr && status_value->is_integer() ? status_value->as_i64() : std::nullopt;
  if (!status) return fail("音色服务未返回有效状态");
  if (*status != 0) return fail(fmt::format("音色列表查询失败（服务状态 {}），请检查已保存的密钥和服务地址", *status));
  const json::Value* list = answer.find("system_voice");
  if (list == nullptr) return fail("音色服务未返回列表");
  std::vector<Voice> voices;
  // A null list means no voices and succeeds; a missing member or another type is an error.
  if (list->is_null()) return voices;
  if (!list->is_array()) return fail("音色列表格式无效");
  for (const json::Value& entry : *list->as_array()) {
    const std::string* id = entry.is_object() ? text_member(entry, "voice_id") : nullptr;
    if (id == nullptr || blank(*id)) return fail("音色缺少有效标识");
    Voice voice;
    voice.id = *id;
    if (const std::string* name = text_member(entry, "voice_name"); name != nullptr && !blank(*name)) {
      voice.name = std::string(text::truncate_scalars(*name, kMaxNameChars));
    }
    // The description may be one string or an array of them. Blank texts and items that are not
    // strings are skipped without an error.
    if (const json::Value* description = entry.find("description"); description != nullptr) {
      if (const std::string* one = description->as_string(); one != nullptr && !blank(*one)) {
        voice.description.push_back(*one);
      } else if (const json::Array* many = description->as_array(); many != nullptr) {
        for (const json::Value& item : *many) {
          if (const std::string* text = item.as_string(); text != nullptr && !blank(*text)) {
            voice.description.push_back(*text);
          }
        }
      }
    }
    const auto language = voice_language(voice.id, voice.description);
    if (!language) continue;
    // The first kept voice of an id wins. Voices without a language were skipped before this test,
    // so a later entry with the same id and a usable description is still taken.
    const bool repeated = std::ranges::any_of(voices, [&](const Voice& earlier) { return earlier.id == voice.id; });
    if (repeated) continue;
    voice.language = std::string(*language);
    voices.push_back(std::move(voice));
  }
  return voices;
}

namespace {

// The last list fetched and the digest of its endpoint and key.
struct VoiceCache {
  runtime::AsyncMutex lock;
  std::optional<std::string> key;  // guarded by lock
  std::vector<Voice> voices;
};

VoiceCache& voice_cache() {
  static VoiceCache* cache = new VoiceCache();  // lives as long as the process
  return *cache;
}

boost::asio::awaitable<Result<std::vector<Voice>>> fetch_voices(const std::string& endpoint, std::string api_key,
                                                                http::ClientHandle client) {
  // An empty handle selects the shared client; a given one is used as it is.
  if (!client) {
    auto shared = http::client();
    if (!shared) co_return fail(shared.error().message);
    client = *shared;
  }
  auto address = url::parse(endpoint);
  if (!address) co_return fail(address.error().message);
  json::Object body;
  body["voice_type"] = "system";
  auto reply = co_await http::request_json_detailed(client, std::move(*address), json::Value(std::move(body)),
                                                    std::move(api_key), http::kVoiceListResponseLimit);
  if (!reply) co_return fail(std::move(reply.error().message));
  co_return parse_voices(*reply);
}

}  // namespace

boost::asio::awaitable<Result<std::vector<Voice>>> cached_voices(std::string endpoint, std::string api_key,
                                                                 bool refresh, http::ClientHandle client) {
  VoiceCache& cache = voice_cache();
  // The cache keeps this digest rather than the key itself. The newline separates the parts, so
  // "ab" with "c" and "a" with "bc" give different input.
  const std::string key = digest::sha256_hex(endpoint + "\n" + api_key);
  // The lock is held across the fetch, so callers arriving meanwhile wait and, if they want the
  // same list without a refresh, take it from the cache.
  auto held = co_await cache.lock.lock();
  if (!refresh && cache.key == key) co_return cache.voices;
  // The old entry goes before the fetch, so after a failure the cache is empty and the next call
  // asks the service again.
  cache.key.reset();
  cache.voices.clear();
  auto fetched = co_await fetch_voices(endpoint, std::move(api_key), std::move(client));
  if (!fetched) co_return fail(std::move(fetched.error()));
  cache.key = key;
  // The cache gets a copy, and the fetched list itself is then moved to the caller.
  cache.voices = *fetched;
  co_return std::move(*fetched);
}

}  // namespace tovu::integrations::services::voices
