#include "misc/imagelib/JPEGDecoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

namespace tarn::misc::imagelib {
namespace {

constexpr std::size_t kInputBufferSize = 4096;

// Where the library can write B, G, R and an opaque alpha byte, which on a little-endian
// machine is the word 0xAARRGGBB, the scanlines go straight into the picture; otherwise the
// library gives R, G, B and each pixel is converted.
#if defined(JCS_ALPHA_EXTENSIONS) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE kOutputSpace = JCS_EXT_BGRA;
constexpr int kOutputComponents = 4;
#else
constexpr J_COLOR_SPACE kOutputSpace = JCS_RGB;
constexpr int kOutputComponents = 3;
#endif

// Everything the library's error exit may jump over lives here, in plain memory. The
// functions that call setjmp hold no object with a destructor, so no longjmp ever skips one.
struct JpegState {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  jpeg_source_mgr source;
  std::jmp_buf jump;
  CImageDecoder* decoder = nullptr;
  bool created = false;
  bool nothingRead = true;
  JOCTET buffer[kInputBufferSize];
};

JpegState* StateOf(j_common_ptr info) { return reinterpret_cast<JpegState*>(info->client_data); }

extern "C" void JpegErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(StateOf(info)->jump, 1);
}

extern "C" void JpegInitSource(j_decompress_ptr info) {
  StateOf(reinterpret_cast<j_common_ptr>(info))->nothingRead = true;
}

extern "C" boolean JpegFillInput(j_decompress_ptr info) {
  JpegState* state = StateOf(reinterpret_cast<j_common_ptr>(info));
  std::size_t count = state->decoder->ReadSource(state->buffer, kInputBufferSize);
  if (count == 0) {
    if (state->nothingRead) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    state->buffer[0] = 0xFF;
    state->buffer[1] = JPEG_EOI;
    count = 2;
  }
  state->source.next_input_byte = state->buffer;
  state->source.bytes_in_buffer = count;
  state->nothingRead = false;
  return TRUE;
}

extern "C" void JpegSkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    (*source->fill_input_buffer)(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

extern "C" void JpegTermSource(j_decompress_ptr) {}

void JpegDestroy(JpegState* state) {
  if (state->created) jpeg_destroy_decompress(&state->info);
  state->created = false;
}

// CMYK and YCCK pictures (as print software saves them) come out of the library as CMYK
// and are turned into RGB here: the library has no conversion of its own from them to RGB.
bool IsCmyk(const jpeg_decompress_struct& info) {
  return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Reads the header and fixes the output colour space (RGB for every input, greyscale too).
bool JpegStart(JpegState* state) {
  state->info.err = jpeg_std_error(&state->error);
  state->error.error_exit = JpegErrorExit;
  state->info.client_data = state;
  if (setjmp(state->jump)) return false;
  jpeg_create_decompress(&state->info);
  state->created = true;
  state->source.init_source = JpegInitSource;
  state->source.fill_input_buffer = JpegFillInput;
  state->source.skip_input_data = JpegSkipInput;
  state->source.resync_to_restart = jpeg_resync_to_restart;
  state->source.term_source = JpegTermSource;
  state->source.bytes_in_buffer = 0;
  state->source.next_input_byte = nullptr;
  state->info.src = &state->source;
  jpeg_read_header(&state->info, TRUE);
  const bool cmyk = IsCmyk(state->info);
  state->info.out_color_space = cmyk ? JCS_CMYK : kOutputSpace;
  jpeg_calc_output_dimensions(&state->info);
  return state->info.output_components == (cmyk ? 4 : kOutputComponents);
}

// One ink value against the light it leaves: with an APP14 marker the file stores the inks
// inverted (255 is no ink), as print software writes them.
std::uint32_t CmykChannel(unsigned ink, unsigned black, bool inverted) {
  if (!inverted) {
    ink = 255 - ink;
    black = 255 - black;
  }
  return (ink * black + 127) / 255;
}

bool JpegReadCmykPixels(JpegState* state, std::uint32_t* pixels) {
  if (setjmp(state->jump)) return false;
  j_decompress_ptr info = &state->info;
  jpeg_start_decompress(info);
  const JDIMENSION width = info->output_width;
  const bool inverted = info->saw_Adobe_marker;
  JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                               width * 4, 1);
  while (info->output_scanline < info->output_height) {
    std::uint32_t* out = pixels + static_cast<std::size_t>(info->output_scanline) * width;
    if (jpeg_read_scanlines(info, line, 1) != 1) return false;
    const JSAMPLE* in = line[0];
    for (JDIMENSION x = 0; x < width; ++x, in += 4)
      out[x] = 0xFF000000u | CmykChannel(in[0], in[3], inverted) << 16 |
               CmykChannel(in[1], in[3], inverted) << 8 | CmykChannel(in[2], in[3], inverted);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool JpegReadPixels(JpegState* state, std::uint32_t* pixels) {
  if (setjmp(state->jump)) return false;
  j_decompress_ptr info = &state->info;
  jpeg_start_decompress(info);
  const JDIMENSION width = info->output_width;
  JSAMPARRAY line = nullptr;
  if (kOutputComponents == 3)
    line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                      width * 3, 1);
  while (info->output_scanline < info->output_height) {
    std::uint32_t* out = pixels + static_cast<std::size_t>(info->output_scanline) * width;
    if (kOutputComponents == 4) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
      if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
      continue;
    }
    if (jpeg_read_scanlines(info, line, 1) != 1) return false;
    const JSAMPLE* in = line[0];
    for (JDIMENSION x = 0; x < width; ++x, in += 3)
      out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
  }
  jpeg_finish_decompress(info);
  return true;
}

// Destroys the decompressor on every way out.
class CJpegSession {
 public:
  explicit CJpegSession(CImageDecoder* decoder) : m_State(new JpegState) {
    m_State->decoder = decoder;
  }
  ~CJpegSession() {
    JpegDestroy(m_State);
    delete m_State;
  }
  CJpegSession(const CJpegSession&) = delete;
  CJpegSession& operator=(const CJpegSession&) = delete;
  JpegState* Get() { return m_State; }

 private:
  JpegState* m_State;
};

}  // namespace

bool CJPEGDecoder::SizeFromMemory(const unsigned char* data, std::size_t size, int& width,
                                  int& height) {
  SetSource(data, size);
  CJpegSession session(this);
  JpegState* state = session.Get();
  if (!JpegStart(state) || !IsTakenSize(state->info.output_width, state->info.output_height))
    return false;
  width = static_cast<int>(state->info.output_width);
  height = static_cast<int>(state->info.output_height);
  return true;
}

bool CJPEGDecoder::DecodeMemory(const unsigned char* data, std::size_t size, ImageData& image) {
  SetSource(data, size);
  CJpegSession session(this);
  JpegState* state = session.Get();
  if (!JpegStart(state)) return false;
  ImageData decoded;
  if (!IsTakenSize(state->info.output_width, state->info.output_height) ||
      !decoded.Allocate(state->info.output_width, state->info.output_height))
    return false;
  const bool read = IsCmyk(state->info) ? JpegReadCmykPixels(state, decoded.pixels.get())
                                         : JpegReadPixels(state, decoded.pixels.get());
  if (!read) return false;
  image = std::move(decoded);
  return true;
}

}  // namespace tarn::misc::imagelib
