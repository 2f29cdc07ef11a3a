#pragma once
// What the hints need of the scene widget that shows the main scene: the scenes it
// shows, and for the generator, showing another main scene and simulating a click.
#include <string>
#include <vector>

#include "misc/Vector.h"

namespace qe {

class CBaseSceneObject;
class CScene;

class IHintsSceneView {
 public:
  struct ChildScene {
    std::wstring Id;
    bool Dead = false;
  };

  virtual ~IHintsSceneView() = default;
  virtual std::wstring GetSceneId() const = 0;
  // The scenes shown by child scene widgets (scenes opened in windows of their own).
  virtual std::vector<ChildScene> GetChildScenes() const = 0;
  virtual void SetScene(CScene* scene) = 0;
  virtual void RunMouseCickScript(CBaseSceneObject* object, const tarn::misc::FloatVector& pos) = 0;
};

}  // namespace qe
