// The table "graphics" of "tarn": images, textures, surfaces, fonts, colours, the
// renderer, particle systems and Flash movies.
#include <string>

#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "core/Settings.h"
#include "core/Timer.h"
#include "corvane/Containers.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Color.h"
#include "graphics/Flash.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "log/SubSystemLogClient.h"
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
  // Scripts pass textures as const objects while CImage::SetTexture wants a mutable pointer, so
  // the const is dropped here; reset is forwarded as given.
  image.SetTexture(const_cast<CAnimatedTexture*>(texture), reset);
}
// Shares the script name SetTexture with SetTexturePointer; a string as the first argument selects
// this form, which looks the texture up by id instead of taking an object.
void SetTextureId(CImage& image, const std::wstring& id, bool reset) { image.SetTexture(id, reset); }
// The const pointer matches SetTexturePointer's parameter, so a texture read here can be handed
// straight back to SetTexture.
const CAnimatedTexture* GetImageTexture(const CImage& image) { return image.GetTexture(); }
// CImage's drawing methods take the renderer by reference while scripts pass it as a pointer,
// hence these four wrappers; Draw/DrawRect and DrawTransformed/DrawTransformedRect each share one
// script name and differ by whether a rectangle is given.
void Draw(const CImage& image, CRenderer* renderer) { image.Draw(*renderer); }
void DrawRect(const CImage& image, CRenderer* renderer, const FloatRect& rect) { image.Draw(*renderer, rect); }
void DrawTransformed(const CImage& image, CRenderer* renderer, const Matrix& m) {
  image.DrawTransformed(*renderer, m);
}
void DrawTransformedRect(const CImage& image, CRenderer* renderer, const FloatRect& rect, const Matrix& m) {
  image.DrawTransformed(*renderer, rect, m);
}
// These four getters return by value, so a script receives a copy: changing a returned rectangle,
// matrix or colour leaves the image as it was until the matching setter is called.
FloatRect GetRect(const CImage& image) { return image.GetRect(); }
IntRect GetSourceRect(const CImage& image) { return image.GetSourceRect(); }
Matrix GetTransformationMatrix(const CImage& image) { return image.GetTransformationMatrix(); }
Color GetImageColor(const CImage& image) { return image.GetColor(); }
// The steps of the texture's animation (entries of its frame map).
unsigned GetFrameCount(const CImage& image) { return static_cast<unsigned>(image.GetFrameCount()); }
// frame goes through double before NumberCast<int> so the conversion sees the true value: a plain
// static_cast<int> of 3000000000 would come out negative, whereas here NumberCast receives 3e9.
void SetFrame(CImage& image, unsigned frame) {
  image.SetFrame(misc::NumberCast<int>(static_cast<double>(frame)));
}

// CFlash.
const CTexture* GetDrawingTexture(const CFlash& flash, bool redraw) {
  // GetDrawingTexture is a non-const member of CFlash and, with redraw true, repaints the texture
  // first; the cast lets scripts call it on a movie they hold as const.
  return const_cast<CFlash&>(flash).GetDrawingTexture(redraw);
}

// CParticleSystem.
void RenderParticles(const CParticleSystem& system, CRenderer* renderer) { system.Render(*renderer); }
// The script passes one vector while CParticleSystem takes width and height apart, so X becomes
// the width and Y the height, e.g. (64, 16) gives an emitter 64 wide and 16 high.
void SetEmiterSize(CParticleSystem& system, const FloatVector& size) { system.SetEmiterSize(size.X, size.Y); }
void SetParticleLocation(CParticleSystem& system, float x, float y) { system.SetLocation(x, y); }

// CAnimatedTexture and CTexture: buffers are caches, so filling them is allowed on
// textures that scripts only read.
float GetFrameTime(const CAnimatedTexture& texture, unsigned frame) {
  // Same double-then-NumberCast<int> route as SetFrame; positions outside the frame map yield 0
  // according to the class docs.
  return texture.GetFrameTime(misc::NumberCast<int>(static_cast<double>(frame)));
}
// Per the texture docs, LoadBuffer creates missing copies before filling them, so a script may
// call it directly before Pixel; CommitBits writes the copies back and DropBuffer frees them.
void CreateBuffer(const CTexture& texture) { const_cast<CTexture&>(texture).CreateBuffer(); }
void LoadBuffer(const CTexture& texture) { const_cast<CTexture&>(texture).LoadBuffer(); }
void DropBuffer(const CTexture& texture) { const_cast<CTexture&>(texture).DropBuffer(); }
// The result is one ARGB word, e.g. opaque red reads 0xFFFF0000; shifting right by 24 gives the
// alpha.
unsigned Pixel(const CTexture& texture, int x, int y) { return texture.Pixel(x, y); }
// The index is checked against GetPartCount first and && stops there, so with 2 parts an index of
// 2 returns false without calling RectSurfaceIsBuffer; the unsigned parameter rules out negatives.
bool RectSurfaceIsBuffer(const CTexture& texture, unsigned part) {
  // The cast back to int happens only after the check, so the value passed is below the part
  // count.
  return part < static_cast<unsigned>(texture.GetPartCount()) && texture.RectSurfaceIsBuffer(static_cast<int>(part));
}

// CRenderer.
bool CopySurfaceSized(CRenderer& renderer, const CSurface& source, CSurface& target, int width, int height) {
  // The sized and unsized wrappers share the script name CreateSurfaceCopy and are told apart by
  // whether width and height follow; both drop the source's const because
  // CRenderer::CreateSurfaceCopy takes a mutable reference.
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
// All ten script arguments are forwarded in order; ignored still reaches CRenderer::RenderString,
// though the docs list it as unused.
void RenderString(const CRenderer& renderer, const CFont* font, const std::wstring& text, float x, float y,
                  int horizontal, int vertical, float ignored, const Color& textColor, const Color& backColor) {
  const_cast<CRenderer&>(renderer).RenderString(font, text, x, y, horizontal, vertical, ignored, textColor,
                                                backColor);
}
// Text in a rectangle without a selection.
void RenderText(const CRenderer& renderer, const CFont& font, const std::wstring& text, const IntRect& rect,
                unsigned flags, unsigned length, const Color& textColor, const Color& backColor) {
  // A packed 0 sets all four channels, alpha included, to 0; it fills both selection colour
  // arguments, and the trailing -1, -1 give the selection's bounds.
  const Color none(0u);
  // flags and length pass from unsigned to int unchanged for ordinary values, e.g. left 32 + top
  // 256 + TextWordBreak 8 gives flags 296.
  const_cast<CRenderer&>(renderer).RenderText(&font, text, rect, static_cast<int>(flags), static_cast<int>(length),
                                              textColor, backColor, none, none, -1, -1);
}
// RenderTextureAt and RenderTextureRect share the script name RenderTexture: (texture, x, y,
// colour) draws the whole texture at a point, (texture, destination, source, colour) maps a source
// rectangle into a destination.
void RenderTextureAt(const CRenderer& renderer, const CTexture* texture, float x, float y, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderTexture(texture, x, y, color);
}
void RenderTextureRect(const CRenderer& renderer, const CTexture* texture, const FloatRect& destination,
                       const IntRect& source, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderTexture(texture, destination, source, color);
}
// Same arguments as the rectangle form of RenderTexture, but drawn as a 3 x 3 box with the corners
// kept at their size.
void RenderTextureBox(const CRenderer& renderer, const CTexture* texture, const FloatRect& destination,
                      const IntRect& source, const Color& color) {
  const_cast<CRenderer&>(renderer).RenderTextureBox(texture, destination, source, color);
}
// Fills the list the script passes instead of returning one; the script first constructs a
// ResolutionsT, the list type RendererScope binds, and reads the modes from it afterwards.
void GetAvailableResolutions(const CRenderer& renderer, CRenderer::ResolutionsT& out) {
  renderer.GetAvailableResolutions(out);
}

// Casts the font's int width to unsigned before it reaches the script.
unsigned GetStringWidth(const CFont& font, const std::wstring& text) {
  return static_cast<unsigned>(font.GetStringWidth(text));
}

// Takes the renderer as a pointer like the Draw wrappers and passes it on to graphics::RenderRect,
// which outlines the rectangle.
void RenderRectangle(CRenderer* renderer, const FloatRect& rect, const Color& color) {
  graphics::RenderRect(*renderer, rect, color);
}
// Hands scripts a reference to the log client that GetScriptLog returns, so script messages land
// in that one channel.
core::CSubSystemLogClient& GetLuaChannel() { return GetScriptLog(); }

// Each entry pairs a key with its text: an empty key documents the class itself, "()" its
// constructors, and a key of several space-separated names gives those members one shared text.
const corvane::Doc kImageDocs[] = {
    {"",
     "a drawable picture: a texture (animated or still) with a destination rectangle, source rectangle, "
     "transformation, scale, colour and flags"},
    {"()",
     "(texture id): the picture the resources register under that id (none when no texture has it); (texture): that "
     "texture (one the script owns: the resource manager's textures are read-only, so name those by id)"},
    {"FlagBoxImage",
     "flag: the picture is drawn as a 3 x 3 box (corners kept, edges and middle repeated at their own size)"},
    {"FlagIntDest", "flag: the destination is truncated to whole pixels"},
    {"Load",
     "sets texture (\"image_id\"), rectangle, source rectangle, angle, scale and colour from a settings group; "
     "false when the texture is missing"},
    {"Init",
     "restarts the animation of an animated texture from its start; with a texture, also puts back the whole "
     "picture at its own size at (0, 0), scale 1, white, no flags and no transformation"},
    {"SetTexture",
     "(texture or texture id, reset): shows another texture; reset restarts its animation and puts back "
     "rectangle, source rectangle, scale, colour, flags and transformation as Init does"},
    {"GetTexture", "the texture shown, nil for none"},
    {"GetTextureSize", "the texture's width and height in pixels, (0, 0) without a texture"},
    {"Draw", "draws the picture into its rectangle, or into the rectangle given"},
    {"DrawTransformed", "draws the picture through a matrix, into its rectangle or the one given"},
    {"SetRect GetRect", "the destination rectangle"},
    {"SetSourceRect GetSourceRect", "the part of the texture shown, in texture pixels"},
    {"SetTransformationMatrix GetTransformationMatrix", "the transformation applied when drawing"},
    {"SetScale GetScale", "the scale applied when drawing"},
    {"SetColor GetColor", "the colour the picture is tinted with (white: as it is)"},
    {"SetFlags GetFlags", "the drawing flags (FlagBoxImage, FlagIntDest)"},
    {"IsAnimated", "true when the texture is animated: two frames or more, shown in two steps or more"},
    {"GetFrameCount",
     "the steps of the texture's animation (entries of its frame map); 0 for a still picture and without a texture"},
    {"PauseAnimation", "true pauses the animation, false resumes it"},
    {"SetAnimationK GetAnimationK", "the animation's speed factor (1 normal)"},
    {"SetFrame", "sets the time to the start of the step at that 0-based position; the time at a step's "
                 "end still shows that step, so a paused image shows the step before it"},
    {"SetTime GetTime", "the animation's time in milliseconds (0 for a picture without animation)"},
};

// Builds the script class CImage; every script name is bound either straight to a CImage member or
// to one of the wrappers above, and the class is returned for BindGraphicsApi to add to the
// graphics table.
GenericClass* ImageClass() {
  auto* cls = new CustomClass<CImage>("CImage");
  cls->Document(corvane::Docs(kImageDocs));
  // Two constructors: one takes a texture id, the other a texture object; unlike SetTexture, the
  // object constructor takes a non-const pointer.
  cls->Constructor<const std::wstring&>().Constructor<CAnimatedTexture*>();
  // The flags are exposed as named integers that scripts combine and pass to SetFlags.
  cls->Enum("FlagBoxImage", CImage::FlagBoxImage).Enum("FlagIntDest", CImage::FlagIntDest);
  cls->Method("Load", &CImage::Load).Method("Init", &CImage::Init);
  cls->Method("SetTexture", &SetTexturePointer).Method("SetTexture", &SetTextureId);
  cls->Method("GetTexture", &GetImageTexture).Method("GetTextureSize", &CImage::GetTextureSize);
  cls->Method("Draw", &Draw).Method("Draw", &DrawRect);
  cls->Method("DrawTransformed", &DrawTransformed).Method("DrawTransformed", &DrawTransformedRect);
  // Setters bind straight to CImage while getters go through the by-value wrappers above.
  cls->Method("SetRect", &CImage::SetRect).Method("GetRect", &GetRect);
  cls->Method("SetSourceRect", &CImage::SetSourceRect).Method("GetSourceRect", &GetSourceRect);
  cls->Method("SetTransformationMatrix", &CImage::SetTransformationMatrix);
  cls->Method("GetTransformationMatrix", &GetTransformationMatrix);
  cls->Method("SetScale", &CImage::SetScale).Method("GetScale", &CImage::GetScale);
  cls->Method("SetColor", &CImage::SetColor).Method("GetColor", &GetImageColor);
  cls->Method("SetFlags", &CImage::SetFlags).Method("GetFlags", &CImage::GetFlags);
  // IsAnimated binds to the member; GetFrameCount goes through the wrapper that narrows the count
  // to unsigned, 0 for a still picture.
  cls->Method("IsAnimated", &CImage::IsAnimated).Method("GetFrameCount", &GetFrameCount);
  cls->Method("PauseAnimation", &CImage::PauseAnimation);
  cls->Method("SetAnimationK", &CImage::SetAnimationK).Method("GetAnimationK", &CImage::GetAnimationK);
  cls->Method("SetFrame", &SetFrame);
  cls->Method("SetTime", &CImage::SetTime).Method("GetTime", &CImage::GetTime);
  return cls;
}

const corvane::Doc kFlashDocs[] = {
    {"", "an embedded Flash movie (this build plays none: a Flash widget shows nothing)"},
    {"Play", "plays the movie"},
    {"Stop", "stops the movie"},
    {"GetDrawingTexture",
     "the texture the movie is painted into (nil before a movie was loaded); true repaints it first"},
    {"GetFramesCount", "the number of frames of the movie"},
    {"GetCurrentFrame", "the frame the movie shows"},
    {"SetVariable", "(name, value): sets a variable of the movie"},
    {"GetVariable", "the value of a variable of the movie"},
    {"SetFSCommandCallback", "(host, function name): the movie's commands call that Lua function of that host"},
};

// No constructor is registered, unlike CImage; only the listed methods are bound,
// GetDrawingTexture through its const-dropping wrapper.
GenericClass* FlashClass() {
  auto* cls = new CustomClass<CFlash>("CFlash");
  cls->Document(corvane::Docs(kFlashDocs));
  cls->Method("Play", &CFlash::Play).Method("Stop", &CFlash::Stop);
  cls->Method("GetDrawingTexture", &GetDrawingTexture);
  cls->Method("GetFramesCount", &CFlash::GetFramesCount).Method("GetCurrentFrame", &CFlash::GetCurrentFrame);
  cls->Method("SetVariable", &CFlash::SetVariable).Method("GetVariable", &CFlash::GetVariable);
  cls->Method("SetFSCommandCallback", &CFlash::SetFSCommandCallback);
  return cls;
}

const corvane::Doc kParticleSystemDocs[] = {
    {"", "a particle emitter: particles born from an emitter, moved, aged and drawn as tinted copies of one texture"},
    {"()", "(timer): a system that runs on that timer and owns it; (other): a copy"},
    {"IsStopEmit", "flag: no new particles are born; the system does not end for it (see IsDead)"},
    {"IsContinuous", "flag: the system emits without end"},
    {"Load", "takes its template (texture, emission, curves ...) from a settings group of properties/particles"},
    {"Reset", "removes every particle and starts again"},
    {"Update", "moves the particles on by the timer's last step (nothing while it is paused)"},
    {"Render", "draws the particles"},
    {"GetLifeParticlesCount", "the number of living particles"},
    {"DropOldPos", "forgets the last position, so that the next move does not spread particles along the way"},
    {"IsDead",
     "true when no particle lives and the system is one burst or its system_life_time has passed; never for one "
     "that emits for ever"},
    {"GetFlags SetFlags", "the flags (IsStopEmit, IsContinuous ...)"},
    {"SetEmiterSize", "the emitter's width and height"},
    {"SetLocation", "(x, y): moves the emitter"},
};

// Builds CParticleSystem; per its docs, a system built from a timer owns that timer and advances
// by the timer's last step, and the second constructor makes a copy.
GenericClass* ParticleSystemClass() {
  auto* cls = new CustomClass<CParticleSystem>("CParticleSystem");
  cls->Document(corvane::Docs(kParticleSystemDocs));
  cls->Constructor<core::CTimer*>().Constructor<const CParticleSystem&>();
  cls->Enum("IsStopEmit", CParticleSystem::IsStopEmit).Enum("IsContinuous", CParticleSystem::IsContinuous);
  cls->Method("Load", &CParticleSystem::Load).Method("Reset", &CParticleSystem::Reset);
  // Update binds straight to the member, while Render goes through RenderParticles to turn the
  // script's renderer pointer into a reference.
  cls->Method("Update", &CParticleSystem::Update).Method("Render", &RenderParticles);
  cls->Method("GetLifeParticlesCount", &CParticleSystem::GetLifeParticlesCount);
  cls->Method("DropOldPos", &CParticleSystem::DropOldPos).Method("IsDead", &CParticleSystem::IsDead);
  cls->Method("GetFlags", &CParticleSystem::GetFlags).Method("SetFlags", &CParticleSystem::SetFlags);
  // Both go through wrappers: SetEmiterSize splits a vector, and SetLocation takes (x, y) as two
  // floats.
  cls->Method("SetEmiterSize", &SetEmiterSize).Method("SetLocation", &SetParticleLocation);
  return cls;
}

const corvane::Doc kAnimatedTextureDocs[] = {
    {"", "a picture of the resources: frames with delays, shown in the order of its frame map"},
    {"()", "(): a texture without frames"},
    {"AnimTime", "the length of one pass of the animation in milliseconds"},
    {"GetTexture", "the frame shown at a time in milliseconds, nil when none"},
    {"GetFrameTime", "the start time in milliseconds of a position of the frame map, 0 out of range"},
    {"GetWidth GetHeight", "the width or height in pixels"},
    {"IsAnimated", "true when it is animated: two frames or more, shown in two steps or more"},
    {"EnumFrames", "the number of distinct frames (pictures)"},
};

// Builds CAnimatedTexture with an empty default constructor; AnimTime is bound as a field, so
// scripts read and write it directly.
GenericClass* AnimatedTextureClass() {
  auto* cls = new CustomClass<CAnimatedTexture>("CAnimatedTexture");
  cls->Document(corvane::Docs(kAnimatedTextureDocs));
  cls->Constructor<>();
  cls->Member("AnimTime", &CAnimatedTexture::AnimTime);
  // GetTexture binds straight to the member, GetFrameTime through the wrapper that converts the
  // unsigned position.
  cls->Method("GetTexture", &CAnimatedTexture::GetTexture).Method("GetFrameTime", &GetFrameTime);
  cls->Method("GetWidth", &CAnimatedTexture::GetWidth).Method("GetHeight", &CAnimatedTexture::GetHeight);
  cls->Method("IsAnimated", &CAnimatedTexture::IsAnimated).Method("EnumFrames", &CAnimatedTexture::EnumFrames);
  return cls;
}

const corvane::Doc kTextureDocs[] = {
    {"", "one frame of a picture, made of rectangular parts of surfaces"},
    {"()", "(): a texture without parts"},
    {"CreateBuffer", "gives every surface of the texture a memory copy of its pixels (empty)"},
    {"LoadBuffer", "fills the memory copies with the surfaces' pixels, making them first"},
    {"DropBuffer", "frees the memory copies"},
    {"Pixel", "the ARGB word of the pixel (x, y) from the memory copy; 0 outside the texture or without a copy"},
    {"RectSurfaceIsBuffer", "true when the surface of the part at a 0-based index has a memory copy"},
    {"CommitBits", "writes the memory copies back to the surfaces"},
    {"GetRect", "the bounds of the texture's parts"},
};

// Builds CTexture; the buffer methods go through the const-dropping wrappers, while CommitBits and
// GetRect bind straight to CTexture.
GenericClass* TextureClass() {
  auto* cls = new CustomClass<CTexture>("CTexture");
  cls->Document(corvane::Docs(kTextureDocs));
  cls->Constructor<>();
  cls->Method("CreateBuffer", &CreateBuffer).Method("LoadBuffer", &LoadBuffer).Method("DropBuffer", &DropBuffer);
  cls->Method("Pixel", &Pixel).Method("RectSurfaceIsBuffer", &RectSurfaceIsBuffer);
  cls->Method("CommitBits", &CTexture::CommitBits).Method("GetRect", &CTexture::GetRect);
  return cls;
}

const corvane::Doc kSurfaceDocs[] = {
    {"", "a surface of pixels that textures are cut from"},
    {"PF_R5G6B5 PF_A1R5G5B5 PF_A4R4G4B4 PF_A8R8G8B8 PF_X8R8G8B8", "a pixel format of surfaces"},
    {"IsValid", "true when the surface holds its pixels on the display device"},
    {"GetWidth GetHeight", "the width or height in pixels"},
};

// Builds CSurface without a constructor; the five pixel formats are exposed as named integers
// beside IsValid and the size getters.
GenericClass* SurfaceClass() {
  auto* cls = new CustomClass<CSurface>("CSurface");
  cls->Document(corvane::Docs(kSurfaceDocs));
  cls->Enum("PF_R5G6B5", CSurface::PF_R5G6B5).Enum("PF_A1R5G5B5", CSurface::PF_A1R5G5B5);
  cls->Enum("PF_A4R4G4B4", CSurface::PF_A4R4G4B4).Enum("PF_A8R8G8B8", CSurface::PF_A8R8G8B8);
  cls->Enum("PF_X8R8G8B8", CSurface::PF_X8R8G8B8);
  cls->Method("IsValid", &CSurface::IsValid);
  cls->Method("GetWidth", &CSurface::GetWidth).Method("GetHeight", &CSurface::GetHeight);
  return cls;
}

const corvane::Doc kResolutionDocs[] = {
    {"", "a display mode"},
    {"()", "(): 0 x 0; (other): a copy"},
    {"Width Height", "the width or height in pixels"},
    {"Bpp32", "true for 32 bits a pixel, false for 16"},
};

// The scope of the renderer: its display mode and the list of modes.
corvane::LuaNamespace* RendererScope() {
  // Resolution lives in a namespace named CRenderer that BindGraphicsApi adds next to the
  // CRenderer class, together with ResolutionsT, the list type GetAvailableResolutions fills.
  auto* resolution = new CustomClass<CRenderer::Resolution>("Resolution");
  resolution->Document(corvane::Docs(kResolutionDocs));
  // Default and copy constructors only; a mode is set up field by field through Width, Height and
  // Bpp32.
  resolution->Constructor<>().Constructor<const CRenderer::Resolution&>();
  resolution->Member("Width", &CRenderer::Resolution::Width).Member("Height", &CRenderer::Resolution::Height);
  resolution->Member("Bpp32", &CRenderer::Resolution::Bpp32);
  auto* scope = corvane::MakeNamespace("CRenderer");
  scope->AddClass(resolution);
  // BindList turns CRenderer::ResolutionsT into a script type of that name holding Resolution
  // entries.
  scope->AddNamespace(corvane::impl::BindList<CRenderer::Resolution>("ResolutionsT"));
  return scope;
}

const corvane::Doc kRendererDocs[] = {
    {"", "the renderer: the window's display, the letterbox of the game area and the drawing operations"},
    {"BlendNormal BlendAdditive", "a blend mode for SetBlendMode: normal, or colours added"},
    {"TextWordBreak", "flag of RenderText: long lines break between words"},
    {"InitWindow", "(full screen, 32-bit colour, width, height): sets the display up; true on success"},
    {"UpdateWindowInfo", "reads the window's size and place again"},
    {"InitDDraw", "sets the display device up (true: keep the one there is); true on success"},
    {"ReleaseDDraw", "releases the display device (true: keep the device object)"},
    {"SetSourceResolution GetSourceResolution",
     "the game area's own resolution (the authored 1024 x 768), letterboxed into the window"},
    {"CreateSurface", "(surface, wait): makes the device side of a surface; true on success"},
    {"CreateSurfaceCopy",
     "(source, target [, width, height]): target becomes a copy of source, optionally resized; true on success"},
    {"RenderLine", "(from, to, colour): draws a line"},
    {"RenderFilledPoly4", "fills a four-cornered polygon with a colour"},
    {"RenderString",
     "(font, text, x, y, horizontal, vertical, unused, text colour, back colour): draws one line of text aligned at "
     "(x, y); horizontal and vertical: 0 centres, 1 aligns right or bottom, any other left or top"},
    {"RenderText",
     "(font, text, rectangle, flags, length, text colour, back colour): draws text laid out in a rectangle; flags "
     "add up at most one of left 32, centre 64, right 128 (none: left), one of top 256, middle 512, bottom 1024 "
     "(none: top), and TextWordBreak (8) "
     "or underline 2048 as wished"},
    {"RenderTexture", "draws a texture at (x, y), or its source rectangle into a destination rectangle"},
    {"RenderTextureBox", "draws a texture as a 3 x 3 box into a destination rectangle (corners kept)"},
    {"BeginScene EndScene", "starts or ends drawing a frame; true on success"},
    {"SetBlendMode", "the blend mode of what is drawn next (BlendNormal, BlendAdditive)"},
    {"SetColor GetColor", "the colour that what is drawn next is modulated with"},
    {"ApplyMatrix", "multiplies the current transformation by a matrix"},
    {"GetMatrix", "the current transformation"},
    {"SetClipPoly", "clips what is drawn next to a four-cornered polygon"},
    {"PushState PopState", "saves or restores the matrix, colour, blend mode and clip"},
    {"GetWidth GetHeight", "the display's width or height in pixels"},
    {"Is32BPP", "true when the display has 32 bits a pixel"},
    {"IsFullscreen", "true in full screen"},
    {"GetActiveRect", "the game area's rectangle inside the window, in window pixels"},
    {"GetScale", "the letterbox's scale from game area to window"},
    {"GetAvailableResolutions", "fills a ResolutionsT list with the display modes on offer"},
};

// Builds CRenderer; most methods bind straight to the class, and the wrappers above add the
// const-renderer drawing forms, the two CreateSurfaceCopy forms and GetAvailableResolutions.
GenericClass* RendererClass() {
  using R = CRenderer;
  auto* cls = new CustomClass<R>("CRenderer");
  cls->Document(corvane::Docs(kRendererDocs));
  // BlendNormal and BlendAdditive are the plain values 0 and 1 that scripts pass to SetBlendMode;
  // TextWordBreak comes from CRenderer itself.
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
  // Per the docs these save and restore matrix, colour, blend mode and clip, so a script that
  // changes them between a matched pair leaves the renderer as it found it.
  cls->Method("PushState", &R::PushState).Method("PopState", &R::PopState);
  cls->Method("GetWidth", &R::GetWidth).Method("GetHeight", &R::GetHeight);
  cls->Method("Is32BPP", &R::Is32BPP).Method("IsFullscreen", &R::IsFullscreen);
  cls->Method("GetActiveRect", &R::GetActiveRect).Method("GetScale", &R::GetScale);
  cls->Method("GetAvailableResolutions", &GetAvailableResolutions);
  return cls;
}

// The font's texture reads nil once it has left the resource table.
const CAnimatedTexture* GetFontTexture(const CFont& font) { return font.Texture; }
// With GetFontTexture it forms the Texture property, so reading or assigning font.Texture in a
// script calls these two functions instead of reaching the field directly.
void SetFontTexture(CFont& font, const CAnimatedTexture* texture) { font.Texture = texture; }

const corvane::Doc kFontDocs[] = {
    {"", "a bitmap font of the resources"},
    {"PixHeight", "the height of a line of glyphs in pixels"},
    {"SpaceWidth", "the width of a blank in pixels"},
    {"LineSpacing", "pixels added between lines"},
    {"Texture", "the picture that holds the glyphs (nil once it left the resources)"},
    {"GetStringWidth", "the width in pixels of one line of text; letters the font lacks count 0, and the kerning of "
                       "its last two letters is left out, so a label may draw it a few pixels wider or narrower"},
};

// Builds CFont without a constructor: PixHeight, SpaceWidth and LineSpacing are bound as fields,
// Texture as a property and GetStringWidth through its unsigned wrapper.
GenericClass* FontClass() {
  auto* cls = new CustomClass<CFont>("CFont");
  cls->Document(corvane::Docs(kFontDocs));
  cls->Member("PixHeight", &CFont::PixHeight).Member("SpaceWidth", &CFont::SpaceWidth);
  cls->Member("LineSpacing", &CFont::LineSpacing).Property("Texture", &GetFontTexture, &SetFontTexture);
  cls->Method("GetStringWidth", &GetStringWidth);
  return cls;
}

// Colour channels in script order: red, green, blue, alpha.
Color* MakeRgba(int red, int green, int blue, int alpha) { return new Color(alpha, red, green, blue); }

const corvane::Doc kColorDocs[] = {
    {"", "a colour of four channels, each 0 to 255"},
    {"()", "(): opaque white; (packed): from a 0xAARRGGBB number; (r, g, b): opaque; (r, g, b, a); (other): a copy"},
    {"Red Green Blue Alpha", "a channel, 0 to 255 (Alpha 255 is opaque)"},
    {"Clamp", "brings every channel into 0..255"},
    {"__mul",
     "colour * colour: per channel a * b / 255; colour * number: every channel scaled; clamped. Put the colour first: "
     "a number where a colour is expected is read as a packed colour (2 * c is c times the colour 0x00000002)"},
    {"__add __sub", "channel by channel sum or difference, clamped (a number is a packed colour)"},
    {"__eq", "true when all four channels are equal"},
};

// Builds Color as a ScriptClass, the only class in this table not made with CustomClass, with
// constructors, channel fields and operators.
GenericClass* ColorClass() {
  using namespace corvane::impl;
  auto* cls = new ScriptClass<Color>("Color");
  cls->Document(corvane::Docs(kColorDocs));
  // The unsigned constructor reads a packed 0xAARRGGBB value, e.g. 0xFF00FF00 is opaque green; the
  // three-int form gives an opaque colour.
  cls->Constructor<>().Constructor<unsigned>().Constructor<int, int, int>();
  // Four integers go through MakeRgba, which moves alpha from last to first: Color(255, 0, 0, 128)
  // in a script becomes Color(128, 255, 0, 0), red at about half opacity.
  cls->Factory(&MakeRgba);
  cls->Constructor<const Color&>();
  // Each channel is a field, so scripts can assign it directly; Clamp brings values outside 0..255
  // back into range.
  cls->Member("Red", &Color::Red).Member("Green", &Color::Green);
  cls->Member("Blue", &Color::Blue).Member("Alpha", &Color::Alpha);
  cls->Method("Clamp", &Color::Clamp);
  // Multiplication is bound with a colour or a float on the right, e.g. c * 0.5 scales every
  // channel of c by one half before clamping.
  cls->BinaryOperator<OperatorMul, ConstSelfTypeTag>().BinaryOperator<OperatorMul, float>();
  // Subtraction and addition take only another colour, combined per channel and clamped, e.g. red
  // 200 plus red 100 gives red 255.
  cls->BinaryOperator<OperatorSub, ConstSelfTypeTag>().BinaryOperator<OperatorAdd, ConstSelfTypeTag>();
  // Equality compares all four channels.
  cls->BinaryOperator<OperatorEq, ConstSelfTypeTag>();
  return cls;
}

const corvane::Doc kGraphicsDocs[] = {
    {"", "pictures, textures, surfaces, fonts, colours, the renderer, particle systems and Flash movies"},
    {"LoadParticles",
     "(settings, files first): gathers the particle templates of properties/particles/*.xml (or "
     "properties/particle.xml) into a new group \"Particles\" of the settings; true"},
    {"RenderRect", "(renderer, rectangle, colour): outlines a rectangle with four lines"},
    {"GetLog", "the log channel \"lua\""},
};

}  // namespace

// Builds the graphics table; BindEngineApi calls it right after BindCoreApi.
void BindGraphicsApi(lua::CLua& host) {
  auto* table = corvane::MakeNamespace("graphics");
  table->Document(corvane::Docs(kGraphicsDocs));
  // LoadParticles binds straight to graphics::LoadParticles, which gathers particle templates into
  // the settings' "Particles" group.
  table->AddFunction(corvane::MakeFunction("LoadParticles", &graphics::LoadParticles));
  table->AddClass(ImageClass());
  table->AddClass(FlashClass());
  table->AddClass(ParticleSystemClass());
  table->AddClass(AnimatedTextureClass());
  table->AddClass(TextureClass());
  table->AddClass(SurfaceClass());
  // The CRenderer scope is added just before the class of the same name.
  table->AddNamespace(RendererScope());
  table->AddClass(RendererClass());
  table->AddClass(FontClass());
  table->AddClass(ColorClass());
  table->AddFunction(corvane::MakeFunction("RenderRect", &RenderRectangle));
  table->AddFunction(corvane::MakeFunction("GetLog", &GetLuaChannel));
  // Last step: the finished table goes under "tarn" and into the host.
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
