-- The sample game's start-up and its screens, in the host "main".
--
-- Native code calls, in this host:
--   Init()            once at start-up, before the fonts and pictures are loaded;
--   Run(quest)        once loading has ended, with the game quest (properties/quest.xml);
--   quest.OnClose()   when the player closes the window: true lets it close.
-- Everything else here is called by the windows of properties/gui.xml, whose
-- lua_overload_table names one of the tables below.
--
-- Methods of engine objects are called with a dot: window.GetWidget("play", true). A widget
-- found by id comes as a plain widget; __cast gives it its own class (Game.Widget).

local app = tarn.core.g_Application

Game = {
  quest = nil,       -- the game quest handed to Run
  screen = nil,      -- the main window shown
  windows = {},      -- the last window made of each id, kept alive while the engine may show it
  quitting = false,  -- the player said yes in the quit window
}

-- Builds the window whose definition in properties/gui.xml has this id. A window plays its
-- show and hide effects once, so a dialog is built anew for every showing.
function Game.LoadWindow(id)
  local settings = app.GetSettings()
  local window = tarn.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", id, true), settings.GetChild("GUITemplates", false))
  Game.windows[id] = window
  return window
end

-- The child widget of that id, as an object of its class (tarn.gui.CLabelWidget ...).
function Game.Widget(window, id, class)
  local held = window.GetWidget(id, true)
  if held == nil then return nil end
  return __cast(held.get(), class)
end

function Game.SetText(window, id, text)
  Game.Widget(window, id, tarn.gui.CLabelWidget).SetText(text)
end

function Game.PlaySound(id)
  app.GetAudioManager().Play(id, -2, -2, -2, -2, -2)
end

function Game.ShowScreen(window)
  Game.screen = window
  app.SetMainWindow(window)
end

-- A dialog over the screen; one at a time.
function Game.ShowDialog(window)
  Game.screen.AddChildWindow(window)
end

function Game.CloseDialog()
  Game.screen.RemoveChildWindow()
end

function Game.Profiles()
  return game.g_ProfileManager.Instance()
end

function Game.CurrentProfile()
  local profiles = Game.Profiles()
  if profiles.EnumProfiles() == 0 then return nil end
  return profiles.GetCurrentProfile()
end

-- A text typed by a player, or one whose "$" references were already read (an achievement's
-- title), to be shown by a label: a label reads "$" and a number as a text of
-- properties/strings.xml, so a "$" that the text holds is doubled.
function Game.Literal(text)
  return (text:gsub("%$", "$$"))
end

function Game.ProfileName()
  local profile = Game.CurrentProfile()
  return profile and tostring(profile.GetName()) or ""
end

function Init()
  dofile("scripts/window.lua")
  dofile("scripts/screens.lua")
end

function Run(gameQuest)
  Game.quest = gameQuest
  Game.PlaySound("music")
  MenuScreen.Show()
  if Game.CurrentProfile() == nil then ProfilesDialog.Show() end
end

quest = {}

-- The window's close button asks first; only the quit window's "Yes" lets it close.
function quest.OnClose()
  -- Before Run there is no screen to ask over, and nothing to save.
  if Game.quitting or Game.screen == nil then return true end
  QuitDialog.Show()
  return false
end
