#pragma once
// Lays out a run of wide characters in a bitmap font inside a rectangle and draws, measures
// or hit-tests it. One layout walker splits the text into aligned lines and reports every
// line and character to the walk modules that the current operation installed.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/TextRenderHook.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::graphics {

class CRenderer;

class CTextRender {
 public:
  static constexpr int TextMeasureOnly = 1;
  static constexpr int TextWordBreak = 8;
  static constexpr int TextAlignLeft = 0x20;
  static constexpr int TextAlignHCenter = 0x40;
  static constexpr int TextAlignRight = 0x80;
  static constexpr int TextAlignTop = 0x100;
  static constexpr int TextAlignVCenter = 0x200;
  static constexpr int TextAlignBottom = 0x400;
  static constexpr int TextUnderline = 0x800;

  struct Params {
    const CFont* font = nullptr;
    const wchar_t* text = nullptr;
    int length = 0;
    const misc::Rect<int>* rect = nullptr;
    int flags = 0;
    const Color* textColor = nullptr;
    const Color* backColor = nullptr;
    const Color* selectedTextColor = nullptr;
    const Color* selectionColor = nullptr;
    int selectionStart = 0;
    int selectionEnd = 0;
    float lineHeight = 0.0f;
    bool IsSelected(int index) const { return selectionStart <= index && index <= selectionEnd; }
  };

  struct WalkChar {
    std::uint16_t character = 0;
    int index = 0;
    int x = 0;  // left edge, relative to the layout rectangle
    int y = 0;  // line top, relative to the layout rectangle
    const CFont::CharInfo* glyph = nullptr;
  };

  // A job done during a walk; a hook returning false stops the walk (End's result is ignored).
  class WalkModule {
   public:
    virtual bool Begin(Params&) { return true; }
    virtual bool BeginLine(Params&, int /*line*/, int /*y*/) { return true; }
    virtual bool OnLine(Params&, int /*line*/, int /*y*/, int /*x*/, int /*width*/) { return true; }
    virtual bool OnChar(Params&, const WalkChar&) { return true; }
    virtual bool End(Params&) { return true; }

   protected:
    ~WalkModule() = default;
  };
  class WalkModuleNormalRender;
  class WalkModuleSelectionRender;
  class WalkModuleCharPosCalculator;
  class WalkModuleHitTester;
  class WalkModuleTextSizeCalculator;
  class WalkModuleUnderlineRender;

  CTextRender();
  ~CTextRender();
  CTextRender(const CTextRender&) = delete;
  CTextRender& operator=(const CTextRender&) = delete;

  // A length of 0 or less means the text up to its terminating zero; a longer one is cut to it.
  bool RenderText(CRenderer& renderer, const CFont* font, std::wstring_view text,
                  const misc::Rect<int>& rect, int flags, int length, const Color& textColor,
                  const Color& backColor, const Color& selectedTextColor,
                  const Color& selectionColor, int selectionStart, int selectionEnd);
  bool GetCharRect(const CFont* font, std::wstring_view text, const misc::Rect<int>& rect,
                   int flags, int length, int index, misc::Rect<int>& out);
  // The point is relative to the rectangle's top-left corner; the index is -1 when no
  // character qualified.
  bool HitTest(const CFont* font, std::wstring_view text, const misc::Rect<int>& rect,
               int flags, int length, const misc::Vector<int>& point, bool exactOnly,
               int& index, bool& leftHalf, bool& upperHalf);
  bool CalcTextSize(const CFont* font, std::wstring_view text, const misc::Rect<int>& rect,
                    int flags, int length, misc::Vector<int>& size);

 private:
  enum SplitResult { LineEnded = 1, TextEnded = 2 };

  bool Prepare(const CFont* font, std::wstring_view text, const misc::Rect<int>& rect,
               int flags, int length);
  void Install(WalkModule& module) { m_Active[m_ActiveCount++] = &module; }
  void Walk();
  int VerticalOffset(int begin, int end);
  SplitResult SplitLine(int start, int end, int& width, int& count) const;
  int MeasureRange(int start, int end) const;
  bool WalkLine(int line, int y, int start, int count, int x);

  Params m_Params;
  misc::Rect<int> m_Rect;
  std::unique_ptr<WalkModuleNormalRender> m_NormalRender;
  std::unique_ptr<WalkModuleSelectionRender> m_SelectionRender;
  std::unique_ptr<WalkModuleCharPosCalculator> m_CharPos;
  std::unique_ptr<WalkModuleHitTester> m_HitTester;
  std::unique_ptr<WalkModuleTextSizeCalculator> m_TextSize;
  std::unique_ptr<WalkModuleUnderlineRender> m_Underline;
  std::array<WalkModule*, 8> m_Active{};
  int m_ActiveCount = 0;
};

// Hands the renderer's text operations to a layout engine.
class CTextRenderHook : public ITextRender {
 public:
  explicit CTextRenderHook(CTextRender& render) : m_Render(render) {}
  void RenderText(CRenderer& renderer, const CFont* font, const std::wstring& text,
                  const misc::Rect<int>& rect, int flags, int length, const Color& textColor,
                  const Color& backColor, const Color& selectedTextColor,
                  const Color& selectionColor, int selectionStart, int selectionEnd) override {
    m_Render.RenderText(renderer, font, std::wstring_view(text), rect, flags, length, textColor,
                        backColor, selectedTextColor, selectionColor, selectionStart,
                        selectionEnd);
  }

 private:
  CTextRender& m_Render;
};

}  // namespace tarn::graphics
