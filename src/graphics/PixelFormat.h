#pragma once
// Conversion of 32-bit ARGB pixel rows to and from the device surface formats, mip-level
// reduction and block resampling. All functions work on plain memory with explicit pitches.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn::graphics {

enum PixelFormatCode : int {
  PF_R5G6B5 = 0,
  PF_A1R5G5B5 = 1,
  PF_A4R4G4B4 = 2,
  PF_A8R8G8B8 = 3,
  PF_X8R8G8B8 = 4,
};

// Bytes per pixel of a format code, 0 for an unknown code.
int BytesPerPixel(int format);

// One ARGB pixel in the 16-bit formats (through the per-channel tables).
uint16_t PackPixel16(int format, uint32_t argb);
// One 16-bit pixel back to ARGB.
uint32_t UnpackPixel16(int format, uint16_t pixel);

// Writes width x height ARGB pixels (source rows srcPitch bytes apart) into a locked surface
// whose rows are dstPitch bytes apart. An unknown format writes nothing.
void UploadPixels(int format, void* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                  int width, int height);
// Reads a locked surface back into ARGB rows of width words.
void ReadPixels(int format, const void* src, size_t srcPitch, uint32_t* dst, int width, int height);

// One reduced mip level: its pixels, tightly packed, and its side.
struct MipLevel {
  int size = 0;
  std::vector<uint32_t> pixels;
};
// Builds `count` successively halved levels of a square ARGB picture of side `size`, each pixel
// the per-channel average of the 2 x 2 block above it. Stops early at a side of 0.
std::vector<MipLevel> BuildMipLevels(const uint32_t* src, int size, int count);

// Resamples an ARGB picture into a target of another size by per-channel block averages. The
// block covers the source rows and columns that fall on one target pixel (at least one of each).
void ResamplePixels(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int width,
                    int height);

}  // namespace tarn::graphics
