#pragma once
// The one 2-D renderer: device set-up and loss, display modes, the letterbox mapping from the
// game's source resolution to the window, scenes, surface creation and the drawing operations.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "graphics/Color.h"
#include "graphics/DeviceTypes.h"
#include "graphics/PolygonClipper.h"
#include "graphics/RenderBatch.h"
#include "graphics/RenderStateStack.h"
#include "graphics/SceneLock.h"
#include "misc/Matrix.h"
#include "misc/Poly.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::graphics {

class CFont;
class CSurface;
class IGraphicsHost;
class ITextRender;
class CTextRender;
class CTileCache;
// One band of a texture box along one axis: a corner, the repeated middle cell, or the cut
// of a last partial repeat.
struct BoxBand;
class ITextureParts;

// One vertex of the standard format: transformed, with diffuse and specular colour and one
// pair of texture coordinates.
struct StandardVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(StandardVertex) == 32, "standard vertex layout");

class CRenderer {
 public:
  static constexpr int TextWordBreak = 8;

  struct Resolution {
    int Width = 0;
    int Height = 0;
    bool Bpp32 = false;
    bool operator==(const Resolution& o) const {
      return Width == o.Width && Height == o.Height && Bpp32 == o.Bpp32;
    }
    // Width, then height, then depth: the order in which merged mode lists are sorted.
    bool operator<(const Resolution& o) const {
      return std::tie(Width, Height, Bpp32) < std::tie(o.Width, o.Height, o.Bpp32);
    }
  };
  using ResolutionsT = std::list<Resolution>;

  // Pushes the renderer state for a scope and pops it at the end.
  class CStateGuard {
   public:
    explicit CStateGuard(CRenderer& renderer) : m_Renderer(renderer) { m_Renderer.PushState(); }
    ~CStateGuard() { m_Renderer.PopState(); }
    CStateGuard(const CStateGuard&) = delete;
    CStateGuard& operator=(const CStateGuard&) = delete;

   private:
    CRenderer& m_Renderer;
  };

  // Brackets a script's draw hook: the hook cannot pop the states of the drawing around it,
  // and what it leaves pushed is popped when the bracket closes (CRenderStateStack::Bracket).
  class CScriptStateGuard {
   public:
    explicit CScriptStateGuard(CRenderer& renderer)
        : m_States(renderer.GetStates()), m_Bracket(m_States.BeginBracket()) {}
    ~CScriptStateGuard() { Close(); }
    CScriptStateGuard(const CScriptStateGuard&) = delete;
    CScriptStateGuard& operator=(const CScriptStateGuard&) = delete;
    // Closes the bracket once: the states the hook left pushed, or minus its pops refused.
    int Close() {
      if (m_Closed) return 0;
      m_Closed = true;
      return m_States.EndBracket(m_Bracket);
    }

   private:
    CRenderStateStack& m_States;
    CRenderStateStack::Bracket m_Bracket;
    bool m_Closed = false;
  };

  explicit CRenderer(IGraphicsHost& host);
  ~CRenderer();
  CRenderer(const CRenderer&) = delete;
  CRenderer& operator=(const CRenderer&) = delete;

  // Device and scene.
  bool InitWindow(bool fullscreen, bool bpp32, int width, int height);
  bool InitDDraw(bool keepDirectDraw);
  void UpdateWindowInfo();
  void ReleaseDDraw(bool keepDirectDraw);
  void SetSourceResolution(int width, int height);
  misc::Vector<int> GetSourceResolution() const;
  misc::Vector<float> GetScale() const { return m_Scale; }
  misc::Vector<float> GetOffset() const { return m_Offset; }
  misc::Rect<float> GetActiveRect() const;
  bool IsFullscreen() const { return m_Fullscreen; }
  bool Is32BPP() const { return m_Bpp32; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  ResolutionsT GetAvailableResolutions() const { return m_Resolutions; }
  void GetAvailableResolutions(ResolutionsT& out) const { out = m_Resolutions; }
  bool IsDeviceLost() const { return m_DeviceLost; }
  bool BeginScene();
  bool EndScene();
  bool CreateSurface(CSurface& surface, bool waitWhileUnavailable);
  bool CreateSurfaceCopy(CSurface& source, CSurface& target);
  bool CreateSurfaceCopy(CSurface& source, CSurface& target, int width, int height);
  CRenderBatch& GetBatch() { return *m_Batch; }
  IDirectDrawSurface7* GetBackBuffer() const { return m_BackBuffer; }
  IDirectDraw7* GetDirectDraw() const { return m_DirectDraw; }

  // State.
  void PushState() { m_States->PushState(); }
  void PopState() { m_States->PopState(); }
  void ApplyMatrix(const misc::Matrix<float>& m) { m_States->ApplyMatrix(m); }
  misc::Matrix<float> GetMatrix() const { return m_States->GetMatrix(); }
  void SetColor(const Color& color) { m_States->SetColor(color); }
  Color GetColor() const { return m_States->GetColor(); }
  void SetBlendMode(int mode) { m_States->SetBlendMode(mode); }
  int GetBlendMode() const { return m_States->GetBlendMode(); }
  void SetClipPoly(const misc::Poly<4>& quad);
  CRenderStateStack& GetStates() { return *m_States; }

  // Drawing, in source coordinates.
  void RenderLine(const misc::Vector<float>& from, const misc::Vector<float>& to,
                  const Color& color);
  void RenderFilledPoly4(const misc::Poly<4>& poly, const Color& color);
  void RenderTexture(const ITextureParts* texture, float x, float y, const Color& color);
  void RenderTexture(const ITextureParts* texture, const misc::Rect<float>& destination,
                     const misc::Rect<int>& source, const Color& color);
  void RenderTextureBox(const ITextureParts* texture, const misc::Rect<float>& destination,
                        const misc::Rect<int>& source, const Color& color);
  void RenderDistortedTexture(const ITextureParts* texture, const misc::Vector<float>& p0,
                              const misc::Vector<float>& p1, const misc::Vector<float>& p2,
                              const misc::Vector<float>& p3, const Color& color);
  void RenderString(const CFont* font, const std::wstring& text, float x, float y, int horizontal,
                    int vertical, float ignored, const Color& textColor, const Color& backColor);
  void RenderText(const CFont* font, const std::wstring& text, const misc::Rect<int>& rect,
                  int flags, int length, const Color& textColor, const Color& backColor,
                  const Color& selectedTextColor, const Color& selectionColor, int selectionStart,
                  int selectionEnd);
  void FlushBatch() { m_Batch->Flush(); }

  // The text layout engine that the text operations hand over to (not owned; null gives back
  // the renderer's own layout engine).
  void SetTextRender(ITextRender* textRender);

  // Maps vertices in source coordinates through the current matrix and the letterbox and
  // clips their triangles against the current clip polygon (texture coordinates follow).
  void TransformAndClip(std::vector<StandardVertex>& vertices);
  // Appends vertices to the batch with the current blend mode and the texture.
  void Submit(uint32_t primitiveType, IDirectDrawSurface7* texture,
              const std::vector<StandardVertex>& vertices);

 private:
  bool InitDDrawLocked(bool keepDirectDraw);
  void ReleaseDDrawLocked(bool keepDirectDraw);
  bool CreatePrimaryAndBackBuffer(HWND window);
  bool CheckDevice();
  void EnumerateModes();
  void UpdateLetterbox();
  bool CreateSurfaceLocked(CSurface& surface, bool waitWhileUnavailable);
  bool MayWaitForDevice(bool waitWhileUnavailable) const;
  // Gives the target the source's size (or the new one), format and mip request.
  void PrepareCopyTarget(const CSurface& source, CSurface& target, int width, int height) const;

  // Drawing helpers.
  misc::Matrix<float> Composite() const;
  // Colour of the vertices, or 0 when the modulated alpha is 0 (nothing to draw).
  uint32_t VertexColor(const Color& color) const;
  void ClipTriangles(std::vector<StandardVertex>& vertices);
  void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               uint32_t diffuse);
  // A textured quad, as the triangles (tl, tr, bl), (bl, tr, br), mapped, clipped and batched.
  void SubmitQuad(IDirectDrawSurface7* texture, float x0, float y0, float x1, float y1, float u0,
                  float v0, float u1, float v1, uint32_t diffuse);
  // The part of source space that can show on the target (through the current matrix,
  // letterbox and clip), as a bounding box; false when nothing can show.
  struct SourceArea {
    double left, top, right, bottom;
  };
  bool VisibleSourceArea(SourceArea& area) const;
  // The piece of a texture box where a column band and a row band cross.
  void DrawBoxPiece(const ITextureParts& texture, const BoxBand& column,
                    const BoxBand& row, const SourceArea& visible, const Color& color);
  // RenderTexture from a source rectangle; a pinned axis samples the centre of the source's
  // single texel along it over the whole destination.
  void DrawTexturePieces(const ITextureParts* texture, const misc::Rect<float>& destination,
                         const misc::Rect<int>& source, const Color& color, bool pinU, bool pinV);

  IGraphicsHost& m_Host;
  std::thread::id m_MainThread;
  bool m_Fullscreen = false;
  int m_Width = 0;
  int m_Height = 0;
  bool m_Bpp32 = false;
  ResolutionsT m_Resolutions;
  std::unique_ptr<CRenderStateStack> m_States;
  std::unique_ptr<CRenderBatch> m_Batch;
  // The repeated cells that texture boxes are drawn from.
  std::unique_ptr<CTileCache> m_TileCache;
  // A box piece left out for its number of repeats is logged once: a script draws the same
  // box on every frame.
  bool m_BoxPieceLeftOutLogged = false;
  // The renderer's own text layout engine, used unless another one is set.
  std::unique_ptr<CTextRender> m_OwnTextLayout;
  std::unique_ptr<ITextRender> m_OwnTextRender;
  ITextRender* m_TextRender = nullptr;
  std::atomic<bool> m_DeviceLost{false};
  int m_SourceWidth = 0;
  int m_SourceHeight = 0;
  misc::Vector<float> m_Scale{1.0f, 1.0f};
  misc::Vector<float> m_Offset{0.0f, 0.0f};
  // The scale and then the offset, as one matrix: multiplying by it gives the same floats as
  // multiplying by the two in turn, one being diagonal and the other a translation.
  misc::Matrix<float> m_Letterbox = misc::MatrixIdentity();
  IDirectDraw7* m_DirectDraw = nullptr;
  IDirect3D7* m_Direct3D = nullptr;
  IDirect3DDevice7* m_Device = nullptr;
  IDirectDrawSurface7* m_Primary = nullptr;
  IDirectDrawSurface7* m_BackBuffer = nullptr;
  CSceneLock& m_SceneLock;

  // Scratch storage of the drawing operations; grows as needed and is kept between calls.
  CPolygonClipper m_Clipper;
  std::vector<StandardVertex> m_Vertices;
  std::vector<StandardVertex> m_Clipped;
  ClipPolygonT m_Subject;
  ClipPolygonT m_ClipResult;
};

// The letterbox mapping of a source resolution into a back buffer: the game area keeps its
// aspect and is centred; aspects within 0.001 of each other are stretched to the full size.
void ComputeLetterbox(int sourceWidth, int sourceHeight, int width, int height,
                      misc::Vector<float>& scale, misc::Vector<float>& offset);

// The outline of a rectangle as four lines.
void RenderRect(CRenderer& renderer, const misc::Rect<float>& rect, const Color& color);

// Everything that draws needs a renderer: the script binding refuses nil for one.
constexpr bool ScriptRefusesNil(const CRenderer*) { return true; }

}  // namespace tarn::graphics
