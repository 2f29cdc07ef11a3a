#include "gui/Cursor.h"

#include "graphics/AnimatedTexture.h"
#include "platform/SystemCursor.h"

namespace tarn::gui {
namespace {

struct KindLook {
  std::uintptr_t systemCursor;  // 0: hidden
  const wchar_t* texture;
};

// Indexed by kind.
constexpr KindLook kLooks[] = {{platform::IDC_ARROW, L"gui_cursors_pointer"},
                               {platform::IDC_HAND, L"gui_cursors_hand"},
                               {platform::IDC_IBEAM, L"gui_cursors_text"},
                               {platform::IDC_WAIT, L"gui_cursors_hourglass"},
                               {platform::IDC_ARROW, L""},
                               {0, nullptr}};

bool IsKnownKind(int kind) { return kind >= 0 && kind <= CCursor::CursorNone; }

// Puts the hot spot at the centre of the picture.
void CentreOnHotSpot(graphics::CImage& image) {
  const misc::Rect<float>& rect = image.GetRect();
  image.SetTransformationMatrix(misc::MatrixTranslation(-rect.Width / 2, -rect.Height / 2));
}

}  // namespace

CCursor& CCursor::Instance() {
  static CCursor cursor;
  return cursor;
}

void CCursor::SetCustomCursor(graphics::CAnimatedTexture* texture) {
  m_Kind = CursorCustom;
  m_CustomTexture = texture;
}

void CCursor::EnableCustomCursors(bool enable) {
  m_CustomCursors = enable;
  if (enable) {
    m_Current = nullptr;  // points into the map about to be rebuilt
    m_Images.clear();
    for (int kind = CursorPointer; kind <= CursorCustom; ++kind) {
      graphics::CImage& image =
          m_Images.emplace(kind, graphics::CImage(std::wstring(kLooks[kind].texture)))
              .first->second;
      CentreOnHotSpot(image);
    }
  }
  SetCursor(m_Kind);
}

void CCursor::SetPosition(const misc::IntVector& position) {
  m_Position = position;
  m_Kind = CursorPointer;
}

void CCursor::Apply() {
  const int kind = IsKnownKind(m_Kind) ? m_Kind : CursorNone;
  if (!m_CustomCursors) {
    const std::uintptr_t id = kLooks[kind].systemCursor;
    platform::SetCursor(id ? platform::LoadCursorW(nullptr, id) : nullptr);
    return;
  }
  const auto found = m_Images.find(kind);
  m_Current = found == m_Images.end() ? nullptr : &found->second;
  if (kind == CursorCustom && m_Current && m_Current->GetTexture() != m_CustomTexture) {
    m_Current->SetTexture(m_CustomTexture, true);
    CentreOnHotSpot(*m_Current);
  }
  // A kind whose picture is not loaded (yet) keeps the system cursor of the kind, so that the
  // player never loses the pointer; CursorNone stays hidden.
  const std::uintptr_t id = m_Current && !m_Current->GetTexture() ? kLooks[kind].systemCursor : 0;
  platform::SetCursor(id ? platform::LoadCursorW(nullptr, id) : nullptr);
}

void CCursor::Draw(graphics::CRenderer& renderer) {
  if (!m_CustomCursors || !m_Current) return;
  m_Current->Draw(renderer, misc::Rect<float>(m_Position.X, m_Position.Y, 0, 0));
}

}  // namespace tarn::gui
