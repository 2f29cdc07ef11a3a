// The renderer's device set-up and loss, letterbox, scenes and surface creation.
#include "graphics/Renderer.h"

#include <chrono>
#include <cstring>

#include "graphics/DxResult.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Surface.h"
#include "graphics/TextRender.h"
#include "graphics/TileCache.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

using namespace tarn::platform::video;

namespace tarn::graphics {
namespace {

// Callback for EnumDisplayModes in the constructor. It keeps only 16- and 32-bit modes that are at
// least as wide as they are tall, and appends each one to the ResolutionsT passed as the context.
// It always returns DDENUMRET_OK, so enumeration continues over every mode.
HRESULT CollectMode(DDSURFACEDESC2* mode, void* context) {
  const DWORD bits = mode->ddpfPixelFormat.dwRGBBitCount;
  if ((bits == 16 || bits == 32) && mode->dwWidth >= mode->dwHeight) {
    CRenderer::Resolution resolution;
    resolution.Width = static_cast<int>(mode->dwWidth);
    resolution.Height = static_cast<int>(mode->dwHeight);
    resolution.Bpp32 = bits == 32;
    static_cast<CRenderer::ResolutionsT*>(context)->push_back(resolution);
  }
  return DDENUMRET_OK;
}

// Subtracting 1 clears the lowest set bit, so only a single-bit value gives 0. For example, 64 &
// 63 is 0, but 48 & 47 is 32. Zero and negative values are rejected before the test.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Codes outside the PF_R5G6B5..PF_X8R8G8B8 range become PixelFormat::Unknown instead of being cast
// to an enum value they don't name.
DDPIXELFORMAT FormatOfCode(int code) {
  const bool known = code >= PF_R5G6B5 && code <= PF_X8R8G8B8;
  return DescribePixelFormat(known ? static_cast<PixelFormat>(code) : PixelFormat::Unknown);
}

// Nulls the pointer after releasing it, so a later release pass skips objects already freed. This
// happens when the destructor's ReleaseDDraw follows an earlier one.
template <class T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace

void ComputeLetterbox(int sourceWidth, int sourceHeight, int width, int height,
                      misc::Vector<float>& scale, misc::Vector<float>& offset) {
  offset = misc::Vector<float>(0.0f, 0.0f);
  scale = misc::Vector<float>(1.0f, 1.0f);
  // A source of 0 x 0 means no source resolution was set. A source equal to the window needs no
  // mapping, so both keep the identity.
  if ((sourceWidth == 0 && sourceHeight == 0) || (sourceWidth == width && sourceHeight == height)) {
    return;
  }
  // A zero or negative side on either side gives no usable mapping: keep the identity.
  if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) {
    return;
  }
  const float windowAspect = static_cast<float>(static_cast<double>(width) / height);
  const float sourceAspect = static_cast<float>(static_cast<double>(sourceWidth) / sourceHeight);
  // Example: source 640 x 480 in a 1024 x 600 window. The window aspect is 1.707 and the source
  // aspect is 1.333, so the window is wider. usedWidth is 600 x 1.333 = 800, offset.X is (1024 -
  // 800) / 2 = 112, and the scale becomes 800/640 and 600/480, which is 1.25 on both axes.
  if (windowAspect - sourceAspect > 0.001f) {
    const int usedWidth = misc::NumberCast<int>(static_cast<float>(height) * sourceAspect);
    offset.X = static_cast<float>(width - usedWidth) / 2.0f;
    width = usedWidth;
  } else if (sourceAspect - windowAspect > 0.001f) {
    const int usedHeight = misc::NumberCast<int>(static_cast<float>(width) / sourceAspect);
    offset.Y = static_cast<float>(height - usedHeight) / 2.0f;
    height = usedHeight;
  }
  scale = misc::Vector<float>(static_cast<float>(width) / static_cast<float>(sourceWidth),
                              static_cast<float>(height) / static_cast<float>(sourceHeight));
}

// The constructor creates the DirectDraw and Direct3D interfaces only to list display modes. On a
// failure it returns with the list empty, and InitDDraw creates them again. m_TextRender can be
// set from m_OwnTextRender here because the header declares m_OwnTextRender first.
CRenderer::CRenderer(IGraphicsHost& host)
    : m_Host(host),
      m_MainThread(std::this_thread::get_id()),
      m_States(std::make_unique<CRenderStateStack>()),
      m_Batch(std::make_unique<CRenderBatch>()),
      m_TileCache(std::make_unique<CTileCache>()),
      m_OwnTextLayout(std::make_unique<CTextRender>()),
      m_OwnTextRender(std::make_unique<CTextRenderHook>(*m_OwnTextLayout)),
      m_TextRender(m_OwnTextRender.get()),
      m_SceneLock(GetSceneLock()) {
  if (CheckResult(DirectDrawCreateEx(&m_DirectDraw), L"DirectDrawCreateEx", core::Critical)) {
    return;
  }
  if (CheckResult(m_DirectDraw->QueryInterface(&m_Direct3D), L"Query D3D7 interface",
                  core::Critical)) {
    return;
  }
  // The address of m_Resolutions is the context that CollectMode casts back to a ResolutionsT.
  m_DirectDraw->EnumDisplayModes(0, nullptr, &m_Resolutions, &CollectMode);
}

// Passing false releases DirectDraw and Direct3D as well, not just the device and surfaces.
CRenderer::~CRenderer() { ReleaseDDraw(false); }

void CRenderer::SetTextRender(ITextRender* textRender) {
  m_TextRender = textRender ? textRender : m_OwnTextRender.get();
}

bool CRenderer::InitWindow(bool fullscreen, bool bpp32, int width, int height) {
  // Identical settings need no rebuild, so repeated calls cost nothing.
  if (fullscreen == m_Fullscreen && bpp32 == m_Bpp32 && width == m_Width && height == m_Height) {
    return true;
  }
  // The DirectDraw objects are kept only when the renderer was already set up and stays windowed.
  // Any switch to or from fullscreen rebuilds everything.
  const bool keepDirectDraw =
      m_Width != 0 && m_Height != 0 && fullscreen == m_Fullscreen && !fullscreen;
  m_Fullscreen = fullscreen;
  m_Bpp32 = bpp32;
  m_Width = width;
  m_Height = height;
  return InitDDraw(keepDirectDraw);
}

bool CRenderer::InitDDraw(bool keepDirectDraw) {
  // Held for the whole set-up, so that no other thread uses a half-built device.
  std::lock_guard<CSceneLock> lock(m_SceneLock);
  return InitDDrawLocked(keepDirectDraw);
}

// m_DeviceLost is set before the first step and cleared only after the last one. Any early return
// leaves it true, so the next BeginScene's CheckDevice runs this set-up again. The steps must run
// in order: release, window size, DirectDraw, cooperative level, display mode, buffers, Direct3D,
// then the device.
bool CRenderer::InitDDrawLocked(bool keepDirectDraw) {
  GetLog().LogString(core::Trace, L"Initing DDraw...");
  // Keeping needs something to keep.
  const bool keep = keepDirectDraw && m_DirectDraw != nullptr && m_Direct3D != nullptr;
  ReleaseDDrawLocked(keep);
  // When the host reports a client size, it replaces the width and height that InitWindow stored,
  // before the display mode and back buffer are built from them.
  UpdateWindowInfo();
  m_DeviceLost = true;
  if (!keep &&
      CheckResult(DirectDrawCreateEx(&m_DirectDraw), L"DirectDrawCreateEx", core::Critical)) {
    return false;
  }
  HWND window = m_Host.GetMainWindow();
  const DWORD level = m_Fullscreen ? (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) : DDSCL_NORMAL;
  if (CheckResult(m_DirectDraw->SetCooperativeLevel(window, level), L"SetCooperativeLevel",
                  core::Critical)) {
    return false;
  }
  if (m_Fullscreen && CheckResult(m_DirectDraw->SetDisplayMode(static_cast<DWORD>(m_Width),
                                                               static_cast<DWORD>(m_Height),
                                                               m_Bpp32 ? 32 : 16, 0, 0),
                                  L"SetDisplayMode", core::Critical)) {
    return false;
  }
  if (!CreatePrimaryAndBackBuffer(window)) {
    return false;
  }
  if (!keep && CheckResult(m_DirectDraw->QueryInterface(&m_Direct3D), L"Query D3D7 interface",
                           core::Critical)) {
    return false;
  }
  if (CheckResult(m_Direct3D->CreateDevice(m_BackBuffer, &m_Device), L"CreateDevice",
                  core::Critical)) {
    return false;
  }
  m_Device->SetRenderTarget(m_BackBuffer, 0);
  UpdateLetterbox();
  // ReleaseDDrawLocked invalidates the host's surfaces only when DirectDraw is not kept, so they
  // need restoring only in that case.
  if (!keep) {
    m_Host.RestoreLostSurfaces();
  }
  m_Batch->SetDevice(m_Device);
  GetLog().LogString(core::Trace, L"Finished initing DDraw.");
  m_DeviceLost = false;
  return true;
}

// Fullscreen builds a flipping chain with one attached back buffer. Windowed builds a separate
// off-screen back buffer of the window's size, which EndScene blits. A clipper bound to the window
// keeps those blits inside it. A clipper failure is logged but does not fail the set-up.
bool CRenderer::CreatePrimaryAndBackBuffer(HWND window) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (m_Fullscreen) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  }
  if (CheckResult(m_DirectDraw->CreateSurface(&desc, &m_Primary, nullptr),
                  L"Create primary surface", core::Critical)) {
    return false;
  }
  if (m_Fullscreen) {
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    return !CheckResult(m_Primary->GetAttachedSurface(&caps, &m_BackBuffer), L"Get Backbuffer",
                        core::Critical);
  }
  DDSURFACEDESC2 back;
  back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  back.dwWidth = static_cast<DWORD>(m_Width);
  back.dwHeight = static_cast<DWORD>(m_Height);
  if (CheckResult(m_DirectDraw->CreateSurface(&back, &m_BackBuffer, nullptr),
                  L"Create secondary surface", core::Critical)) {
    return false;
  }
  IDirectDrawClipper* clipper = nullptr;
  if (!CheckResult(m_DirectDraw->CreateClipper(0, &clipper, nullptr), L"CreateClipper",
                   core::Error)) {
    if (!CheckResult(clipper->SetHWnd(0, window), L"Set clipper HWND", core::Error)) {
      m_Primary->SetClipper(clipper);
    }
    // The local clipper reference is released whether or not it was attached.
    clipper->Release();
  }
  return true;
}

void CRenderer::UpdateWindowInfo() {
  int width = 0;
  int height = 0;
  if (m_Host.GetClientSize(width, height)) {
    m_Width = width;
    m_Height = height;
  }
}

void CRenderer::ReleaseDDraw(bool keepDirectDraw) {
  std::lock_guard<CSceneLock> lock(m_SceneLock);
  ReleaseDDrawLocked(keepDirectDraw);
}

// Resources that depend on the device go first: the tile cache, then the batch's device. After
// them come the device, the surfaces, and last DirectDraw. The cooperative level returns to normal
// even when DirectDraw is kept, so the next SetCooperativeLevel starts from normal mode.
void CRenderer::ReleaseDDrawLocked(bool keepDirectDraw) {
  m_TileCache->Clear();
  m_Batch->SetDevice(nullptr);
  if (!keepDirectDraw) {
    m_Host.InvalidateSurfaces();
  }
  ReleaseAndClear(m_Device);
  ReleaseAndClear(m_BackBuffer);
  ReleaseAndClear(m_Primary);
  if (m_DirectDraw != nullptr) {
    m_DirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  if (!keepDirectDraw) {
    ReleaseAndClear(m_Direct3D);
    ReleaseAndClear(m_DirectDraw);
  }
}

void CRenderer::SetSourceResolution(int width, int height) {
  m_SourceWidth = width;
  m_SourceHeight = height;
  UpdateLetterbox();
}

misc::Vector<int> CRenderer::GetSourceResolution() const {
  return misc::Vector<int>(m_SourceWidth, m_SourceHeight);
}

// With the 640 x 480 in 1024 x 600 example, scale 1.25 followed by translation 112 maps source x 0
// to 112 and x 640 to 912.
void CRenderer::UpdateLetterbox() {
  ComputeLetterbox(m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_Scale, m_Offset);
  m_Letterbox = misc::MatrixScale(m_Scale.X, m_Scale.Y) * misc::MatrixTranslation(m_Offset.X, m_Offset.Y);
}

// The offsets are symmetric, so the centred area is the size less twice the offset. With offset
// (112, 0) in 1024 x 600, this gives origin (112, 0) and extent 800 x 600.
misc::Rect<float> CRenderer::GetActiveRect() const {
  return misc::Rect<float>(m_Offset.X, m_Offset.Y, static_cast<float>(m_Width) - 2.0f * m_Offset.X,
                           static_cast<float>(m_Height) - 2.0f * m_Offset.Y);
}

// A failed TestCooperativeLevel marks the device lost. DDERR_WRONGMODE (the display mode changed)
// falls through to a full rebuild. Any other failure returns false, so the scene is skipped and
// the test repeats on the next frame. The rebuild runs under the scene lock that BeginScene took,
// and its result is not returned: BeginScene checks m_Device itself.
bool CRenderer::CheckDevice() {
  if (m_DirectDraw != nullptr) {
    const HRESULT hr = m_DirectDraw->TestCooperativeLevel();
    if (CheckResult(hr, L"Test cooperative level", core::Info)) {
      m_DeviceLost = true;
      if (hr != DDERR_WRONGMODE) {
        return false;
      }
    }
  }
  if (!m_DeviceLost && m_Direct3D != nullptr && m_Device != nullptr) {
    return true;
  }
  InitDDrawLocked(false);
  return true;
}

// On success the scene lock stays held until EndScene. Every failure path unlocks it before
// returning. The batch and the state stack are reset on each frame, so every scene starts with the
// state Reset gives, and the target is cleared to opaque black.
bool CRenderer::BeginScene() {
  m_SceneLock.lock();
  if (!CheckDevice() || m_Device == nullptr) {
    m_SceneLock.unlock();
    return false;
  }
  if (CheckResult(m_Device->BeginScene(), L"Begin scene", core::Error)) {
    m_DeviceLost = true;
    m_SceneLock.unlock();
    return false;
  }
  m_Batch->Reset();
  m_States->Reset();
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
  m_Device->SetRenderTarget(m_BackBuffer, 0);
  return true;  // the lock stays held until EndScene
}

bool CRenderer::EndScene() {
  // A caller that holds no lock must not unlock one, so an unpaired EndScene only logs.
  if (m_SceneLock.HeldByCaller() == 0) {
    GetLog().LogString(core::Warning, L"EndScene without a scene");
    return false;
  }
  bool result = false;
  if (m_Device != nullptr) {
    m_Batch->EndFrame();
    m_TileCache->EndFrame();
    m_Device->EndScene();
    DDSURFACEDESC2 desc;
    // The read-only lock with DDLOCK_WAIT waits until the back buffer can be locked. Nothing is
    // read from it.
    if (SUCCEEDED(m_BackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
      m_BackBuffer->Unlock(nullptr);
    }
    // Fullscreen flips without waiting for vsync. Windowed blits the back buffer to the client
    // area's origin. Without a device the result stays false, but the lock is still released.
    if (m_Fullscreen) {
      result = !CheckResult(m_Primary->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC),
                            L"Primary surface flip", core::Warning);
    } else {
      int x = 0;
      int y = 0;
      m_Host.GetClientOrigin(x, y);
      RECT dest{x, y, x + m_Width, y + m_Height};
      result = SUCCEEDED(m_Primary->Blt(&dest, m_BackBuffer, nullptr, DDBLT_WAIT, nullptr));
    }
  }
  m_SceneLock.unlock();
  return result;
}

bool CRenderer::MayWaitForDevice(bool waitWhileUnavailable) const {
  // The main thread rebuilds the device, and a caller holding the lock more than once would
  // keep it held while sleeping: neither may wait.
  return waitWhileUnavailable && std::this_thread::get_id() != m_MainThread &&
         m_SceneLock.HeldByCaller() == 1 && !m_Host.IsShuttingDown();
}

bool CRenderer::CreateSurface(CSurface& surface, bool waitWhileUnavailable) {
  std::lock_guard<CSceneLock> lock(m_SceneLock);
  return CreateSurfaceLocked(surface, waitWhileUnavailable);
}

// Mipmaps are kept only for square, power-of-two sizes of at least 32. With FlagMipmaps, 64 x 64
// gets 4 levels, while 64 x 32 or 16 x 16 gets 0. The surface's old DirectDraw surface is released
// before the new one is described.
bool CRenderer::CreateSurfaceLocked(CSurface& surface, bool waitWhileUnavailable) {
  const int width = surface.GetWidth();
  const int height = surface.GetHeight();
  int mipCount = (surface.GetFlags() & CSurface::FlagMipmaps) != 0 ? 4 : 0;
  if (width != height || width < 32 || !IsPowerOfTwo(width)) {
    mipCount = 0;
  }
  surface.ReleaseDDSurface();
  surface.SetMipCount(mipCount);

  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  if (mipCount != 0) {
    desc.dwFlags |= DDSD_MIPMAPCOUNT;
    desc.dwMipMapCount = static_cast<DWORD>(mipCount);
    desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
  }
  desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = FormatOfCode(surface.GetFormat());

  // Only DDERR_UNSUPPORTEDMODE, or a missing DirectDraw while the device is rebuilt, can lead to
  // waiting, and only when MayWaitForDevice allows it. Every other failure returns false at once.
  for (;;) {
    if (m_DirectDraw != nullptr) {
      IDirectDrawSurface7* created = nullptr;
      const HRESULT hr = m_DirectDraw->CreateSurface(&desc, &created, nullptr);
      CheckResult(hr, L"Create surface", core::Error);
      if (SUCCEEDED(hr)) {
        surface.SetDDSurface(created);
        return true;
      }
      if (hr != DDERR_UNSUPPORTEDMODE || !MayWaitForDevice(waitWhileUnavailable)) {
        return false;
      }
    } else if (!MayWaitForDevice(waitWhileUnavailable)) {
      return false;
    }
    GetLog().LogString(core::Trace, L"Waiting for restore device.");
    // The lock is given up for 10 ms so that the main thread can rebuild the device.
    // MayWaitForDevice checked that this single unlock really releases it.
    m_SceneLock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_SceneLock.lock();
  }
}

void CRenderer::PrepareCopyTarget(const CSurface& source, CSurface& target, int width,
                                  int height) const {
  target.SetGeometry(width, height, source.GetFormat());
  target.SetMipCount(source.GetMipCount());
  target.SetFlags(source.GetFlags() & CSurface::FlagMipmaps);
}

bool CRenderer::CreateSurfaceCopy(CSurface& source, CSurface& target) {
  return CreateSurfaceCopy(source, target, source.GetWidth(), source.GetHeight());
}

// Self-copies and non-positive sizes are rejected before the lock is taken. If the source has no
// CPU-side buffer, one is filled from its surface and dropped afterwards, so the source ends as it
// began.
bool CRenderer::CreateSurfaceCopy(CSurface& source, CSurface& target, int width, int height) {
  if (&source == &target || width <= 0 || height <= 0) {
    return false;
  }
  std::lock_guard<CSceneLock> lock(m_SceneLock);
  PrepareCopyTarget(source, target, width, height);
  if (!CreateSurfaceLocked(target, false)) {
    return false;
  }
  const bool hadBuffer = source.GetBuffer() != nullptr;
  if (!hadBuffer) {
    source.CreateBuffer();
    source.ReadBits();
  }
  if (target.GetBuffer() == nullptr) {
    target.CreateBuffer();
  }
  const uint32_t* from = source.GetBuffer();
  uint32_t* to = target.GetBuffer();
  if (from != nullptr && to != nullptr) {
    // At equal size the pixels are copied at 4 bytes each, so 64 x 64 copies 16384 bytes. Any
    // other size is resampled into the target instead.
    if (width == source.GetWidth() && height == source.GetHeight()) {
      std::memcpy(to, from, static_cast<size_t>(width) * height * 4);
    } else {
      ResamplePixels(from, source.GetWidth(), source.GetHeight(), to, width, height);
    }
    // If either buffer is missing, the target surface exists but its bits are not committed, and
    // the call still returns true.
    target.CommitBits();
  }
  if (!hadBuffer) {
    source.DropBuffer();
  }
  return true;
}

}  // namespace tarn::graphics
