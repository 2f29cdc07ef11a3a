// The hints of "qe": the generator that writes a level's hint file and the reader that
// answers from it, both working on the scene widget that shows the main scene.
#include <string>
#include <utility>
#include <vector>

#include "bindings/Registration.h"
#include "qe/Cursor.h"
#include "qe/Level.h"
#include "qe/LevelHints.h"
#include "qe/LevelHintsGenerator.h"
#include "qe/ObjectsBox.h"
#include "qe/QuestApiClasses.h"
#include "qe/SceneWidget.h"

namespace qe::api {
namespace {

using corvane::impl::GenericClass;
using tarn::bindings::ScriptClass;
using ObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;
using ObjectPairT = std::pair<ObjectPtrT, ObjectPtrT>;

// What a script hands to a generator or a reader lives as long as that object, so that
// a script dropping its own references cannot leave it pointing at freed memory.
struct KeptObjects {
  // Each member holds a reference while the owning generator or reader exists and releases it when
  // that object is destroyed.
  boost::intrusive_ptr<CLevel> Level;
  // Left null for a reader, which takes no cursor.
  boost::intrusive_ptr<CCursor> Cursor;
  boost::intrusive_ptr<CObjectsBox> Box;
  boost::intrusive_ptr<CSceneWidget> View;
};

class ScriptHintsGenerator : public CLevelHintsGenerator {
 public:
  // Base classes are built before members, so the base gets its raw pointers from the argument;
  // m_Kept then holds a reference to each for the object's life.
  explicit ScriptHintsGenerator(const KeptObjects& kept)
      : CLevelHintsGenerator(kept.Level.get(), kept.Cursor.get(), kept.Box.get(), kept.View.get()), m_Kept(kept) {}

 private:
  // Copied from the argument, adding a reference to each non-null pointer.
  KeptObjects m_Kept;
};

class ScriptLevelHints : public CLevelHints {
 public:
  // Same arrangement as the generator, without a cursor.
  explicit ScriptLevelHints(const KeptObjects& kept)
      : CLevelHints(kept.Level.get(), kept.Box.get(), kept.View.get()), m_Kept(kept) {}

 private:
  KeptObjects m_Kept;
};

// The scene widget is what clicks: without one the search tries nothing, and would report a
// level that it never played as one that cannot be completed.
CLevelHintsGenerator* MakeGenerator(CLevel* level, CCursor* cursor, CObjectsBox* box, CSceneWidget* view) {
  // All four must be non-null; one check covers them, and its message names all four.
  if (!level || !cursor || !box || !view)
    corvane::RaiseError("CLevelHintsGenerator: a level, a cursor, a box and a scene widget are required");
  // Building KeptObjects from raw pointers takes a reference on each, and the generator's own copy
  // then keeps those objects.
  return new ScriptHintsGenerator(KeptObjects{level, cursor, box, view});
}

CLevelHints* MakeReader(CLevel* level, CObjectsBox* box, CSceneWidget* view) {
  // Only the level is checked: box and view may be null, and the cursor is always null.
  if (!level) corvane::RaiseError("CLevelHints: a level is required");
  return new ScriptLevelHints(KeptObjects{level, nullptr, box, view});
}

// The entry named "()" documents the factory's arguments; the one with an empty name documents the
// class.
const corvane::Doc kGeneratorDocs[] = {
    {"",
     "works out a level's hints ahead of play by trying every click, and writes the level's hint file; the level "
     "scripts report what a click did through its recorders"},
    {"()", "(level, cursor, objects box, scene widget of the main scene)"},
    {"Generate", "plays the level through; true when a way to complete it was found and the hint file written"},
    {"SceneOpened", "recorder: the click opened the scene of that id"},
    {"IsSceneOpened", "true when the scene of that id is open in the state being tried"},
    {"LevelComplete", "recorder: the click completed the level"},
    {"Minigame", "recorder: the click started a mini-game"},
    {"ObjectTaken", "recorder: the click took the object of that id into the box"},
    {"GetStatesCount", "the number of distinct game states found"},
};

GenericClass* GeneratorClass() {
  auto* cls = new ScriptClass<CLevelHintsGenerator>("CLevelHintsGenerator");
  cls->Document(corvane::Docs(kGeneratorDocs));
  // Scripts create generators through MakeGenerator, so they get the derived class that keeps its
  // objects.
  cls->Factory(&MakeGenerator);
  // Methods bind to the base class, which the object returned by the factory derives from.
  cls->Method("Generate", &CLevelHintsGenerator::Generate).Method("SceneOpened", &CLevelHintsGenerator::SceneOpened);
  cls->Method("LevelComplete", &CLevelHintsGenerator::LevelComplete);
  cls->Method("Minigame", &CLevelHintsGenerator::Minigame);
  cls->Method("ObjectTaken", &CLevelHintsGenerator::ObjectTaken);
  cls->Method("IsSceneOpened", &CLevelHintsGenerator::IsSceneOpened);
  cls->Method("GetStatesCount", &CLevelHintsGenerator::GetStatesCount);
  return cls;
}

const corvane::Doc kReaderDocs[] = {
    {"",
     "a level's hints during play, read from its hint file: what to click next, what can be taken, what each click "
     "does"},
    {"()", "(level, objects box, scene widget of the main scene)"},
    {"ActionCanApply ActionMinigame ActionMiniscene ActionCompleteLevel ActionTaken",
     "what a click does, the index of its list in GetObjectActions: uses a box object, starts a mini-game, opens a "
     "close-up, completes the level, takes an object"},
    {"ObjectPairsT", "a list of object pairs"},
    {"ObjectsActionsT", "one list of object pairs per action (Action...)"},
    {"ObjectsT", "a list of objects"},
    {"GetHintObject", "the id of the object to click next, for the hint"},
    {"GetPossibleTakeObjects", "fills an ObjectsT with the objects that can be taken now"},
    {"GetObjectActions", "fills an ObjectsActionsT with the clicks possible now, one list per action"},
};

GenericClass* ReaderClass() {
  auto* cls = new ScriptClass<CLevelHints>("CLevelHints");
  cls->Document(corvane::Docs(kReaderDocs));
  // Same factory pattern as the generator, with the action values published as enums.
  cls->Factory(&MakeReader);
  // The action values double as indices into the lists that GetObjectActions fills.
  cls->Enum("ActionCanApply", CLevelHints::ActionCanApply).Enum("ActionMinigame", CLevelHints::ActionMinigame);
  cls->Enum("ActionMiniscene", CLevelHints::ActionMiniscene);
  cls->Enum("ActionCompleteLevel", CLevelHints::ActionCompleteLevel);
  cls->Enum("ActionTaken", CLevelHints::ActionTaken);
  cls->Method("GetHintObject", &CLevelHints::GetHintObject);
  cls->Method("GetPossibleTakeObjects", &CLevelHints::GetPossibleTakeObjects);
  cls->Method("GetObjectActions", &CLevelHints::GetObjectActions);
  return cls;
}

// A pair of the reader's lists: its two objects read as objects, so that "none" reads as nil.
CBaseSceneObject* PairFirst(const ObjectPairT& pair) { return pair.first.get(); }
CBaseSceneObject* PairSecond(const ObjectPairT& pair) { return pair.second.get(); }
// Assigning a raw pointer adds a reference, so the pair keeps the object alive; a null object
// empties that side.
void SetPairFirst(ObjectPairT& pair, CBaseSceneObject* object) { pair.first = object; }
void SetPairSecond(ObjectPairT& pair, CBaseSceneObject* object) { pair.second = object; }

const corvane::Doc kObjectPairDocs[] = {
    {"",
     "a pair of objects: for ActionCanApply the box object (first) and the object it is used on (second); for the "
     "other actions the object to click (first) and nil"},
    {"()", "(): both nil; (first, second): the two objects"},
    {"first", "the first object, nil for none"},
    {"second", "the second object, nil for none"},
};

GenericClass* ObjectPairClass() {
  auto* cls = new corvane::impl::CustomClass<ObjectPairT>("ObjectPairT");
  cls->Document(corvane::Docs(kObjectPairDocs));
  // A pair can be made empty or from two holders.
  cls->Constructor<>().Constructor<const ObjectPtrT&, const ObjectPtrT&>();
  cls->Property("first", &PairFirst, &SetPairFirst).Property("second", &PairSecond, &SetPairSecond);
  return cls;
}

// The containers the reader fills: objects, pairs of objects, and one list of pairs per action.
corvane::LuaNamespace* ReaderScope() {
  // Named like the reader class, so the pair class and the containers are published in its scope.
  auto* scope = corvane::MakeNamespace("CLevelHints");
  scope->AddClass(ObjectPairClass());
  scope->AddNamespace(corvane::impl::BindVector<ObjectPairT>("ObjectPairsT"));
  // A vector of pair lists, with one inner list per action index.
  scope->AddNamespace(corvane::impl::BindVector<std::vector<ObjectPairT>>("ObjectsActionsT"));
  // Plain holders of objects, as GetPossibleTakeObjects fills them.
  scope->AddNamespace(corvane::impl::BindVector<ObjectPtrT>("ObjectsT"));
  return scope;
}

}  // namespace

void AddHintClasses(corvane::LuaNamespace& table) {
  table.AddClass(GeneratorClass());
  table.AddClass(ReaderClass());
  table.AddNamespace(ReaderScope());
}

}  // namespace qe::api
