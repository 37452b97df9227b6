/* One camera frame to one face embedding, with OpenCV's YuNet detector and
 * SFace recogniser.
 *
 * The frame is width x height BGRA pixels, rows packed (1 to 1920 a side).
 * Results: 0 the 128 values (L2 norm 1) written to `embedding`; 1 no face
 * in any attempt; 2 several faces in the first attempt that found any;
 * 3 the face was rejected, with the reason "too_small", "cropped_face",
 * "extreme_pose" or "too_dark"; -1 the frame or a model could not be
 * processed, with the error text as the reason.
 *
 * `quality` (4 values, may be null): the face's score, the crop's mean gray
 * level, how the face was found (0 the frame as given, 1 enhanced, 2
 * rotated), the number of faces. A reason is written as at most
 * reason_capacity - 1 bytes and a NUL, only into a buffer of capacity 1 or
 * more. Calls are serialised; the models stay loaded while both paths stay
 * the same. CPU-heavy: call from a blocking worker. */
#ifndef TOVU_NATIVE_FACE_H_
#define TOVU_NATIVE_FACE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t tovu_face_embedding(const uint8_t* pixels, int32_t width, int32_t height, const char* detector_model,
                            const char* recognizer_model, float* embedding, float* quality, char* reason,
                            int32_t reason_capacity);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_FACE_H_ */
