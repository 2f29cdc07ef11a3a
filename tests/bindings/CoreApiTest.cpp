// The table "core": application, settings, timers, log channels.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "Fixture.h"
#include "app/Application.h"
#include "app/ResourceManager.h"
#include "corvane/Convert.h"
#include "graphics/AnimatedTexture.h"
#include "core/Settings.h"
#include "log/SubSystemLogClient.h"

namespace tarn::bindings::test {
namespace {

// The application reads the XDG folders from the environment, so they point at a per-test folder
// before the application is built. The application is made before ScriptTest::SetUp binds the
// engine, and TearDown destroys the host before the application.
class CoreApiTest : public ScriptTest {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("tarn_bindings_core_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    // The last argument of 1 overwrites any value the environment already had.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    app = std::make_unique<core::CApplication>();
    ScriptTest::SetUp();
  }
  void TearDown() override {
    ScriptTest::TearDown();
    app.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::unique_ptr<core::CApplication> app;
};

// SetDebugLevel(-1) reads back in the script as 4294967295. Natively the same level reads -1, so
// the script sees the value as an unsigned 32-bit number.
TEST_F(CoreApiTest, TheApplicationIsAConstantOfTheTable) {
  EXPECT_TRUE(Run(R"(
    local app = tarn.core.g_Application
    assert(app.GetDebugLevel() == tarn.core.CApplication.DebugNone)
    app.SetDebugLevel(7)
    assert(app.GetDebugLevel() == 7)
    app.SetDebugLevel(-1)
    assert(app.GetDebugLevel() == 4294967295)
    assert(__get_typeex(app.GetSettings()) == 'tarn.core.CSettings')
    assert(app.GetRenderer() == nil and app.GetAudioManager() == nil)
  )")) << LastError();
  EXPECT_EQ(app->GetDebugLevel(), -1);
}

// ObjectOf compares the native objects behind the script values: the application's log is the core
// channel, and the table function gives the script channel.
TEST_F(CoreApiTest, TheApplicationLogIsTheCoreChannelNotTheScriptChannel) {
  EXPECT_EQ(ObjectOf("tarn.core.g_Application.GetLog()"), &core::GetLog());
  EXPECT_EQ(ObjectOf("tarn.core.GetLog()"), &lua::GetLog());
  EXPECT_NE(&core::GetLog(), &lua::GetLog());
}

// With false as second argument, GetChild returns an empty group when nothing matches (id '', no
// attributes). The Ref lookups return nil instead. GetChildByAttributeRef matches on both the
// attribute name and its value.
TEST_F(CoreApiTest, SettingsLookupsGiveTheEmptyGroupOrNil) {
  EXPECT_TRUE(Run(R"(
    local settings = tarn.core.CSettings()
    local child = tarn.core.CSettingsGroup('child')
    child.AddValue('key', 'value')
    settings.AddChild(tarn.core.SettingsGroupPtrT(child), 'named')
    assert(settings.EnumChildren('child') == 1)
    local found = settings.GetChild('child', false)
    assert(tostring(found.GetValue('key')) == 'value' and found.IsValue('key'))
    assert(tostring(found.GetAttribute(0)) == 'key' and found.EnumAttributes() == 1)
    assert(tostring(settings.GetNamedChild('named', false).GetId()) == 'child')
    local missing = settings.GetChild('none', false)
    assert(tostring(missing.GetId()) == '' and missing.EnumAttributes() == 0)
    assert(settings.GetChildRef('none', false) == nil)
    assert(settings.GetChildByAttributeRef('child', 'key', 'value', false) ~= nil)
    assert(settings.GetChildByAttributeRef('child', 'key', 'other', false) == nil)
  )")) << LastError();
}

// The holder keeps the group alive after the script value that made it is collected, and it
// forwards the group's methods.
TEST_F(CoreApiTest, AGroupInAHolderOutlivesItsScriptValue) {
  EXPECT_TRUE(Run(R"(
    holder = tarn.core.SettingsGroupPtrT(tarn.core.CSettingsGroup('kept'))
    collectgarbage() collectgarbage()
    assert(tostring(holder.get().GetId()) == 'kept')
    assert(tostring(holder.GetId()) == 'kept', 'the holder answers the methods of its group')
  )")) << LastError();
}

// A group already in a holder can't seed a second holder. The error is reported and the first
// holder still owns the group after collection.
TEST_F(CoreApiTest, AGroupInAHolderIsNotTakenOverByAnotherHolder) {
  EXPECT_FALSE(Run(R"(
    first = tarn.core.SettingsGroupPtrT(tarn.core.CSettingsGroup('kept'))
    local second = tarn.core.SettingsGroupPtrT(first)
  )"));
  EXPECT_NE(LastError().find("can't be taken over"), std::string::npos) << LastError();
  EXPECT_TRUE(Run("collectgarbage() collectgarbage() assert(tostring(first.GetId()) == 'kept')")) << LastError();
}

// A lookup on settings gives a const group, which has no AddValue, so the call fails with an error
// naming the method.
TEST_F(CoreApiTest, ConstSettingsOnlyOfferConstMethods) {
  EXPECT_FALSE(Run("tarn.core.CSettings().GetChild('none', false).AddValue('a', 'b')"));
  EXPECT_NE(LastError().find("AddValue"), std::string::npos) << LastError();
}

TEST_F(CoreApiTest, TimersOfTheTimeManager) {
  // The root timer "main" is attached natively, so the script can find it and attach "scripted"
  // under it.
  app->GetTimeManager().AttachTimer(L"main", nullptr);
  EXPECT_TRUE(Run(R"(
    local manager = tarn.core.g_Application.GetTimeManager()
    local root = manager.GetTimer('main')
    local timer = manager.AttachTimer('scripted', root)
    assert(tostring(timer.GetId()) == 'scripted')
    timer.SetK(2) timer.SetTime(10) timer.Pause(true)
    assert(timer.GetK() == 2 and timer.GetTime() == 10 and timer.IsPaused())
    local child = timer.AttachTimer('child')
    assert(tostring(timer.GetChildTimer('child').GetId()) == 'child')
    local wrapper = tarn.core.CTimerWrapper(child)
    assert(tostring(wrapper.Get().GetId()) == 'child')
    manager.RemoveTimer(child)
    assert(wrapper.Get() == nil, 'the wrapper sees the timer go')
  )")) << LastError();
}

// The resource table hands scripts its textures read-only; copying one into a texture the
// script owns only reads it.
TEST_F(CoreApiTest, AResourceTextureCopiesIntoATextureOfTheScript) {
  // The manager and texture live on this test's stack and reach the script as a pointer global.
  // The 8 by 4 size and the single frame are what the copy must carry.
  core::CResourceManager resources;
  graphics::CAnimatedTexture texture;
  texture.SetSize(8, 4);
  texture.GetFrames().push_back({graphics::CTexture(), 5.0f});
  resources.AddTexture(L"pic", texture);
  lua_State* L = host->GetLuaState();
  corvane::impl::PushValue<core::CResourceManager*>(*host, L, &resources);
  lua_setglobal(L, "resources");
  EXPECT_TRUE(Run(R"(
    local copy = tarn.graphics.CAnimatedTexture()
    assert(resources.CreateTextureCopy(resources.GetTexture('pic'), copy))
    assert(copy.GetWidth() == 8 and copy.GetHeight() == 4 and copy.EnumFrames() == 1)
  )")) << LastError();
}

}  // namespace
}  // namespace tarn::bindings::test
