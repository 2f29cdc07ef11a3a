#pragma once
// The widget in which one scene of the level is shown and played: it draws the scene
// clipped to its rectangle, focuses the object under the mouse and turns clicks into
// calls of the objects' scripts in the level's Lua host. It is also the view of the level
// that the hints work on.
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/Widget.h"
#include "misc/Vector.h"
#include "qe/HintsSceneView.h"
#include "qe/Scene.h"

namespace qe {

class CSceneWidget : public tarn::gui::CWidget, public IHintsSceneView {
 public:
  CSceneWidget();
  CSceneWidget(const std::wstring& templateName, bool showBorder,
               const tarn::core::CSettingsGroup& templates);
  ~CSceneWidget() override;

  void SetSize(float width, float height) override;
  void OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) override;
  bool OnMouseMove(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) override;
  void DoDraw(tarn::graphics::CRenderer& renderer) override;
  void DoUpdate() override;

  void SetScene(CScene* scene) override;
  CScene* GetScene() const { return m_Scene.get(); }
  std::wstring GetSceneId() const override { return m_Scene ? m_Scene->GetId() : std::wstring(); }
  std::vector<ChildScene> GetChildScenes() const override;
  void SetCloseButtonText(const std::wstring& text);
  void UpdateCloseButtonPos();
  void DisableCloseButton(bool disable);
  tarn::gui::CButtonWidget* GetCloseButton() const { return m_CloseButton.get(); }
  tarn::gui::CImageWidget* GetBackground() const { return m_Background.get(); }
  const tarn::misc::FloatVector& GetSceneOffset() const { return m_SceneOffset; }
  const tarn::misc::FloatVector& GetInitPos() const { return m_InitPos; }
  void SetInitPos(const tarn::misc::FloatVector& pos) { m_InitPos = pos; }
  bool IsDead() const { return m_Dead; }
  void CloseChildScenes();
  void CloseChildSceneById(const std::wstring& id);

  void RunMouseCickScript(CBaseSceneObject* object, const tarn::misc::FloatVector& clickPos) override;
  void RunIventoryClickScript(CBaseSceneObject* object);
  static void RunMouseEnterScript(CBaseSceneObject* object);
  static void RunMouseLeaveScript(CBaseSceneObject* object);
  // Forgets every compiled object script and restarts the name counter.
  static void ClearScriptCache();

 private:
  void BuildFromTemplate(const std::wstring& templateName, const tarn::core::CSettingsGroup& templates);
  // The object or area under a point in widget coordinates, or null.
  CBaseSceneObject* HitTest(const tarn::misc::IntVector& point) const;
  void ProcessClick(const tarn::misc::IntVector& point);
  void CloseScene();
  // The child widgets that are scene widgets, held while the scripts run.
  std::vector<boost::intrusive_ptr<CSceneWidget>> ChildScenes() const;
  static void RunObjectScript(int kind, CBaseSceneObject* object, bool withEvents, bool wrongItem);

  boost::intrusive_ptr<tarn::gui::CImageWidget> m_Background;
  boost::intrusive_ptr<tarn::gui::CButtonWidget> m_CloseButton;
  boost::intrusive_ptr<CScene> m_Scene;
  tarn::misc::FloatVector m_SceneOffset{0.0f, 0.0f};
  bool m_ShowBorder = false;
  tarn::misc::FloatVector m_InitPos{0.0f, 0.0f};
  std::wstring m_CloseButtonText;
  bool m_Dead = false;
};

}  // namespace qe
