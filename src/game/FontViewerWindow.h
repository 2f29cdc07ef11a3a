#pragma once
// A tool window for checking the game's bitmap fonts: lists every font of the settings group
// "Fonts" in the combo box "combobox_fonts", previews the text of the edit field "edit_text"
// in the chosen font (the label "label_text"), and reloads a font when its properties file
// changes on disk.
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "graphics/Font.h"
#include "gui/Window.h"
#include "misc/FileWatcher.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace game {

class CFontViewerWindow : public tarn::gui::CWindow {
 public:
  // Builds a font from a "font" settings group; false when it does not load.
  using FontLoaderT = std::function<bool(const tarn::core::CSettingsGroup& group, tarn::graphics::CFont& font)>;

  CFontViewerWindow();
  // With a watcher of the caller's (tests step its clock).
  explicit CFontViewerWindow(std::unique_ptr<tarn::misc::CFileWatcher> watcher);
  ~CFontViewerWindow() override;

  // Replaces the resource manager's font loading; null restores it.
  static void SetFontLoader(FontLoaderT loader);

  void OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) override;
  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
  void Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) override;
  void DoUpdate() override;
  void RebuildPreview();

  struct FontEntry {
    tarn::graphics::CFont font;
    std::wstring file;
  };
  const std::list<FontEntry>& GetFonts() const { return m_Fonts; }

 private:
  void ReloadChangedFonts();
  void RemovePreview();
  int SelectedLine() const;

  std::list<FontEntry> m_Fonts;
  std::unique_ptr<tarn::misc::CFileWatcher> m_Watcher;
};

}  // namespace game
