#pragma once
// The text layout engine as the renderer hands text to it.
#include <string>

#include "graphics/Color.h"
#include "misc/Rect.h"

namespace tarn::graphics {

class CFont;
class CRenderer;

class ITextRender {
 public:
  virtual ~ITextRender() = default;
  virtual void RenderText(CRenderer& renderer, const CFont* font, const std::wstring& text,
                          const misc::Rect<int>& rect, int flags, int length,
                          const Color& textColor, const Color& backColor,
                          const Color& selectedTextColor, const Color& selectionColor,
                          int selectionStart, int selectionEnd) = 0;
};

}  // namespace tarn::graphics
