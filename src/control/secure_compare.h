// Comparing secrets without leaking where they differ.
#ifndef TOVU_CONTROL_SECURE_COMPARE_H_
#define TOVU_CONTROL_SECURE_COMPARE_H_

#include <cstddef>
#include <string_view>

namespace tovu::control {

// Visits every byte of `secret` and folds the length difference and all
// byte differences into one result that is tested once.
inline bool secure_equal(std::string_view secret, std::string_view given) {
  volatile unsigned char difference = secret.size() == given.size() ? 0 : 1;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference = difference | (static_cast<unsigned char>(secret[i]) ^ other);
  }
  return difference == 0;
}

}  // namespace tovu::control

#endif  // TOVU_CONTROL_SECURE_COMPARE_H_
