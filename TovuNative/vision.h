/* The vision module (tovu-vision.so): everything the service does with
 * OpenCV, the camera's frames, the JPEG of a preview frame and the face
 * embedding, in a library of its own that the service loads the first time
 * it needs one of them (TovuNative/vision_module.h), so that a service that
 * never takes a picture never maps OpenCV and the libraries behind its
 * codecs and video back ends.
 *
 * The interface is C: the module shares no code and no C++ object with the
 * program that loads it. No call throws. */
#ifndef TOVU_NATIVE_VISION_H_
#define TOVU_NATIVE_VISION_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TOVU_VISION_EXPORT __attribute__((visibility("default")))

/* The interface's version; a module of another one is not used. */
#define TOVU_VISION_VERSION 1
TOVU_VISION_EXPORT int32_t tovu_vision_version(void);

/* A capture of `source`, a V4L2 node or, with `gstreamer`, a GStreamer
 * pipeline ending in an appsink, asked for width x height; null when it
 * does not open. */
TOVU_VISION_EXPORT void* tovu_vision_capture_open(const char* source, int32_t gstreamer, int32_t width,
                                                  int32_t height);
/* The next frame as BGRA, rows packed: 1 and the frame, valid until the
 * next call or the close; 0 when none came (the capture ended or failed). */
TOVU_VISION_EXPORT int32_t tovu_vision_capture_read(void* capture, const uint8_t** bgra, int32_t* width,
                                                    int32_t* height);
TOVU_VISION_EXPORT void tovu_vision_capture_close(void* capture);

/* The JPEG (quality 0 to 100) of width x height BGRA pixels, rows packed,
 * handed to `sink` in one piece: 1, or 0 when it could not be encoded. */
typedef void (*tovu_vision_sink)(void* context, const uint8_t* bytes, size_t size);
TOVU_VISION_EXPORT int32_t tovu_vision_jpeg(const uint8_t* bgra, int32_t width, int32_t height, int32_t quality,
                                            tovu_vision_sink sink, void* context);

/* The face embedding of one frame, as tovu_face_embedding (TovuNative/face.h)
 * describes it. */
TOVU_VISION_EXPORT int32_t tovu_vision_face_embedding(const uint8_t* pixels, int32_t width, int32_t height,
                                                      const char* detector_model, const char* recognizer_model,
                                                      float* embedding, float* quality, char* reason,
                                                      int32_t reason_capacity);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_VISION_H_ */
