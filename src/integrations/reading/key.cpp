/*
 * Writes a job, the settings and a fingerprint into one JSON text and returns its hash. Field
 * order and separators are part of the hashed bytes, so changing either gives an unchanged job a
 * new key.
 */
#include "integrations/reading/key.h"

#include "base/digest.h"
#include "base/json/write.h"

namespace tovu::integrations::reading {

std::string key(const domain::model::jobs::Job& job,
                const domain::model::settings::Settings& settings,
                std::string_view key_fingerprint) {
  // Written by hand: the facts keep their declared key order, which a
  // value tree would sort.
  std::string text = "[\"reading-v1\",";
  // Quoting the strings keeps a comma or quote inside a value from passing for a field border.
  json::append_string(text, job.content.input_key);
  text += ",[";
  for (std::size_t i = 0; i < job.content.facts.size(); ++i) {
    if (i > 0) text += ',';
    text += job.content.facts[i].to_text();
  }
  text += "],";
  json::append_string(text, job.text);
  text += ',';
  json::append_string(text, settings.output_language);
  text += ',';
  json::append_string(text, settings.summary.base_url);
  text += ',';
  json::append_string(text, settings.summary.model);
  text += ',';
  json::append_u64(text, settings.summary.context_tokens);
  text += ',';
  json::append_string(text, key_fingerprint);
  text += ']';
  return digest::sha256_hex(text);
}

}  // namespace tovu::integrations::reading
