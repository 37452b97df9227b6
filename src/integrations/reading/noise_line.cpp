/*
 * Recognises boilerplate lines by their shape alone. The line is trimmed first, then tested as a
 * link, as a privacy or terms link, and last as a tracking parameter.
 */
#include "integrations/reading/noise_line.h"

#include <cstddef>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::integrations::reading {

namespace {

bool has_white_space(std::string_view text) {
  for (text::Scalar scalar : text::scalars(text)) {
    if (text::is_white_space(scalar.value)) return true;
  }
  return false;
}

// A tracking parameter: "p=" or "utm_<name>=" followed by more than 24
// bytes without white space.
bool is_tracking_fragment(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const bool named = (equals == 1 && line.starts_with("p")) || (equals > 3 && line.starts_with("utm_"));
  if (!named) return false;
  const std::string_view value = line.substr(equals + 1);
  // Exactly 24 bytes still count as content; 25 are noise.
  return value.size() > 24 && !has_white_space(value);
}

}  // namespace

bool is_noise_line(std::string_view line) {
  // Trimming also takes the closing characters of a link: "[Privacy](<u>)" becomes "[Privacy](<u",
  // which is why a missing ">)" below means that nothing follows the link.
  const std::string_view t = text::trim_if(text::trim(line), [](char32_t c) {
    return c == U'.' || c == U')' || c == U'>' || c == U'·' || c == U' ';
  });
  if (t.starts_with("http://") || t.starts_with("https://")) {
    // A link with words after it is content and is kept.
    if (!has_white_space(t)) return true;
    return is_tracking_fragment(t);
  }
  if (t.starts_with("[Privacy](") || t.starts_with("[Terms](")) {
    const std::size_t link_end = t.find(">)");
    if (link_end == std::string_view::npos) return true;
    const std::string_view rest = text::trim_if(
        t.substr(link_end + 2), [](char32_t c) { return c == U'.' || c == U'·' || c == U' '; });
    if (rest.empty()) return true;
  }
  return is_tracking_fragment(t);
}

}  // namespace tovu::integrations::reading
