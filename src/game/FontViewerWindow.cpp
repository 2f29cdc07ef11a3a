#include "game/FontViewerWindow.h"

#include <iterator>

#include "app/Application.h"
#include "app/ResourceLists.h"
#include "app/ResourceManager.h"
#include "core/Settings.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/LabelWidget.h"

namespace game {
namespace {

using tarn::core::CSettingsGroup;

constexpr int kEscape = 27;

bool LoadWithResourceManager(const CSettingsGroup& group, tarn::graphics::CFont& font) {
  auto* application = tarn::core::g_Application;
  tarn::core::CResourceManager* resources = application ? application->GetResourceManager() : nullptr;
  return resources && tarn::core::LoadFont(*resources, group, font);
}

CFontViewerWindow::FontLoaderT& Loader() {
  static CFontViewerWindow::FontLoaderT loader = &LoadWithResourceManager;
  return loader;
}

const CSettingsGroup& ApplicationSettings() {
  auto* application = tarn::core::g_Application;
  return application ? application->GetSettings() : CSettingsGroup::GetEmptyGroup();
}

}  // namespace

CFontViewerWindow::CFontViewerWindow()
    : CFontViewerWindow(std::make_unique<tarn::misc::CFileWatcher>(true, 1000)) {}

CFontViewerWindow::CFontViewerWindow(std::unique_ptr<tarn::misc::CFileWatcher> watcher)
    : m_Watcher(std::move(watcher)) {
  // The font viewer exists to edit fonts while the game runs.
  tarn::misc::CFileWatcher::SetWatchingDisabled(false);
  const CSettingsGroup& fonts = ApplicationSettings().GetChild(L"Fonts");
  for (const CSettingsGroup* group = fonts.GetFirstChildRef(); group; group = group->GetNextSiblingRef()) {
    if (group->GetId() != L"font") continue;
    FontEntry entry;
    if (!Loader()(*group, entry.font)) continue;
    entry.file = group->GetValue(L"file");
    m_Watcher->WatchFile(entry.file, 0);
    m_Fonts.push_back(std::move(entry));
  }
}

CFontViewerWindow::~CFontViewerWindow() { m_Watcher->ClearWatches(true); }

void CFontViewerWindow::SetFontLoader(FontLoaderT loader) {
  Loader() = loader ? std::move(loader) : FontLoaderT(&LoadWithResourceManager);
}

void CFontViewerWindow::Load(const CSettingsGroup& node, const CSettingsGroup& templates) {
  CWindow::Load(node, templates);
  UpdateLayout();
  auto* combo = dynamic_cast<tarn::gui::CComboBoxWidget*>(GetWidget(L"combobox_fonts").get());
  if (!combo) return;
  for (const FontEntry& entry : m_Fonts) combo->AddLine(entry.font.Name);
  if (!m_Fonts.empty()) combo->SelectLine(0, false);
}

bool CFontViewerWindow::OnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  if (key == kEscape) {
    EndModal(0);
    return true;
  }
  return CWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}

void CFontViewerWindow::OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) {
  CWindow::OnChildAction(action, sender);
  if (!sender) return;
  if (sender->GetId() == L"combobox_fonts" && action == L"line_selected") {
    RemovePreview();
    RebuildPreview();
  } else if (sender->GetId() == L"edit_text" && action == L"text_changed") {
    auto* label = dynamic_cast<tarn::gui::CLabelWidget*>(GetWidget(L"label_text").get());
    auto* edit = dynamic_cast<tarn::gui::CEditWidget*>(sender);
    if (label && edit) label->SetText(edit->GetText());
  }
}

int CFontViewerWindow::SelectedLine() const {
  const auto* combo = dynamic_cast<const tarn::gui::CComboBoxWidget*>(GetWidget(L"combobox_fonts").get());
  return combo ? combo->GetSelectedLine() : -1;
}

void CFontViewerWindow::RemovePreview() {
  if (const tarn::gui::WidgetPtrT label = GetWidget(L"label_text")) {
    label->AddFlags(FlagDead);
    RemoveDeadChildren();
  }
}

void CFontViewerWindow::RebuildPreview() {
  const int line = SelectedLine();
  auto* edit = dynamic_cast<tarn::gui::CEditWidget*>(GetWidget(L"edit_text").get());
  if (line < 0 || static_cast<std::size_t>(line) >= m_Fonts.size() || !edit) return;
  const FontEntry& entry = *std::next(m_Fonts.begin(), line);
  tarn::gui::WidgetPtrT label(new tarn::gui::CLabelWidget(&entry.font, edit->GetText(), L"label_text", 0, 0));
  label->SetOffset(edit->GetOffset().X, edit->GetOffset().Y + edit->GetSize().Y + 10.0f);
  AddWidget(label);
}

void CFontViewerWindow::DoUpdate() {
  CWindow::DoUpdate();
  if (m_Watcher->IsFilesChanged()) ReloadChangedFonts();
}

void CFontViewerWindow::ReloadChangedFonts() {
  const int selected = SelectedLine();
  for (const std::wstring& path : m_Watcher->GetChangedFiles()) {
    int index = 0;
    for (FontEntry& entry : m_Fonts) {
      if (entry.file == path) {
        const CSettingsGroup* group = ApplicationSettings().GetChildByAttributeRef(L"font", L"id", entry.font.Name, true);
        tarn::graphics::CFont font;
        if (group && Loader()(*group, font)) {
          entry.font = std::move(font);
          if (index == selected) {
            RemovePreview();
            RebuildPreview();
          }
        }
      }
      ++index;
    }
  }
  m_Watcher->ResetChanges();
}

}  // namespace game
