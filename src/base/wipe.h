// Overwriting secrets in memory before the memory is given back.
//
// The writes go through OPENSSL_cleanse, which the compiler cannot drop as
// dead stores. Used on Keychain buffers, legacy credential values and
// anything else that held a secret only for a moment.
#ifndef TOVU_BASE_WIPE_H_
#define TOVU_BASE_WIPE_H_

#include <cstddef>
#include <string>

namespace tovu::wipe {

// Sets `size` bytes at `data` to zero; nothing for a null pointer.
void zero(void* data, std::size_t size);
// Zeroes the whole content of `text`, then empties it.
void zero(std::string& text);

}  // namespace tovu::wipe

#endif  // TOVU_BASE_WIPE_H_
