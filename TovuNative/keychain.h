/* Reads of the generic-password items an earlier generation of the
 * application kept in the login Keychain: named credentials of the service
 * "com.vantorq.tovu.release" and the owner's face profile of the service
 * "com.vantorq.tovu.release.owner-embedding.v1", account "owner".
 *
 * Each read holds the bridge's Keychain lock for its whole work and allows
 * the Keychain's user interaction only while it runs, and only when
 * `allow_interaction` is non-zero. On status 0 it stores a malloc'd copy of
 * the item's data and its true length in the out-parameters (a success
 * without data leaves them untouched); on any other status it leaves them
 * untouched. Statuses: 0, -1 (allocation failed), -25300 (no such item) or
 * the Keychain's own status (-25308: the read needs interaction that was not
 * allowed).
 *
 * Stores and deletes hold the same lock with interaction allowed. A store
 * checks the length first (identity 1 to 8192 bytes, secret 1 to 32768)
 * and answers -1 outside it; it replaces the item's data or adds the item.
 * A delete of an absent item succeeds.
 *
 * Linux has no such Keychain and no legacy items: a read answers -25300,
 * except for the items a test or an earlier store put into the in-process
 * registry of keychain_registry.h. Nothing reaches the disk. */
#ifndef TOVU_NATIVE_KEYCHAIN_H_
#define TOVU_NATIVE_KEYCHAIN_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The item of the named account; `name` is not null. */
int32_t tovu_secret_read(const char* name, uint8_t** out_data, int32_t* out_length, int32_t allow_interaction);

/* The face-profile item. */
int32_t tovu_identity_read(uint8_t** out_data, int32_t* out_length, int32_t allow_interaction);

int32_t tovu_secret_write(const char* name, const uint8_t* data, int32_t length);
int32_t tovu_secret_delete(const char* name);
int32_t tovu_identity_write(const uint8_t* data, int32_t length);
int32_t tovu_identity_forget(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_KEYCHAIN_H_ */
