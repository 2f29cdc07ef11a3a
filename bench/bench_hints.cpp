// The time the hint search takes for a level whose things may be found in any order but
// are not marked as such (no flag 16): every order is a state of its own, 2^N states for N
// things, each compared with the states kept before it. The clicks are native, so this is
// the search's own cost, without the level's scripts.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qe/Cursor.h"
#include "qe/HintFiles.h"
#include "qe/HintsSceneView.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/LevelHintsGenerator.h"
#include "qe/ObjectsBox.h"
#include "qe/Scene.h"

namespace {

using Ptr = boost::intrusive_ptr<qe::CBaseSceneObject>;

// A click removes the thing; the last one found completes the level.
class Clicks : public qe::IHintsSceneView {
 public:
  std::wstring GetSceneId() const override { return L"room"; }
  std::vector<ChildScene> GetChildScenes() const override { return {}; }
  void SetScene(qe::CScene*) override {}
  void RunMouseCickScript(qe::CBaseSceneObject* object, const tarn::misc::FloatVector&) override {
    object->SetObjectFlags(qe::CBaseSceneObject::ObjectFlagRemoved);
    for (const Ptr& thing : Things)
      if (!thing->ReadObjectFlag(qe::CBaseSceneObject::ObjectFlagRemoved)) return;
    Generator->LevelComplete();
  }

  std::vector<Ptr> Things;
  qe::CLevelHintsGenerator* Generator = nullptr;
};

void Run(int things, const std::filesystem::path& folder) {
  qe::CLevel level;
  level.SetId(L"level" + std::to_wstring(things));
  boost::intrusive_ptr<qe::CScene> room(new qe::CScene());
  room->SetId(L"room");
  level.InsertScene(room, nullptr);
  Clicks view;
  for (int i = 0; i < things; ++i) {
    Ptr thing(new qe::CImageObject());
    thing->SetId(L"thing" + std::to_wstring(i));
    thing->SetLuaScript("find()", qe::CBaseSceneObject::ScriptMouseClick);
    room->InsertObject(thing, nullptr);
    view.Things.push_back(thing);
  }
  qe::CObjectsBox box;
  qe::CLevelHintsGenerator generator(&level, &g_Cursor, &box, &view);
  view.Generator = &generator;
  qe::SetPlayerHintsFolder(folder.wstring());
  const auto start = std::chrono::steady_clock::now();
  const bool found = generator.Generate();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%2d things: %6u states in %8.3f s%s\n", things, generator.GetStatesCount(), seconds,
              found ? "" : " (no way found)");
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_hints";
  std::filesystem::create_directories(folder);
  for (int things : {10, 12, 14, 15}) Run(things, folder);
  std::filesystem::remove_all(folder);
  return 0;
}
