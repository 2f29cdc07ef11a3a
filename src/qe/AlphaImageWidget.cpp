/*
 * Makes an image widget take mouse input only where the frame shown now has a non-zero top byte in
 * its pixel. Load prepares a pixel buffer for the first frame so it can be sampled. Each mouse
 * handler answers whether it took the event, so transparent points fall through to what lies
 * below.
 */
#include "qe/AlphaImageWidget.h"

#include "graphics/AnimatedTexture.h"
#include "graphics/Texture.h"
#include "qe/TexturePixel.h"

namespace qe {

CAlphaImageWidget::CAlphaImageWidget(const std::wstring& textureId, std::wstring id, std::uint32_t layer,
                                     int broadcastMask)
    : CImageWidget(textureId, std::move(id), layer, broadcastMask) {
  // Clears FlagDisabled so the widget starts enabled and receives mouse input.
  RemFlags(FlagDisabled);
}

CAlphaImageWidget::CAlphaImageWidget(const tarn::graphics::CImage& image, std::wstring id, std::uint32_t layer,
                                     int broadcastMask)
    : CImageWidget(image, std::move(id), layer, broadcastMask) {
  RemFlags(FlagDisabled);
}

void CAlphaImageWidget::Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) {
  CImageWidget::Load(node, templates);
  tarn::graphics::CAnimatedTexture* texture = GetImage().GetTexture();
  if (!texture || texture->GetFrames().empty()) return;
  tarn::graphics::CTexture& first = texture->GetFrames().front().texture;
  // Only the first frame gets its buffer created and loaded here; IsOpaque samples whichever frame
  // is current.
  first.CreateBuffer();
  first.LoadBuffer();
}

// The point is taken to the picture's own pixels through the rectangle the picture is drawn
// into, so a picture stretched or centred in its widget takes the pointer where it shows.
bool CAlphaImageWidget::IsOpaque(const tarn::misc::IntVector& point) const {
  const tarn::graphics::CTexture* texture = GetImage().GetCurrentTexture();
  const tarn::misc::Rect<float>& drawn = GetImage().GetRect();
  if (!texture || !(drawn.Width > 0.0f) || !(drawn.Height > 0.0f)) return false;
  const tarn::misc::Rect<int> own = texture->GetRect();
  // Scales from the drawn rectangle to texture pixels. For example, drawn at X 100 with width 200
  // over a 100-pixel-wide texture, a pointer at X 150 maps to (150 - 100) * 100 / 200 = 25.
  const float x = (static_cast<float>(point.X) - drawn.X) * static_cast<float>(own.Width) / drawn.Width;
  const float y = (static_cast<float>(point.Y) - drawn.Y) * static_cast<float>(own.Height) / drawn.Height;
  std::uint32_t pixel = 0;
  // The top byte of the pixel is the alpha. Negative coordinates are rejected before sampling, and
  // a failed read counts as transparent.
  return x >= 0.0f && y >= 0.0f && ReadTexturePixel(texture, x, y, pixel) && (pixel >> 24) != 0;
}

bool CAlphaImageWidget::OnMouseMove(const tarn::misc::IntVector& point, int modifiers, bool broadcast) {
  if (CBaseWidget::OnMouseMove(point, modifiers, broadcast)) return true;
  // A broadcast move never claims the event. A direct move over an opaque pixel tells the parent
  // with "mouse_move" and claims it.
  if (broadcast || !IsOpaque(point)) return false;
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"mouse_move", this);
  return true;
}

bool CAlphaImageWidget::OnMouseDown(const tarn::misc::IntVector& point, MouseButtons, int, bool broadcast) {
  // Presses and releases are claimed only when aimed at this widget and over an opaque pixel.
  return !broadcast && IsOpaque(point);
}

bool CAlphaImageWidget::OnMouseUp(const tarn::misc::IntVector& point, MouseButtons, int, bool broadcast) {
  return !broadcast && IsOpaque(point);
}

}  // namespace qe
