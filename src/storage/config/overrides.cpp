/*
 * Applies the override variables to a settings object by walking kOverrides and calling the setter
 * at the same index in kSetters. apply_overrides does the work; the two environment forms only
 * choose which of a store's lookups feeds it. Values are written as parsed, without range checks,
 * so callers that need valid settings must check them separately.
 */
#include "storage/config/overrides.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text/number.h"
#include "base/text/unicode.h"
#include "storage/env_file/override_entry.h"
#include "storage/env_file/store.h"

namespace tovu::storage::config {

namespace {

using domain::model::settings::Settings;

void synchronise(Settings& settings) { settings.speech.sync_from_active(settings.output_language); }

// How each row of kOverrides sets its field from a present value.
using Setter = void (*)(Settings&, const std::string&);
// Paired with kOverrides by index alone: row 8 is TOVU_API_PORT, so setter 8 must write
// server.port. Reordering or inserting a row in one table needs the same change in the other. The
// shared size does not catch a swap, and a missing setter would be a null pointer that
// apply_overrides calls.
constexpr std::array<Setter, kOverrides.size()> kSetters = {
    [](Settings& s, const std::string& text) { s.speech.base_url = text; },
    [](Settings& s, const std::string& text) { s.speech.model = text; },
    [](Settings& s, const std::string& text) {
      s.speech.voice_id = text;
      synchronise(s);
    },
    [](Settings& s, const std::string& text) {
      // Text that does not parse skips the synchronising as well, so the speech settings stay
      // untouched. A number outside the usual range, such as "9", is still stored.
      if (auto speed = text::parse_f32(text)) {
        s.speech.speed = *speed;
        synchronise(s);
      }
    },
    [](Settings& s, const std::string& text) {
      if (auto pitch = text::parse_integer<std::int32_t>(text)) {
        s.speech.pitch = *pitch;
        synchronise(s);
      }
    },
    [](Settings& s, const std::string& text) { s.summary.base_url = text; },
    [](Settings& s, const std::string& text) { s.summary.model = text; },
    [](Settings& s, const std::string& text) { s.server.host = text; },
    [](Settings& s, const std::string& text) {
      // "70000" does not fit 16 bits and leaves the port as it was, but "0" is stored.
      if (auto port = text::parse_integer<std::uint16_t>(text)) s.server.port = *port;
    },
    [](Settings& s, const std::string& text) { s.server.enabled = text == "1" || text == "true"; },
};

}  // namespace

bool is_override_variable(std::string_view name) {
  return std::ranges::any_of(kOverrides, [name](const Override& row) { return row.variable == name; });
}

bool is_present(const std::optional<std::string>& value) { return value && !text::trim(*value).empty(); }

void apply_overrides(Settings& settings, const Lookup& lookup) {
  for (std::size_t i = 0; i < kOverrides.size(); ++i) {
    const std::optional<std::string> value = lookup(kOverrides[i].variable);
    // Each setter synchronises for itself, so voice, speed and pitch given together synchronise
    // three times, each time with the fields set so far.
    if (is_present(value)) kSetters[i](settings, *value);
  }
}

void apply_environment(Settings& settings) {
  auto store = env_file::global();
  if (!store) return;
  const env_file::EnvStore& env = **store;
  apply_overrides(settings, [&env](std::string_view name) { return env.get(name); });
}

void apply_file_environment(Settings& settings, const env_file::EnvStore& store) {
  apply_overrides(settings, [&store](std::string_view name) { return store.file_value(name); });
}

json::Array active_overrides() {
  json::Array entries;
  for (const Override& row : kOverrides) {
    const std::array<std::string_view, 2> field{row.section, row.field};
    if (auto entry = env_file::override_entry(row.variable, field)) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace tovu::storage::config
