#pragma once
// The 3-D device of the software video device: render states, two texture stages and
// the drawing of pre-transformed primitives into a render target surface.
//
// Rasterisation: a pixel (i, j) is covered when its centre (i, j) lies inside a
// triangle, with the top-left rule for centres on an edge; texel k of a W-wide texture
// has its centre at (k + 0.5) / W. Triangles are clipped to the target in floating
// point, then set up in integer fixed point; primitives with a non-finite position,
// colour or coordinate are refused (the call answers DDERR_INVALIDPARAMS after drawing
// the rest). The same input always gives the same pixels.
//
// A device on a display records its calls and draws them tile by tile at EndScene, or
// sooner when an operation needs the pixels of a surface they read or write (Lock, Blt,
// Flip, read-back, or a call reading a texture that recorded calls draw into), on the
// calling thread and its workers (RenderThreads). The pixels are those of drawing the
// calls one by one; tiles that would come out as they are stay untouched.
//
// The operations are virtual so that tests can record the calls of a client.
#include <atomic>
#include <memory>

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

class IDirectDraw7;
class IDirectDrawSurface7;
class IDirect3DDevice7;
class Rasterizer;
struct DisplayState;

// The 3-D side of a display object.
class IDirect3D7 {
 public:
  explicit IDirect3D7(std::shared_ptr<DisplayState> display);
  IDirect3D7(const IDirect3D7&) = delete;
  IDirect3D7& operator=(const IDirect3D7&) = delete;

  ULONG AddRef();
  ULONG Release();
  // A device drawing into `target` (which must have DDSCAPS_3DDEVICE).
  HRESULT CreateDevice(IDirectDrawSurface7* target, IDirect3DDevice7** out);

 private:
  ~IDirect3D7() = default;
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<DisplayState> display_;
};

class IDirect3DDevice7 {
 public:
  // Holds a reference to the target. Initial states: no blending (SRCBLEND ONE,
  // DESTBLEND ZERO), no culling; stage 0 MODULATE(TEXTURE, CURRENT) colour and
  // SELECTARG1(TEXTURE) alpha; stage 1 DISABLE; texture-coordinate index = stage;
  // WRAP addressing; point filters; no mip filter. Test doubles may pass no display
  // and no target.
  explicit IDirect3DDevice7(std::shared_ptr<DisplayState> display = nullptr,
                            IDirectDrawSurface7* target = nullptr);
  IDirect3DDevice7(const IDirect3DDevice7&) = delete;
  IDirect3DDevice7& operator=(const IDirect3DDevice7&) = delete;

  ULONG AddRef();
  ULONG Release();

  // Linear filtering with linear-mip-linear (0x20), two stages, textures up to 4096.
  virtual HRESULT GetCaps(D3DDEVICEDESC7* caps);
  virtual HRESULT SetRenderState(DWORD state, DWORD value);
  virtual HRESULT GetRenderState(DWORD state, DWORD* value);
  virtual HRESULT SetTextureStageState(DWORD stage, DWORD state, DWORD value);
  virtual HRESULT GetTextureStageState(DWORD stage, DWORD state, DWORD* value);
  // Binds a texture (or null) to a stage, holding a reference until replaced or the
  // device goes. A stage without a texture samples opaque white.
  virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture);
  // The bound texture with a reference added, or null.
  virtual HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** texture);
  virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags);
  virtual HRESULT BeginScene();
  virtual HRESULT EndScene();
  // Fills the target (or the given rectangles of it) with an 0xAARRGGBB colour.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z, DWORD stencil);
  // Draws `count` vertices of the given layout (D3DFVF_* bits; positions are screen
  // pixels, XYZ positions are taken as such too) as the primitive type asks.
  virtual HRESULT DrawPrimitive(DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags);

 protected:
  virtual ~IDirect3DDevice7();

 private:
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<DisplayState> display_;
  IDirectDrawSurface7* target_ = nullptr;
  IDirectDrawSurface7* textures_[kTextureStageCount] = {};
  DWORD renderStates_[kRenderStateCount] = {};
  DWORD stageStates_[kTextureStageCount][kTextureStageStateCount] = {};
  bool inScene_ = false;
  std::unique_ptr<Rasterizer> rasterizer_;
};

}  // namespace tarn::platform::video
