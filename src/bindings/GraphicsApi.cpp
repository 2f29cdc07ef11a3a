// The table "graphics" of "tarn": images, textures, surfaces, fonts, colours, the
// renderer, particle systems and Flash movies.
#include <string>

#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "core/Settings.h"
#include "core/SubSystemLogClient.h"
#include "core/Timer.h"
#include "corvane/Containers.h"
#include "graphics/Color.h"
#include "graphics/Flash.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "lua/Lua.h"
#include "misc/NumberCast.h"

namespace tarn::bindings {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using namespace tarn::graphics;
using misc::FloatRect;
using misc::FloatVector;
using misc::IntRect;
using misc::IntVector;
using Matrix = misc::Matrix<float>;
using Poly4 = misc::Poly<4>;

// CImage.
void SetTexturePointer(CImage& image, const CAnimatedTexture* texture, bool reset) {
  image.SetTexture(const_cast<CAnimatedTexture*>(texture), reset);
}
void SetTextureId(CImage& image, const std::wstring& id, bool reset) { image.SetTexture(id, reset); }
const CAnimatedTexture* GetImageTexture(const CImage& image) { return image.GetTexture(); }
void Draw(const CImage& image, CRenderer* renderer) { image.Draw(*renderer); }
void DrawRect(const CImage& image, CRenderer* renderer, const FloatRect& rect) { image.Draw(*renderer, rect); }
void DrawTransformed(const CImage& image, CRenderer* renderer, const Matrix& m) {
  image.DrawTransformed(*renderer, m);
}
void DrawTransformedRect(const CImage& image, CRenderer* renderer, const FloatRect& rect, const Matrix& m) {
  image.DrawTransformed(*renderer, rect, m);
}
FloatRect GetRect(const CImage& image) { return image.GetRect(); }
IntRect GetSourceRect(const CImage& image) { return image.GetSourceRect(); }
Matrix GetTransformationMatrix(const CImage& image) { return image.GetTransformationMatrix(); }
Color GetImageColor(const CImage& image) { return image.GetColor(); }
// The steps of the texture's animation (entries of its frame map).
unsigned GetFrameCount(const CImage& image) { return static_cast<unsigned>(image.GetFrameCount()); }
void SetFrame(CImage& image, unsigned frame) {
  image.SetFrame(misc::NumberCast<int>(static_cast<double>(frame)));
}

// CFlash.
const CTexture* GetDrawingTexture(const CFlash& flash, bool redraw) {
  return const_cast<CFlash&>(flash).GetDrawingTexture(redraw);
}

// CParticleSystem.
void RenderParticles(const CParticleSystem& system, CRenderer* renderer) { system.Render(*renderer); }
void SetEmiterSize(CParticleSystem& system, const FloatVector& size) { system.SetEmiterSize(size.X, size.Y); }
void SetParticleLocation(CParticleSystem& system, float x, float y) { system.SetLocation(x, y); }

// CAnimatedTexture and CTexture: buffers are caches, so filling them is allowed on
// textures that scripts only read.
float GetFrameTime(const CAnimatedTexture& texture, unsigned frame) {
  return texture.GetFrameTime(misc::NumberCast<int>(static_cast<double>(frame)));
}
void CreateBuffer(const CTexture& texture) { const_cast<CTexture&>(texture).CreateBuffer(); }
void LoadBuffer(const CTexture& texture) { const_cast<CTexture&>(texture).LoadBuffer(); }
void DropBuffer(const CTexture& texture) { const_cast<CTexture&>(texture).DropBuffer(); }
unsigned Pixel(const CTexture& texture, int x, int y) { return texture.Pixel(x, y); }
bool RectSurfaceIsBuffer(const CTexture& texture, unsigned part) {
  return part < static_cast<unsigned>(texture.GetPartCount()) && texture.RectSurfaceIsBuffer(static_cast<int>(part));
}

// CRenderer.
bool CopySurfaceSized(CRenderer& renderer, const CSurface& source, CSurface& target, int width, int height) {
  return renderer.CreateSurfaceCopy(const_cast<CSurface&>(source), target, width, height);
}
bool CopySurface(CRenderer& renderer, const CSurface& source, CSurface& target) {
  return renderer.CreateSurfaceCopy(const_cast<CSurface&>(source), target);
}
// Drawing changes no state of the renderer that scripts see, so it is offered on const
// renderers too.
void RenderLine(const CRenderer& renderer, const FloatVector& from, const FloatVector& to, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderLine(from, to, color);
}
void RenderFilledPoly4(const CRenderer& renderer, const Poly4& poly, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderFilledPoly4(poly, color);
}
void RenderString(const CRenderer& renderer, const CFont* font, const std::wstring& text, float x, float y,
                  int horizontal, int vertical, float ignored, const Color& textColor, const Color& backColor) {
  const_cast<CRenderer&>(renderer).RenderString(font, text, x, y, horizontal, vertical, ignored, textColor,
                                                backColor);
}
// Text in a rectangle without a selection.
void RenderText(const CRenderer& renderer, const CFont& font, const std::wstring& text, const IntRect& rect,
                unsigned flags, unsigned length, const Color& textColor, const Color& backColor) {
  const Color none(0u);
  const_cast<CRenderer&>(renderer).RenderText(&font, text, rect, static_cast<int>(flags), static_cast<int>(length),
                                              textColor, backColor, none, none, -1, -1);
}
void RenderTextureAt(const CRenderer& renderer, const CTexture* texture, float x, float y, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderTexture(texture, x, y, color);
}
void RenderTextureRect(const CRenderer& renderer, const CTexture* texture, const FloatRect& destination,
                       const IntRect& source, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderTexture(texture, destination, source, color);
}
void RenderTextureBox(const CRenderer& renderer, const CTexture* texture, const FloatRect& destination,
                      const IntRect& source, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderTextureBox(texture, destination, source, color);
}
void GetAvailableResolutions(const CRenderer& renderer, CRenderer::ResolutionsT& out) {
  renderer.GetAvailableResolutions(out);
}

unsigned GetStringWidth(const CFont& font, const std::wstring& text) {
  return static_cast<unsigned>(font.GetStringWidth(text));
}

void RenderRectangle(CRenderer* renderer, const FloatRect& rect, const Color& color) {
  graphics::RenderRect(*renderer, rect, color);
}
core::CSubSystemLogClient& GetLuaChannel() { return GetScriptLog(); }

GenericClass* ImageClass() {
  auto* cls = new CustomClass<CImage>("CImage");
  cls->Constructor<const std::wstring&>().Constructor<CAnimatedTexture*>();
  cls->Enum("FlagBoxImage", CImage::FlagBoxImage).Enum("FlagIntDest", CImage::FlagIntDest);
  cls->Method("Load", &CImage::Load).Method("Init", &CImage::Init);
  cls->Method("SetTexture", &SetTexturePointer).Method("SetTexture", &SetTextureId);
  cls->Method("GetTexture", &GetImageTexture).Method("GetTextureSize", &CImage::GetTextureSize);
  cls->Method("Draw", &Draw).Method("Draw", &DrawRect);
  cls->Method("DrawTransformed", &DrawTransformed).Method("DrawTransformed", &DrawTransformedRect);
  cls->Method("SetRect", &CImage::SetRect).Method("GetRect", &GetRect);
  cls->Method("SetSourceRect", &CImage::SetSourceRect).Method("GetSourceRect", &GetSourceRect);
  cls->Method("SetTransformationMatrix", &CImage::SetTransformationMatrix);
  cls->Method("GetTransformationMatrix", &GetTransformationMatrix);
  cls->Method("SetScale", &CImage::SetScale).Method("GetScale", &CImage::GetScale);
  cls->Method("SetColor", &CImage::SetColor).Method("GetColor", &GetImageColor);
  cls->Method("SetFlags", &CImage::SetFlags).Method("GetFlags", &CImage::GetFlags);
  cls->Method("IsAnimated", &CImage::IsAnimated).Method("GetFrameCount", &GetFrameCount);
  cls->Method("PauseAnimation", &CImage::PauseAnimation);
  cls->Method("SetAnimationK", &CImage::SetAnimationK).Method("GetAnimationK", &CImage::GetAnimationK);
  cls->Method("SetFrame", &SetFrame);
  cls->Method("SetTime", &CImage::SetTime).Method("GetTime", &CImage::GetTime);
  return cls;
}

GenericClass* FlashClass() {
  auto* cls = new CustomClass<CFlash>("CFlash");
  cls->Method("Play", &CFlash::Play).Method("Stop", &CFlash::Stop);
  cls->Method("GetDrawingTexture", &GetDrawingTexture);
  cls->Method("GetFramesCount", &CFlash::GetFramesCount).Method("GetCurrentFrame", &CFlash::GetCurrentFrame);
  cls->Method("SetVariable", &CFlash::SetVariable).Method("GetVariable", &CFlash::GetVariable);
  cls->Method("SetFSCommandCallback", &CFlash::SetFSCommandCallback);
  return cls;
}

GenericClass* ParticleSystemClass() {
  auto* cls = new CustomClass<CParticleSystem>("CParticleSystem");
  cls->Constructor<core::CTimer*>().Constructor<const CParticleSystem&>();
  cls->Enum("IsStopEmit", CParticleSystem::IsStopEmit).Enum("IsContinuous", CParticleSystem::IsContinuous);
  cls->Method("Load", &CParticleSystem::Load).Method("Reset", &CParticleSystem::Reset);
  cls->Method("Update", &CParticleSystem::Update).Method("Render", &RenderParticles);
  cls->Method("GetLifeParticlesCount", &CParticleSystem::GetLifeParticlesCount);
  cls->Method("DropOldPos", &CParticleSystem::DropOldPos).Method("IsDead", &CParticleSystem::IsDead);
  cls->Method("GetFlags", &CParticleSystem::GetFlags).Method("SetFlags", &CParticleSystem::SetFlags);
  cls->Method("SetEmiterSize", &SetEmiterSize).Method("SetLocation", &SetParticleLocation);
  return cls;
}

GenericClass* AnimatedTextureClass() {
  auto* cls = new CustomClass<CAnimatedTexture>("CAnimatedTexture");
  cls->Constructor<>();
  cls->Member("AnimTime", &CAnimatedTexture::AnimTime);
  cls->Method("GetTexture", &CAnimatedTexture::GetTexture).Method("GetFrameTime", &GetFrameTime);
  cls->Method("GetWidth", &CAnimatedTexture::GetWidth).Method("GetHeight", &CAnimatedTexture::GetHeight);
  cls->Method("IsAnimated", &CAnimatedTexture::IsAnimated).Method("EnumFrames", &CAnimatedTexture::EnumFrames);
  return cls;
}

GenericClass* TextureClass() {
  auto* cls = new CustomClass<CTexture>("CTexture");
  cls->Constructor<>();
  cls->Method("CreateBuffer", &CreateBuffer).Method("LoadBuffer", &LoadBuffer).Method("DropBuffer", &DropBuffer);
  cls->Method("Pixel", &Pixel).Method("RectSurfaceIsBuffer", &RectSurfaceIsBuffer);
  cls->Method("CommitBits", &CTexture::CommitBits).Method("GetRect", &CTexture::GetRect);
  return cls;
}

GenericClass* SurfaceClass() {
  auto* cls = new CustomClass<CSurface>("CSurface");
  cls->Enum("PF_R5G6B5", CSurface::PF_R5G6B5).Enum("PF_A1R5G5B5", CSurface::PF_A1R5G5B5);
  cls->Enum("PF_A4R4G4B4", CSurface::PF_A4R4G4B4).Enum("PF_A8R8G8B8", CSurface::PF_A8R8G8B8);
  cls->Enum("PF_X8R8G8B8", CSurface::PF_X8R8G8B8);
  cls->Method("IsValid", &CSurface::IsValid);
  cls->Method("GetWidth", &CSurface::GetWidth).Method("GetHeight", &CSurface::GetHeight);
  return cls;
}

// The scope of the renderer: its display mode and the list of modes.
corvane::LuaNamespace* RendererScope() {
  auto* resolution = new CustomClass<CRenderer::Resolution>("Resolution");
  resolution->Constructor<>().Constructor<const CRenderer::Resolution&>();
  resolution->Member("Width", &CRenderer::Resolution::Width).Member("Height", &CRenderer::Resolution::Height);
  resolution->Member("Bpp32", &CRenderer::Resolution::Bpp32);
  auto* scope = corvane::MakeNamespace("CRenderer");
  scope->AddClass(resolution);
  scope->AddNamespace(corvane::impl::BindList<CRenderer::Resolution>("ResolutionsT"));
  return scope;
}

GenericClass* RendererClass() {
  using R = CRenderer;
  auto* cls = new CustomClass<R>("CRenderer");
  cls->Enum("BlendNormal", 0).Enum("BlendAdditive", 1).Enum("TextWordBreak", CRenderer::TextWordBreak);
  cls->Method("InitWindow", &R::InitWindow).Method("UpdateWindowInfo", &R::UpdateWindowInfo);
  cls->Method("InitDDraw", &R::InitDDraw).Method("ReleaseDDraw", &R::ReleaseDDraw);
  cls->Method("SetSourceResolution", &R::SetSourceResolution);
  cls->Method("GetSourceResolution", &R::GetSourceResolution);
  cls->Method("CreateSurface", &R::CreateSurface);
  cls->Method("CreateSurfaceCopy", &CopySurfaceSized).Method("CreateSurfaceCopy", &CopySurface);
  cls->Method("RenderLine", &RenderLine).Method("RenderFilledPoly4", &RenderFilledPoly4);
  cls->Method("RenderString", &RenderString).Method("RenderText", &RenderText);
  cls->Method("RenderTexture", &RenderTextureAt).Method("RenderTexture", &RenderTextureRect);
  cls->Method("RenderTextureBox", &RenderTextureBox);
  cls->Method("BeginScene", &R::BeginScene).Method("EndScene", &R::EndScene);
  cls->Method("SetBlendMode", &R::SetBlendMode);
  cls->Method("SetColor", &R::SetColor).Method("GetColor", &R::GetColor);
  cls->Method("ApplyMatrix", &R::ApplyMatrix).Method("GetMatrix", &R::GetMatrix);
  cls->Method("SetClipPoly", &R::SetClipPoly);
  cls->Method("PushState", &R::PushState).Method("PopState", &R::PopState);
  cls->Method("GetWidth", &R::GetWidth).Method("GetHeight", &R::GetHeight);
  cls->Method("Is32BPP", &R::Is32BPP).Method("IsFullscreen", &R::IsFullscreen);
  cls->Method("GetActiveRect", &R::GetActiveRect).Method("GetScale", &R::GetScale);
  cls->Method("GetAvailableResolutions", &GetAvailableResolutions);
  return cls;
}

// The font's texture reads nil once it has left the resource table.
const CAnimatedTexture* GetFontTexture(const CFont& font) { return font.Texture; }
void SetFontTexture(CFont& font, const CAnimatedTexture* texture) { font.Texture = texture; }

GenericClass* FontClass() {
  auto* cls = new CustomClass<CFont>("CFont");
  cls->Member("PixHeight", &CFont::PixHeight).Member("SpaceWidth", &CFont::SpaceWidth);
  cls->Member("LineSpacing", &CFont::LineSpacing).Property("Texture", &GetFontTexture, &SetFontTexture);
  cls->Method("GetStringWidth", &GetStringWidth);
  return cls;
}

// Colour channels in script order: red, green, blue, alpha.
Color* MakeRgba(int red, int green, int blue, int alpha) { return new Color(alpha, red, green, blue); }

GenericClass* ColorClass() {
  using namespace corvane::impl;
  auto* cls = new ScriptClass<Color>("Color");
  cls->Constructor<>().Constructor<unsigned>().Constructor<int, int, int>();
  cls->Factory(&MakeRgba);
  cls->Constructor<const Color&>();
  cls->Member("Red", &Color::Red).Member("Green", &Color::Green);
  cls->Member("Blue", &Color::Blue).Member("Alpha", &Color::Alpha);
  cls->Method("Clamp", &Color::Clamp);
  cls->BinaryOperator<OperatorMul, ConstSelfTypeTag>().BinaryOperator<OperatorMul, float>();
  cls->BinaryOperator<OperatorSub, ConstSelfTypeTag>().BinaryOperator<OperatorAdd, ConstSelfTypeTag>();
  cls->BinaryOperator<OperatorEq, ConstSelfTypeTag>();
  return cls;
}

}  // namespace

void BindGraphicsApi(lua::CLua& host) {
  auto* table = corvane::MakeNamespace("graphics");
  table->AddFunction(corvane::MakeFunction("LoadParticles", &graphics::LoadParticles));
  table->AddClass(ImageClass());
  table->AddClass(FlashClass());
  table->AddClass(ParticleSystemClass());
  table->AddClass(AnimatedTextureClass());
  table->AddClass(TextureClass());
  table->AddClass(SurfaceClass());
  table->AddNamespace(RendererScope());
  table->AddClass(RendererClass());
  table->AddClass(FontClass());
  table->AddClass(ColorClass());
  table->AddFunction(corvane::MakeFunction("RenderRect", &RenderRectangle));
  table->AddFunction(corvane::MakeFunction("GetLog", &GetLuaChannel));
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
