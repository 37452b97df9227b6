/* Static code-signing information of a bundle, from its seal (see
 * platform/package/seal.h): a JSON object {"code_hash": ..., "team_id": ...}
 * (team_id null when the seal names none), or
 * {"error":"signing_metadata_unavailable"}; null only when the answer
 * cannot be built. Released with tovu_native_free. */
#ifndef TOVU_NATIVE_SIGNING_H_
#define TOVU_NATIVE_SIGNING_H_

#ifdef __cplusplus
extern "C" {
#endif

char* tovu_code_signing_info(const char* bundle_path);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_SIGNING_H_ */
