/*
 * Tells whether an id is one of the built-in providers by an exact linear search.
 */
#include "integrations/services/speech/registered.h"

#include <algorithm>

namespace tovu::integrations::services::speech {

bool is_registered(std::string_view id) {
  return std::ranges::find(kBuiltinProviders, id) != kBuiltinProviders.end();
}

}  // namespace tovu::integrations::services::speech
