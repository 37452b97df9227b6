// PNG decoding for the status item with libpng: palettes, transparency
// chunks and low bit depths are expanded to 8 bits a channel, 16-bit
// channels stripped to 8, and every colour type ends as RGBA.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>

#include "platform/tray/tray.h"

namespace tovu::platform::tray {
namespace {

struct Reader {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->data.size() - reader->offset < length) png_error(png, "short image");
  std::memcpy(out, reader->data.data() + reader->offset, length);
  reader->offset += length;
}

void silent_warning(png_structp, png_const_charp) {}
void throwing_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The decoder's state outlives the longjmp targets below: everything that
// needs releasing is reachable from here.
struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Decoder() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

}  // namespace

Result<::tovu::native::StatusIcon> decode_png(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail(std::string(kInvalidImage));
  Decoder decoder;
  decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, throwing_error, silent_warning);
  if (decoder.png == nullptr) return fail(std::string(kInvalidImage));
  decoder.info = png_create_info_struct(decoder.png);
  if (decoder.info == nullptr) return fail(std::string(kInvalidImage));
  Reader reader{bytes};
  png_set_read_fn(decoder.png, &reader, read_bytes);

  if (setjmp(png_jmpbuf(decoder.png)) != 0) return fail(std::string(kInvalidImage));
  png_read_info(decoder.png, decoder.info);
  const png_uint_32 width = png_get_image_width(decoder.png, decoder.info);
  const png_uint_32 height = png_get_image_height(decoder.png, decoder.info);
  if (width == 0 || height == 0 ||
      static_cast<std::uint64_t>(width) * height * 4 > std::numeric_limits<std::int32_t>::max()) {
    return fail(std::string(kInvalidImage));
  }
  png_set_expand(decoder.png);  // palette to RGB, tRNS to alpha, low grey depths to 8 bits
  png_set_strip_16(decoder.png);
  png_set_gray_to_rgb(decoder.png);
  png_set_add_alpha(decoder.png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(decoder.png);
  png_read_update_info(decoder.png, decoder.info);

  ::tovu::native::StatusIcon icon{.width = static_cast<int>(width), .height = static_cast<int>(height)};
  icon.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = icon.rgba.data() + static_cast<std::size_t>(y) * width * 4;
  if (png_get_rowbytes(decoder.png, decoder.info) != static_cast<std::size_t>(width) * 4) {
    return fail(std::string(kUndecodableImage));
  }
  if (setjmp(png_jmpbuf(decoder.png)) != 0) return fail(std::string(kUndecodableImage));
  png_read_image(decoder.png, rows.data());
  return icon;
}

}  // namespace tovu::platform::tray
