#pragma once
// What the mouse pointer looks like: a system cursor of the requested kind, or, with
// custom cursors on, a picture drawn over everything each frame with its centre at the
// pointer. Widgets ask for a kind while they handle a mouse move; the GUI manager resets
// the kind before each move (SetPosition) and shows the result after it (Apply).
#include <map>

#include "app/EngineHooks.h"
#include "graphics/Image.h"
#include "misc/Vector.h"

namespace tarn::graphics {
class CAnimatedTexture;
}

namespace tarn::gui {

class CCursor : public core::ICursorManager {
 public:
  enum Kind : int {
    CursorPointer = 0,
    CursorHand = 1,
    CursorText = 2,
    CursorHourglass = 3,
    CursorCustom = 4,
    CursorNone = 5
  };

  // The process's cursor manager, made on first use.
  static CCursor& Instance();

  CCursor() = default;
  CCursor(const CCursor&) = delete;
  CCursor& operator=(const CCursor&) = delete;

  void SetCursor(int kind) { m_Kind = kind; }
  int GetCursor() const { return m_Kind; }
  void SetCustomCursor(graphics::CAnimatedTexture* texture);
  void EnableCustomCursors(bool enable);
  bool IsCustomCursorsEnabled() const { return m_CustomCursors; }
  const misc::IntVector& GetPosition() const { return m_Position; }
  // Stores the pointer position and resets the kind to the plain pointer.
  void SetPosition(const misc::IntVector& position);
  // Makes the kind visible.
  void Apply() override;
  void Draw(graphics::CRenderer& renderer) override;

  // The picture Draw shows now; null when none.
  const graphics::CImage* GetCurrentImage() const { return m_Current; }

 private:
  int m_Kind = CursorNone;
  graphics::CImage* m_Current = nullptr;
  bool m_CustomCursors = false;
  std::map<int, graphics::CImage> m_Images;
  corvane::LifeWatch<graphics::CAnimatedTexture> m_CustomTexture;  // null once removed from the table
  misc::IntVector m_Position;
};

}  // namespace tarn::gui
