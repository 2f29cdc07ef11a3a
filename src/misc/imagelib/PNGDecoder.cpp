#include "misc/imagelib/PNGDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace tarn::misc::imagelib {
namespace {

// Everything the library's error exit may jump over lives here, in plain memory. The
// functions that call setjmp hold no object with a destructor, so no longjmp ever skips one.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  CImageDecoder* source = nullptr;
  char message[256] = {};
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

extern "C" void PngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::strncpy(state->message, message ? message : "", sizeof state->message - 1);
  png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

extern "C" void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (state->source->ReadSource(out, count) != count) png_error(png, "Read Error");
}

// The largest chunk other than image data the decoder accepts. Text, profiles and the like
// in a game picture are far smaller; a file that declares more is hostile or broken and is
// refused before anything is allocated for it.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// Whether no chunk but the image data declares more than the limit. Such a chunk is refused
// here, before the library sees it: the library passes over what it cannot use (a malformed
// or repeated ancillary chunk costs nothing but that chunk), and would pass over an
// oversized one too, reading through all it declares, seconds for a few bytes claiming
// gigabytes.
bool ChunksFitTheLimit(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kSignatureBytes = 8;
  constexpr std::size_t kHeadBytes = 8;   // length and type, before the data
  constexpr std::size_t kCheckBytes = 4;  // after the data
  for (std::size_t at = kSignatureBytes; size - at >= kHeadBytes;) {
    const std::size_t length = png_get_uint_32(data + at);
    if (std::memcmp(data + at + 4, "IDAT", 4) != 0 && length > kMaxChunkBytes) return false;
    const std::size_t chunkBytes = kHeadBytes + length + kCheckBytes;
    if (chunkBytes > size - at) break;  // cut short: the library says so
    at += chunkBytes;
  }
  return true;
}

bool PngCreate(PngState* state) {
  state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, PngError, PngWarning);
  if (!state->png) return false;
  png_set_chunk_malloc_max(state->png, kMaxChunkBytes);
  state->info = png_create_info_struct(state->png);
  if (!state->info) return false;
  png_set_read_fn(state->png, state, PngRead);
  return true;
}

void PngDestroy(PngState* state) {
  if (state->png) png_destroy_read_struct(&state->png, state->info ? &state->info : nullptr,
                                          nullptr);
  state->png = nullptr;
  state->info = nullptr;
}

bool PngReadHeader(PngState* state) {
  if (setjmp(png_jmpbuf(state->png))) return false;
  png_read_info(state->png, state->info);
  state->width = png_get_image_width(state->png, state->info);
  state->height = png_get_image_height(state->png, state->info);
  return true;
}

// Asks for B, G, R, A bytes (the word 0xAARRGGBB) from every format; false when the
// library's row length is not that of 32-bit pixels.
bool PngSetTransforms(PngState* state, int* passes) {
  if (setjmp(png_jmpbuf(state->png))) return false;
  png_structp png = state->png;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  *passes = png_set_interlace_handling(png);
  png_read_update_info(png, state->info);
  return png_get_rowbytes(png, state->info) == static_cast<png_size_t>(state->width) * 4;
}

bool PngReadRows(PngState* state, std::uint32_t* pixels, int passes) {
  if (setjmp(png_jmpbuf(state->png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < state->height; ++y) {
      png_bytep row = reinterpret_cast<png_bytep>(pixels + static_cast<std::size_t>(y) *
                                                               state->width);
      png_read_rows(state->png, &row, nullptr, 1);
    }
  }
  png_read_end(state->png, nullptr);
  return true;
}

// Destroys the library's structures on every way out.
class CPngSession {
 public:
  explicit CPngSession(CImageDecoder* source) { m_State.source = source; }
  ~CPngSession() { PngDestroy(&m_State); }
  PngState* operator->() { return &m_State; }
  PngState* Get() { return &m_State; }

 private:
  PngState m_State;
};

}  // namespace

bool CPNGDecoder::SizeFromMemory(const unsigned char* data, std::size_t size, int& width,
                                 int& height) {
  if (size < 8 || !ChunksFitTheLimit(data, size)) return false;
  SetSource(data, size);
  CPngSession session(this);
  if (!PngCreate(session.Get()) || !PngReadHeader(session.Get())) return false;
  if (!IsTakenSize(session->width, session->height)) return false;
  width = static_cast<int>(session->width);
  height = static_cast<int>(session->height);
  return true;
}

bool CPNGDecoder::DecodeMemory(const unsigned char* data, std::size_t size, ImageData& image) {
  if (size < 8 || !ChunksFitTheLimit(data, size)) return false;
  SetSource(data, size);
  CPngSession session(this);
  int passes = 1;
  if (!PngCreate(session.Get()) || !PngReadHeader(session.Get())) return false;
  ImageData decoded;
  if (!IsTakenSize(session->width, session->height) || !decoded.Allocate(session->width, session->height))
    return false;
  if (!PngSetTransforms(session.Get(), &passes)) return false;
  if (!PngReadRows(session.Get(), decoded.pixels.get(), passes)) return false;
  image = std::move(decoded);
  return true;
}

}  // namespace tarn::misc::imagelib
