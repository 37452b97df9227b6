// The noise-line test of reading points: a line that reading points must
// never quote or say, because it is boilerplate rather than content.
//
// After trimming white space and the characters ".", ")", ">", "·" and space
// from both ends, a line is noise when it is a bare web link (no white
// space), a "[Privacy](" or "[Terms](" link line that ends with its link
// (or has no "<...>)" link at all), or a tracking fragment: "p=" or a
// "utm_" name, then "=" and more than 24 bytes without white space.
#ifndef TOVU_INTEGRATIONS_READING_NOISE_LINE_H_
#define TOVU_INTEGRATIONS_READING_NOISE_LINE_H_

#include <string_view>

namespace tovu::integrations::reading {

bool is_noise_line(std::string_view line);

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_NOISE_LINE_H_
