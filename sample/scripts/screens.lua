-- The screens and dialogs of the host "main": menu, players, options, records, quit, and the
-- order of the levels with the word between them.
-- Each table is the lua_overload_table of a window in properties/gui.xml; the window calls
-- OnChildAction(window, action, sender) when a child acts, for a button with "pressed".

local app = tarn.core.g_Application

local function Pressed(action, sender)
  if tostring(action) ~= "pressed" or sender == nil then return nil end
  return tostring(sender.GetId())
end

-- The menu -----------------------------------------------------------------------------------

MenuScreen = ScriptedWindow({})

function MenuScreen.Show()
  MenuScreen.window = MenuScreen.window or Game.LoadWindow("menu")
  MenuScreen.Refresh()
  Game.ShowScreen(MenuScreen.window)
end

function MenuScreen.Refresh()
  local name = Game.ProfileName()
  Game.SetText(MenuScreen.window, "greeting", name == "" and "" or "Good evening, " .. Game.Literal(name))
end

function MenuScreen.OnChildAction(window, action, sender)
  local id = Pressed(action, sender)
  if id == "play" then
    if Game.CurrentProfile() == nil then return ProfilesDialog.Show() end
    Level.Play()
  elseif id == "players" then
    ProfilesDialog.Show()
  elseif id == "options" then
    OptionsDialog.Show()
  elseif id == "records" then
    RecordsDialog.Show()
  elseif id == "quit" then
    QuitDialog.Show()
  end
end

-- Players: type a name, make a new player, switch or delete ------------------------------------

ProfilesDialog = ScriptedWindow({})

function ProfilesDialog.Show()
  ProfilesDialog.window = Game.LoadWindow("profiles")
  ProfilesDialog.Refresh()
  Game.ShowDialog(ProfilesDialog.window)
  -- The name field has the keys from the start.
  ProfilesDialog.window.SetChildFocused(Game.Widget(ProfilesDialog.window, "name", tarn.gui.CEditWidget))
end

function ProfilesDialog.Refresh()
  local window = ProfilesDialog.window
  local profiles = Game.Profiles()
  local names = {}
  -- The list has room for three lines: five names at most (from the current player's on when it is
  -- further down), then how many more there are.
  local count = profiles.EnumProfiles()
  local first = math.max(0, math.min((ProfilesDialog.Place(Game.ProfileName()) or 0), count - 5))
  for i = first, math.min(count, first + 5) - 1 do table.insert(names, tostring(profiles.GetProfile(i).GetName())) end
  if count > #names then table.insert(names, string.format("and %d more", count - #names)) end
  local current = Game.ProfileName()
  Game.SetText(window, "current", current == "" and "Type a name (Latin, Greek, Cyrillic)" or "Playing: " .. Game.Literal(current))
  Game.SetText(window, "list", Game.Literal(table.concat(names, ", ")))
  MenuScreen.Refresh()
end

-- Makes a player of the name typed, when it is a name no player has yet.
function ProfilesDialog.Create(window)
  local profiles = Game.Profiles()
  local edit = Game.Widget(window, "name", tarn.gui.CEditWidget)
  local name = tostring(edit.GetText())
  if game.IsValidProfileName(name) and profiles.GetProfile(name) == nil then
    profiles.CreateProfile(name, true)
    profiles.Save()
    edit.SetText("")
  else
    Game.PlaySound("wrong")
  end
  window.SetChildFocused(edit)
end

-- The place of the player of that name among the players, nil for none.
function ProfilesDialog.Place(name)
  local profiles = Game.Profiles()
  for i = 0, profiles.EnumProfiles() - 1 do
    if tostring(profiles.GetProfile(i).GetName()) == name then return i end
  end
  return nil
end

-- The place of the current player among the players, nil for none. Found by GUID: two players
-- may share a name (in a saves.xml edited by hand), and Next must reach every one of them.
function ProfilesDialog.CurrentPlace()
  local current = Game.CurrentProfile()
  if current == nil then return nil end
  local profiles, guid = Game.Profiles(), tostring(current.GetGUID())
  for i = 0, profiles.EnumProfiles() - 1 do
    if tostring(profiles.GetProfile(i).GetGUID()) == guid then return i end
  end
  return nil
end

function ProfilesDialog.OnChildAction(window, action, sender)
  local id = Pressed(action, sender)
  local profiles = Game.Profiles()
  if id == "create" then
    ProfilesDialog.Create(window)
  elseif id == "next" and profiles.EnumProfiles() > 0 then
    -- The player after the current one; with no current player, the first.
    local place = ProfilesDialog.CurrentPlace() or -1
    profiles.SetCurrentProfile((place + 1) % profiles.EnumProfiles())
    profiles.Save()
  elseif id == "delete" and Game.CurrentProfile() ~= nil then
    -- The player in the deleted one's place (or the one before, for the last) plays on.
    local place = ProfilesDialog.Place(Game.ProfileName())
    profiles.DeleteProfile(Game.ProfileName())
    if profiles.EnumProfiles() > 0 then profiles.SetCurrentProfile(math.min(place, profiles.EnumProfiles() - 1)) end
    profiles.Save()
  elseif id == "done" and Game.CurrentProfile() ~= nil then
    Game.CloseDialog()
    return
  elseif id == "done" then
    -- No player yet: the dialog stays, and says what it needs.
    Game.PlaySound("wrong")
  end
  ProfilesDialog.Refresh()
end

-- Enter makes the player, Escape closes the dialog as Done does (not without a player); the
-- other keys go to the name field.
local kEnter, kEscape = 13, 27
function ProfilesDialog.OnKeyDown(window, key, modifiers, keyData, broadcast)
  if key == kEnter then
    ProfilesDialog.Create(window)
    ProfilesDialog.Refresh()
    return true
  elseif key == kEscape then
    if Game.CurrentProfile() ~= nil then
      Game.CloseDialog()
    else
      Game.PlaySound("wrong")
    end
    return true
  end
  return window.SuperOnKeyDown(key, modifiers, keyData, broadcast)
end

-- Options: volumes, full screen, the game's cursor -------------------------------------------

OptionsDialog = ScriptedWindow({})

function OptionsDialog.Show()
  OptionsDialog.window = Game.LoadWindow("options")
  local window = OptionsDialog.window
  local options = game.g_GameOptions.Instance()
  -- Sliders run from 0 to 1; the options keep volumes from 0 to 100.
  Game.Widget(window, "sound", tarn.gui.CSliderWidget).SetValue(options.GetSoundVolume() / 100, false)
  Game.Widget(window, "music", tarn.gui.CSliderWidget).SetValue(options.GetMusicVolume() / 100, false)
  Game.Widget(window, "full_screen", tarn.gui.CCheckboxWidget).Check(options.GetFullScreenMode(), false)
  Game.Widget(window, "cursors", tarn.gui.CCheckboxWidget).Check(options.IsCustomCursors(), false)
  Game.ShowDialog(window)
end

function OptionsDialog.OnChildAction(window, action, sender)
  local options = game.g_GameOptions.Instance()
  local id = tostring(sender.GetId())
  action = tostring(action)
  local slider = __cast(sender, tarn.gui.CSliderWidget)
  local checkbox = __cast(sender, tarn.gui.CCheckboxWidget)
  if action == "value_changed" and id == "sound" then
    options.SetSoundVolume(slider.GetValue() * 100)
    options.ApplyMusicChanges()
  elseif action == "value_changed" and id == "music" then
    options.SetMusicVolume(slider.GetValue() * 100)
    options.ApplyMusicChanges()
  elseif action == "check_changed" and id == "full_screen" then
    options.SetFullScreenMode(checkbox.IsChecked())
    options.ApplyOptionsChanges()
  elseif action == "check_changed" and id == "cursors" then
    options.SetCustomCursors(checkbox.IsChecked())
    options.ApplyOptionsChanges()
  elseif Pressed(action, sender) == "ok" then
    -- The working copy becomes the player's options, then everything is written.
    options.UpdateLocalSettings()
    options.Save()
    Game.CloseDialog()
  end
end

-- Records and achievements -------------------------------------------------------------------

RecordsDialog = ScriptedWindow({})

function RecordsDialog.Show()
  RecordsDialog.window = Game.LoadWindow("records")
  local lines = {}
  local records = game.g_RecordTable.Instance().GetRecords()
  while not records.IsEnd() and #lines < 5 do
    local record = records.Get()
    if record.Score > 0 then
      table.insert(lines, string.format("%d.  %s   %d", #lines + 1, Game.Literal(tostring(record.Name)), record.Score))
    end
    records.Next()
  end
  Game.SetText(RecordsDialog.window, "table", #lines == 0 and "No records yet." or table.concat(lines, "\n"))
  Game.SetText(RecordsDialog.window, "achievements", Achievements.Describe())
  Game.ShowDialog(RecordsDialog.window)
end

function RecordsDialog.OnChildAction(window, action, sender)
  if Pressed(action, sender) == "ok" then Game.CloseDialog() end
end

Achievements = {}

-- The player's achievements, one line each: title and progress.
function Achievements.Describe()
  local profile = Game.CurrentProfile()
  if profile == nil then return "" end
  local achievements = game.g_Achievements.Instance()
  local progress = achievements.GetProfileAchievements(profile)
  local lines = {}
  for _, id in ipairs({"first_night", "sharp_eyes", "star_lighter", "stargazer"}) do
    local settings = achievements.GetAchievementSettings(id)
    local mark = progress.IsCompleted(id) ~= 0 and "*" or " "
    local title = Game.Literal(tostring(settings.Title))
    table.insert(lines, string.format("%s %s  %d/%d", mark, title, progress.GetProgress(id), settings.MaxProgress))
  end
  return table.concat(lines, "\n")
end

-- Adds progress to an achievement of the current player and saves it; an achievement just
-- earned shows at the top of the screen.
function Achievements.Add(id, amount)
  local profile = Game.CurrentProfile()
  if profile == nil then return end
  local achievements = game.g_Achievements.Instance()
  local progress = achievements.GetProfileAchievements(profile)
  local earned = progress.IsCompleted(id) == 0 and progress.AddProgress(id, amount) ~= 0
  achievements.SaveProfilesAchievements()
  if earned then Toast.Show(achievements.GetAchievementSettings(id)) end
end

-- The game's clock for what the screens time: the timer "main" stands still while the game is in
-- the background, so a notice shown then is still there when the player comes back.
local function GameNow()
  return app.GetTimeManager().GetTimer("main").GetTime()
end

-- The widget "toast" of gui.xml over the screen for a few seconds. Toasts that come while one
-- shows stack under it, each leaving at its own time; a script widget on the screen counts the
-- time and marks each toast dead, so that the screen drops it.
Toast = {shown = {}}
local kToastTime, kToastStep = 3000, 92

function Toast.Show(achievement)
  local settings = app.GetSettings()
  local toast = tarn.gui.CImageWidget("", "toast", 0, 0)
  toast.Load(settings.GetChildByAttribute("image_widget", "id", "toast", true), settings.GetChild("GUITemplates", false))
  -- The panel's picture keeps its corners, as a window's background does.
  toast.GetImage().SetFlags(tarn.graphics.CImage.FlagBoxImage + tarn.graphics.CImage.FlagIntDest)
  Game.Widget(toast, "image", tarn.gui.CImageWidget).SetImage(achievement.Image)
  Game.SetText(toast, "title", Game.Literal(tostring(achievement.Title)))
  Toast.Forget()
  local slot = Toast.FreeSlot()
  local offset = toast.GetOffset()
  toast.SetOffset(offset.X, offset.Y + slot * kToastStep)
  if Toast.screen == nil then
    local timer = tarn.gui.CLuaWidget("toast_timer", 0, 0)
    timer.SetLua("main")
    timer.SetOverloadTable("Toast")
    Game.screen.AddWidget(timer)
    Toast.screen, Toast.timer = Game.screen, timer
  end
  table.insert(Toast.shown, {widget = toast, slot = slot, ends = GameNow() + kToastTime})
  Game.screen.AddWidget(toast)
end

-- The toasts of a screen no longer shown go with their timer, should that screen come back.
function Toast.Forget()
  if Toast.screen == Game.screen then return end
  for _, shown in ipairs(Toast.shown) do shown.widget.AddFlags(tarn.gui.CBaseWidget.FlagDead) end
  if Toast.timer then Toast.timer.AddFlags(tarn.gui.CBaseWidget.FlagDead) end
  Toast.shown, Toast.screen, Toast.timer = {}, nil, nil
end

-- The first place from the top that no toast shown takes.
function Toast.FreeSlot()
  local taken = {}
  for _, shown in ipairs(Toast.shown) do taken[shown.slot] = true end
  local slot = 0
  while taken[slot] do slot = slot + 1 end
  return slot
end

function Toast.__CreateInstance() return "" end
function Toast.DoDraw() return false end
function Toast.DoUpdate(widget)
  local now = GameNow()
  for i = #Toast.shown, 1, -1 do
    if now >= Toast.shown[i].ends then
      Toast.shown[i].widget.AddFlags(tarn.gui.CBaseWidget.FlagDead)
      table.remove(Toast.shown, i)
    end
  end
  return false
end
for _, name in ipairs({"OnChildAction", "OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown",
                       "OnMouseUp", "OnDoubleClick", "OnMouseWheel"}) do
  Toast[name] = function() return false end
end

-- Quit ------------------------------------------------------------------------------------------

QuitDialog = ScriptedWindow({})

-- The quit window takes the place of the dialog on the screen (a word between levels, the
-- puzzle), and "No" brings that back.
function QuitDialog.Show()
  local under = Game.screen.GetChildWindow()
  -- A screen without a dialog gives an empty holder, whose get() is nil.
  if under.get() ~= nil and tostring(under.GetId()) == "quit" then return end
  QuitDialog.under = under.get() ~= nil and under or nil
  QuitDialog.window = Game.LoadWindow("quit")
  Game.ShowDialog(QuitDialog.window)
end

function QuitDialog.OnChildAction(window, action, sender)
  local id = Pressed(action, sender)
  if id == "yes" then
    Game.quitting = true
    if Level.host and Game.screen ~= MenuScreen.window then Level.host.Run("Level.Save()") end
    Game.Profiles().Save()
    app.Shutdown()
  elseif id == "no" then
    Game.CloseDialog()
    if QuitDialog.under then Game.ShowDialog(QuitDialog.under) end
  end
end

-- The levels: their own host runs them (scripts/game_engine/quest.lua) ---------------------------

Level = {}

-- The levels of properties/quest.xml in the order they are played, and the achievement that
-- finishing each one gives.
Level.order = {"study", "tower"}
Level.achievement = {study = "first_night", tower = "stargazer"}

-- The place of a level in the order, nil for none.
local function Place(id)
  for i, level in ipairs(Level.order) do
    if level == id then return i end
  end
  return nil
end

local function NextLevel(id)
  return Level.order[(Place(id) or #Level.order) + 1]
end

-- Play goes on at the player's step (the level to play next), where the player left it when
-- Menu left the level; without a step (or with a level the game no longer has) a new game
-- starts, with its own id, so that the record table keeps one line for the whole game.
function Level.Play()
  local profile = Game.CurrentProfile()
  local step = tostring(profile.GetStep())
  local resume = profile.GetLevelState() == game.CProfile.LevelStateTypeInGame
  if Place(step) == nil then
    step = Level.order[1]
    resume = false
    profile.SetGameGUID(game.misc.CreateGUIDString())
    profile.SetPointsCount(0)
    profile.SetStep(step)
    profile.SetStepType(game.CProfile.GameStepTypeLevel)
  end
  Level.Start(step, resume)
end

-- Starts a level of the quest in the host "qe_level" and shows its screen; with resume, the
-- level comes back as the player's save file kept it. From now on the player is in this level:
-- a game ended from outside comes back to it.
function Level.Start(id, resume)
  Game.CurrentProfile().SetLevelState(game.CProfile.LevelStateTypeInGame)
  Game.Profiles().Save()
  Level.host = Level.host or tarn.lua.CLua("qe_level", false)
  Level.id = id
  -- Each start plays a fresh copy: playing changes the level (things found, the chest open).
  Level.current = Game.quest.GetLevelById(id).Clone()
  local window = Game.LoadWindow("level")
  Game.ShowScreen(window)
  local saveFile = Game.CurrentProfile().GetSaveFileName()
  qe.StartLevel(Level.host, window, Level.current, id, app.GetSettings(), "", Game.ProfileName(), saveFile,
                resume == true)
end

-- Called by the level host when the level is over (won or left). A level won moves the
-- player's step on, adds the points to the game's record and gives the level's achievement.
function Level.Finished(won, score)
  local profile = Game.CurrentProfile()
  if not won or profile == nil then return MenuScreen.Show() end
  local next = NextLevel(Level.id)
  profile.SetLevelStepAvailable(Level.id)
  profile.SetPointsCount(profile.GetPointsCount() + score)
  profile.SetStep(next or "")
  profile.SetLevelState(next and game.CProfile.LevelStateTypeNew or game.CProfile.LevelStateTypeFinished)
  game.g_RecordTable.Instance().AddRecord(profile, profile.GetPointsCount())
  game.g_RecordTable.Instance().Save()
  Achievements.Add(Level.achievement[Level.id], 1)
  Game.Profiles().Save()
  DoneDialog.Show(next, score, profile.GetPointsCount())
end

-- Between two levels, and at the end of the game ---------------------------------------------

DoneDialog = ScriptedWindow({})

local kDoneTexts = {
  study = {"Well done!", "Everything is found, and the chest's stars are lit.\nOn to the tower: its telescope waits."},
  tower = {"The night is over", "The comet is back in the sky,\nand the study keeps its secrets."},
}

function DoneDialog.Show(next, score, total)
  DoneDialog.window = Game.LoadWindow("done")
  DoneDialog.next = next
  local texts = kDoneTexts[Level.id]
  Game.SetText(DoneDialog.window, "title", texts[1])
  Game.SetText(DoneDialog.window, "text", string.format("%s\n\nPoints: %d    Score: %d", texts[2], score, total))
  Game.ShowDialog(DoneDialog.window)
end

-- Continue: the next level, or after the last one the menu with the records.
function DoneDialog.OnChildAction(window, action, sender)
  if Pressed(action, sender) ~= "continue" then return end
  Game.CloseDialog()
  if DoneDialog.next then
    Level.Start(DoneDialog.next, false)
  else
    MenuScreen.Show()
    RecordsDialog.Show()
  end
end
