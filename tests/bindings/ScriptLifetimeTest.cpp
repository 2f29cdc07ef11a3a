// Whatever a script does with objects that native code owns, the worst it gets is an
// error report naming the class and method: destroyed timers, removed settings groups,
// moved key states, released hosts, nil renderers, and text written to XML.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Fixture.h"
#include "app/Application.h"
#include "app/ResourceManager.h"
#include "core/TimeManager.h"
#include "corvane/Convert.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/video/VideoSystem.h"
#include "sound/AudioManager.h"
#include "support/FakeAudioBackend.h"

namespace tarn::bindings::test {
namespace {

// Publishes native objects to the script as globals and collects the errors a chunk reports while
// checking that the chunk still runs to its end.
class ScriptLifetimeTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The fixture's time manager is published before any test runs, so every chunk can use the
    // global time.
    Publish("time", &time);
  }
  template <class T>
  void Publish(const char* name, T* object) {
    lua_State* L = host->GetLuaState();
    // The pointer is pushed as a script value of type T*, and lua_setglobal then pops it into the
    // named global.
    corvane::impl::PushValue<T*>(*host, L, static_cast<T*>(object));
    lua_setglobal(L, name);
  }
  // Runs a chunk that must run to its end; returns the errors it reported.
  std::vector<std::string> Report(const std::string& code) {
    // Cleared so only this chunk's errors are returned.
    errors.clear();
    // The appended line runs only if the chunk went on past every binding error, and the check of
    // finished below confirms it did.
    EXPECT_TRUE(host->Run(code + "\nfinished = true")) << code;
    std::vector<std::string> reported = errors;
    EXPECT_EQ(Eval("finished"), "true") << "the script goes on after a binding error: " << code;
    // Reset so the next Report does not see this chunk's finished.
    host->Run("finished = nil");
    return reported;
  }

  platform::CManualClock clock;
  // clock is declared before time, so it is built first and is already there when time takes it.
  core::CTimeManager time{clock};
};

TEST_F(ScriptLifetimeTest, ADestroyedTimerIsReportedNotRead) {
  struct Row {
    const char* destroy;
    const char* use;
    const char* error;
  };
  // Each row destroys a timer one way and then uses it once; exactly one error is expected, naming
  // the class and method, or the argument that was destroyed.
  const Row rows[] = {
      {"t.Destroy()", "t.GetTime()", "tarn.core.CTimer.GetTime: the object was destroyed."},
      {"time.RemoveTimer(t)", "t.SetK(2)", "tarn.core.CTimer.SetK: the object was destroyed."},
      {"t.Destroy()", "t.Destroy()", "tarn.core.CTimer.Destroy: the object was destroyed."},
      {"parent.Destroy()", "t.AttachTimer('x')", "tarn.core.CTimer.AttachTimer: the object was destroyed."},
      {"t.Destroy()", "time.RemoveTimer(t)", "tarn.core.CTimeManager.RemoveTimer: argument 1 (tarn.core.CTimer) was destroyed."},
  };
  for (const Row& row : rows) {
    // The trailing clause removes the parent through the manager so the next row can attach a new
    // 'parent'; the row that destroyed the parent must still report only one error.
    std::vector<std::string> reported =
        Report(std::string("parent = time.AttachTimer('parent', nil) t = parent.AttachTimer('t') ") + row.destroy +
               " " + row.use + " if parent.GetId then time.RemoveTimer(time.GetTimer('parent')) end");
    ASSERT_EQ(reported.size(), 1u) << row.use;
    EXPECT_EQ(reported[0], row.error) << row.use;
  }
}

// A timer's id is a string inside the timer: an iterator over it, and one made from that
// iterator, go with the timer.
TEST_F(ScriptLifetimeTest, AnIteratorOverADestroyedTimersIdIsReportedNotRead) {
  const std::vector<std::string> reported =
      Report("t = time.AttachTimer('timer', nil) it = t.GetId().begin() after = it + 1 "
             "copy = std.wstring.const_iterator(it) time.RemoveTimer(t) a = it.value b = after.value "
             "c = copy.value it = nil after = nil copy = nil collectgarbage()");
  ASSERT_EQ(reported.size(), 3u);
  for (const std::string& error : reported) EXPECT_EQ(error, "std.wstring.const_iterator.value: the object was destroyed.");
}

TEST_F(ScriptLifetimeTest, TheAudioManagersTimerDestroyedByAScript) {
  auto fake = std::make_shared<sound::test::FakeAudio>();
  // The audio manager is given a timer from the published time manager, which the script then
  // destroys; loading, playing, stopping and Update must still succeed.
  sound::CAudioManager audio{time.AttachTimer(L"AudioManager", nullptr),
                             std::make_unique<sound::test::CFakeAudioBackend>(fake), clock};
  EXPECT_TRUE(Run("time.GetTimer('AudioManager').Destroy()")) << LastError();
  const auto file = std::filesystem::temp_directory_path() / ("tarn_lifetime_" + std::to_string(getpid()) + ".ogg");
  // The file only needs to exist, since the fake back end never reads its bytes.
  std::ofstream(file) << "bytes the fake back end never reads";
  EXPECT_TRUE(audio.LoadSound(L"click", L"sound", platform::Utf8ToWide(file.string()), 4, false));
  Publish("audio", &audio);
  EXPECT_TRUE(Run("local id = audio.Play('click', 0, 100, 0, 1, 1) assert(id > 0) audio.Stop(id, 100)")) << LastError();
  audio.Update();
  std::filesystem::remove(file);
}

TEST_F(ScriptLifetimeTest, SettingsGroupsTheScriptDoesNotOwnAreNeverAdopted) {
  core::CApplication app;
  host = std::make_unique<lua::CLua>(L"bindings_test", false);  // publishes this application
  // The new host starts without the engine API, so it must be registered again.
  BindEngineApi(*host);
  // The application's settings belong to the application; wrapping them in a holder is expected to
  // be refused with one error.
  std::vector<std::string> reported = Report("kept = tarn.core.SettingsGroupPtrT(tarn.core.g_Application.GetSettings())");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("argument 1 (tarn.core.CSettings) can't be taken over"), std::string::npos)
      << reported[0];
  // Dropping the value that was refused must not free the application's settings.
  host->Run("kept = nil collectgarbage() collectgarbage()");
  // The child belongs to parent; RemoveChild frees it while the global child still refers to it,
  // so the later read must report a destroyed object.
  EXPECT_TRUE(Run(R"(
    local parent = tarn.core.SettingsGroupPtrT(tarn.core.CSettingsGroup('parent'))
    parent.AddChild(tarn.core.SettingsGroupPtrT(tarn.core.CSettingsGroup('child')), 'child')
    child = parent.GetChildRef('child', false)
    assert(tostring(child.GetId()) == 'child')
    parent.RemoveChild(child)
    collectgarbage() collectgarbage()
  )")) << LastError();
  std::vector<std::string> after = Report("local _ = child.GetId()");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], "tarn.core.CSettingsGroup.GetId: the object was destroyed.");

  // A group passed where a holder is expected is not taken over by a temporary holder for
  // the call either: not the application's, nor one the script owns.
  for (const char* group : {"tarn.core.g_Application.GetSettings()", "owned"}) {
    reported = Report(std::string("owned = tarn.core.CSettingsGroup('owned') "
                                  "parent = tarn.core.CSettingsGroup('parent') parent.AddChild(") + group + ", 'n')");
    ASSERT_EQ(reported.size(), 1u) << group;
    // AddChild needs a holder, so a plain group matches no overload, whoever owns the group.
    EXPECT_EQ(reported[0].rfind("Can't match method to call 'tarn.core.CSettingsGroup.AddChild'", 0), 0u) << reported[0];
    // owned is still alive after parent is collected and the application's settings still have no
    // child, so neither group was adopted.
    EXPECT_TRUE(Run("parent = nil collectgarbage() collectgarbage() assert(tostring(owned.GetId()) == 'owned') "
                    "assert(tarn.core.g_Application.GetSettings().GetFirstChildRef() == nil)"))
        << LastError();
  }
}

// A script may remove textures and fonts from the resource table, and collect surfaces,
// while pictures, text objects and its own values still point at them: those read nothing
// from then on, and using a value of a removed one is reported.
TEST_F(ScriptLifetimeTest, ResourcesRemovedByAScript) {
  core::CResourceManager resources;
  graphics::CAnimatedTexture texture;
  // An 8x4 texture stored as 'pic' and a font using it give the script values whose sizes it can
  // check.
  texture.SetSize(8, 4);
  resources.AddTexture(L"pic", texture);
  graphics::CFont font;
  font.Name = L"f";
  font.Texture = resources.GetTexture(L"pic");
  resources.AddFont(L"f", font);
  const std::filesystem::path png = std::filesystem::temp_directory_path() / ("tarn_lifetime_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(platform::video::SavePng(png.string(), {2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00u)}));
  Publish("resources", &resources);
  // The PNG path is handed to the script as the global png.
  lua_pushstring(host->GetLuaState(), png.string().c_str());
  lua_setglobal(host->GetLuaState(), "png");
  EXPECT_TRUE(Run(R"(
    image = tarn.graphics.CImage('pic')
    text = tarn.misc.anim.CTextObject()
    text.SetFont('f') text.SetBackImage('pic')
    texture = resources.GetTexture('pic')
    font = resources.GetFont('f')
    surface = resources.LoadSurface(png, false, true)
    assert(image.GetTextureSize().X == 8 and tostring(text.GetFontId()) == 'f' and font.Texture.GetWidth() == 8)
    assert(surface.GetWidth() == 2)
    resources.RemoveTexture('pic')
    assert(font.Texture == nil and image.GetTexture() == nil and image.GetTextureSize().X == 0)
    resources.RemoveFont(font)
    assert(text.GetFont() == nil and tostring(text.GetFontId()) == '')
    resources.CollectUnusedResources()
  )")) << LastError();
  // Values taken before removal are stale now; each use is reported once and in order.
  const std::vector<std::string> reported = Report("local _ = texture.GetWidth() _ = font.PixHeight _ = surface.GetWidth()");
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[0], "tarn.graphics.CAnimatedTexture.GetWidth: the object was destroyed.");
  EXPECT_EQ(reported[1], "tarn.graphics.CFont.PixHeight: the object was destroyed.");
  EXPECT_EQ(reported[2], "tarn.graphics.CSurface.GetWidth: the object was destroyed.");
  std::filesystem::remove(png);
}

TEST_F(ScriptLifetimeTest, AKeyStateHandleAfterTheKeysMoved) {
  // Ten key states are inserted at 100..1000; inserting one at 50 afterwards moves them, so the
  // handle to 500 is stale. A fresh FindKeyState still works, and deleting it leaves 11 - 1 = 10.
  EXPECT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    object = anim.CImageObject('none')
    local state = anim.CClipObjectState()
    for time = 100, 1000, 100 do assert(object.InsertKeyState(time, true, state, false)) end
    key = object.FindKeyState(500)
    assert(key.Time == 500)
    assert(object.InsertKeyState(50, true, state, false))
  )")) << LastError();
  std::vector<std::string> reported = Report("local _ = key.Time object.DeleteKeyState(key, false)");
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], "tarn.misc.anim.CClipObject.KeyState.Time: the object was destroyed.");
  EXPECT_EQ(reported[1],
            "tarn.misc.anim.CClipObject.DeleteKeyState: argument 1 (tarn.misc.anim.CClipObject.KeyState) was destroyed.");
  EXPECT_TRUE(Run("assert(object.DeleteKeyState(object.FindKeyState(500), false)) assert(object.EnumKeyStates() == 10)"))
      << LastError();
}

TEST_F(ScriptLifetimeTest, AHostReleasedWhileItRunsIsDeletedWhenItReturns) {
  // kept is a second reference from GetLua; the test expects it not to keep the host alive once
  // level is dropped.
  EXPECT_TRUE(Run(R"(
    level = tarn.lua.CLua('released_level', false)
    level.Run("function Drop() tarn = nil end")
    kept = tarn.lua.CLua.GetLua('released_level')
  )")) << LastError();
  lua::CLua* level = lua::CLua::GetLua(L"released_level");
  ASSERT_NE(level, nullptr);
  // The level host needs its own registration to reach tarn.lua.
  BindEngineApi(*level);
  // The level's own code makes the main host drop and collect it while it is running.
  EXPECT_TRUE(level->Run("tarn.lua.CLua.GetLua('bindings_test').Run('level = nil collectgarbage() collectgarbage()')"
                         " x = 1"));
  EXPECT_EQ(lua::CLua::GetLua(L"released_level"), nullptr) << "deleted once its Run returned";
  std::vector<std::string> reported = Report("local _ = kept.GetId()");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "tarn.lua.CLua.GetId: the object was destroyed.");
}

TEST_F(ScriptLifetimeTest, NilWhereARendererIsRequiredIsReported) {
  const char* calls[] = {
      "tarn.graphics.RenderRect(nil, tarn.misc.FloatRect(0, 0, 1, 1), tarn.graphics.Color())",
      "tarn.graphics.CParticleSystem(nil).Render(nil)",
      "tarn.graphics.CImage('none').Draw(nil)",
      "tarn.graphics.CImage('none').DrawTransformed(nil, tarn.misc.MatrixIdentity())",
      "tarn.misc.anim.CImageObject('none').Draw(nil)",
  };
  for (const char* call : calls) {
    // Each call passes nil where a renderer is needed; the last error must say that no overload
    // can be used.
    std::vector<std::string> reported = Report(std::string("local _ = ") + call);
    ASSERT_FALSE(reported.empty()) << call;
    EXPECT_NE(reported.back().find("Caused by: no one can be used."), std::string::npos) << call << reported.back();
  }
}

TEST_F(ScriptLifetimeTest, AttributeTextFromScriptsIsEscaped) {
  const auto file = std::filesystem::temp_directory_path() / ("tarn_lifetime_" + std::to_string(getpid()) + ".xml");
  const std::string path = file.string();
  // The attribute holds quotes, angle brackets and an ampersand; the value read back through the
  // settings reader must equal it, which only holds if the writer escaped them.
  EXPECT_TRUE(Run("local w = tarn.misc.CXmlWriter() local e = tarn.misc.CXmlElement(w, 'Root')"
                  " e.Attr('name', 'Bob \"the\" <Great> & co') e.Flush() assert(w.SaveToFile('" + path + "'))"))
      << LastError();
  EXPECT_TRUE(Run("local s = tarn.core.CSettings() assert(s.LoadXml('" + path + "'))"
                  " read = tostring(s.GetChild('Root', false).GetValue('name'))"))
      << LastError();
  EXPECT_EQ(Eval("read"), "Bob \"the\" <Great> & co");
  // The temporary file is removed once the text has been read back.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace tarn::bindings::test
