#include "game/LoadWindow.h"

#include <algorithm>

#include "app/ResourceManager.h"
#include "clips/Clip.h"
#include "clips/ClipObject.h"
#include "core/Settings.h"
#include "core/Timer.h"
#include "game/App.h"
#include "game/Branch.h"
#include "game/ProfileManager.h"
#include "gui/ClipWidget.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

namespace game {
namespace {

using tarn::core::CSettingsGroup;

bool IsLoadEntry(const CSettingsGroup& group) {
  const std::wstring& id = group.GetId();
  return id == L"font" || id == L"sound" || id == L"image";
}

CApp* Game() { return dynamic_cast<CApp*>(tarn::core::g_Application); }

// The loading window shows while the loader runs, so its pictures come from the group "loading",
// loaded before it: one of another group comes too late for it, and its widgets never look again.
// (Other windows are built later, and their own widgets say so of a picture that never came.)
void ReportPicturesNotYetLoaded(const CSettingsGroup& node) {
  tarn::core::CResourceManager* resources = tarn::core::GetResourceManager();
  for (const CSettingsGroup* child = node.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    const std::wstring& image = child->GetValue(L"image");
    if (child->GetId() == L"image_widget" && !image.empty() && resources && !resources->GetTexture(image) &&
        !resources->IsLeftOut(L"image", image)) {
      tarn::gui::CWindow::ReportDefinitionMistake(
          tarn::core::Error,
          L"The image_widget \"" + child->GetValue(L"id") + L"\" of the loading window names the image \"" + image +
              L"\", which is not loaded before it (the window's pictures belong to the group \"loading\"): it "
              L"shows nothing");
    }
    ReportPicturesNotYetLoaded(*child);
  }
}

}  // namespace

CLoadWindow::CLoadWindow() {
  if (tarn::core::g_Application) {
    m_StoryTimer.Reset(tarn::core::g_Application->GetTimeManager().AttachTimer(L"", nullptr));
  }
  const CApp* app = Game();
  boost::intrusive_ptr<CBranch> branch(
      new CBranch(app ? app->GetStartFolder() : std::wstring(), L"branch\\branch.xml", L"loading"));
  branch->SetLayer(tarn::gui::CWidget::LayerAlwaysOnTop);
  m_Branch = branch;
  AddWidget(branch);
}

CLoadWindow::~CLoadWindow() = default;

float CLoadWindow::GetClipLength(const tarn::misc::anim::CClip& clip) {
  float length = -1.0f;
  for (const auto* object : clip.GetObjectList()) {
    if (object->GetAnimationType() != tarn::misc::anim::AnimationTypeOnce) continue;
    length = std::max(length, static_cast<float>(object->GetPeriodTime()));
  }
  return length;
}

int CLoadWindow::CountLoadEntries(const CSettingsGroup& group, int count) {
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    count = IsLoadEntry(*child) ? count + 1 : CountLoadEntries(*child, count);
  }
  return count;
}

void CLoadWindow::Load(const CSettingsGroup& node, const CSettingsGroup& templates) {
  if (&node == &CSettingsGroup::GetEmptyGroup()) {
    // A game may go without a loading window: its loading then runs behind an empty one.
    tarn::core::GetLog().LogString(tarn::core::Info,
                                   L"properties/gui.xml has no window \"loading\": loading shows an empty window");
    CWindow::Load(CSettingsGroup(), templates);
  } else {
    CWindow::Load(node, templates);
    ReportPicturesNotYetLoaded(node);
  }
  SetColor(tarn::graphics::Color(0, 0, 0, 0));
}

bool CLoadWindow::OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  // The branding's linked logos take their own presses; no other child sees one. (The branding
  // joined the window before the window had a size, so its own outline holds no point.)
  if (!broadcast && m_Branch && m_Branch->GetParentWidget() == this &&
      m_Branch->OnMouseDown(m_Branch->AdaptPos(point), button, modifiers, broadcast)) {
    return true;
  }
  if (m_Ready && g_ProfileManager::Instance().EnumProfiles() != 0) StartGame();
  return true;
}

void CLoadWindow::StartGame() {
  if (m_Started) return;
  // Marked first: Run may wait in a modal window, whose frames update this window again.
  m_Started = true;
  if (CApp* app = Game()) app->RunGame();
}

void CLoadWindow::BeginLoading() {
  auto* application = tarn::core::g_Application;
  m_EntriesToLoad = CountLoadEntries(application->GetSettings(), 0);
  if (tarn::core::CResourceManager* resources = application->GetResourceManager()) {
    m_EntriesToLoad -= resources->GetLoadedCount();
    resources->ResetLoadedCount();
  }
  m_Counted = true;
  application->StartLoading();
  SetColor(tarn::graphics::Color(255, 255, 255, 255));
  for (auto it = GetWidgets(); !it.IsEnd(); it.Next()) {
    auto* clipWidget = dynamic_cast<tarn::gui::CClipWidget*>(it.Get().get());
    if (!clipWidget) continue;
    tarn::misc::anim::CClip* clip = &clipWidget->GetClip();
    clip->SetTime(0);
    clip->Stop();
    clip->Play();
    if (it.Get()->GetId() == L"loading_progress") {
      m_ProgressWidget = it.Get();
      m_ProgressClip = clip;
      m_ProgressLength = tarn::misc::NumberCast<int>(GetClipLength(*clip));
      clip->Stop();
    } else if (it.Get()->GetId() == L"loading_story") {
      m_StoryLength = GetClipLength(*clip);
    }
  }
  if (tarn::core::CTimer* timer = m_StoryTimer.Get()) timer->SetTime(0.0f);
}

void CLoadWindow::DoUpdate() {
  CWindow::DoUpdate();
  auto* application = tarn::core::g_Application;
  if (!application) return;
  if (!m_Counted && (!m_Branch || m_Branch->IsDone())) BeginLoading();
  if (m_ProgressClip) {
    const tarn::core::CResourceManager* resources = application->GetResourceManager();
    const int loaded = resources ? resources->GetLoadedCount() : 0;
    // Nothing left to load counts as complete.
    const double share = m_EntriesToLoad > 0 ? static_cast<double>(loaded) / m_EntriesToLoad : 1.0;
    m_ProgressClip->SetTime(tarn::misc::NumberCast<int>(m_ProgressLength * std::min(share, 1.0)));
  }
  if (m_Started || application->GetState() != tarn::core::CApplication::StateLoaded) return;
  const tarn::core::CTimer* timer = m_StoryTimer.Get();
  const float now = timer ? timer->GetTime() : 0.0f;
  if (now >= m_StoryLength) {
    StartGame();
  } else if (m_ProgressClip) {
    FadeProgress(now);
  }
}

void CLoadWindow::FadeProgress(float now) {
  if (m_FadeStart < 0.0f) m_FadeStart = now;
  int alpha = 255 - tarn::misc::NumberCast<int>((now - m_FadeStart) * 255.0f / 1000.0f);
  if (alpha <= 0) {
    alpha = 0;
    m_Ready = true;
  }
  tarn::graphics::Color color = m_ProgressWidget->GetColor();
  color.Alpha = alpha;
  m_ProgressWidget->SetColor(color);
}

}  // namespace game
