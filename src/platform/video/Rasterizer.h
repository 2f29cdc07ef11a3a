#pragma once
// Turns primitives into pixels for the software 3-D device: vertex decoding, clipping
// to the target in floating point, fixed-point set-up with the top-left fill rule,
// span filling with texture sampling, stage combining and blending.
#include <cstdint>
#include <vector>

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

class IDirectDrawSurface7;

class Rasterizer {
 public:
  // The device state a draw call reads.
  struct State {
    const DWORD* renderStates = nullptr;                          // kRenderStateCount values
    const DWORD (*stageStates)[kTextureStageStateCount] = nullptr;  // kTextureStageCount stages
    IDirectDrawSurface7* const* textures = nullptr;               // kTextureStageCount slots
  };

  // Vertex layout of a flexible vertex format; false when the format has no position
  // or is not supported.
  struct Layout {
    int stride = 0;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex[8] = {};
  };
  static bool ParseLayout(DWORD fvf, Layout& layout);

  // Draws whole primitives of `count` vertices; DDERR_INVALIDPARAMS for a bad type or
  // format, or when some primitive had a non-finite value (the others are drawn).
  HRESULT Draw(IDirectDrawSurface7& target, const State& state, DWORD type, DWORD fvf, const void* data,
               DWORD count);
  void Clear(IDirectDrawSurface7& target, DWORD count, const D3DRECT* rects, DWORD color);

  struct Vertex {
    float x, y;
    std::uint32_t diffuse, specular;
    float u[kTextureStageCount], v[kTextureStageCount];
  };

 private:
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> scratch_;
};

}  // namespace tarn::platform::video
