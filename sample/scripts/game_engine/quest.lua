-- The level host "qe_level": the rules of a hidden-object level.
--
-- qe.StartLevel (called by scripts/main.lua) prepares this host and calls
-- quest.StartLevel(window, level, levelId, settings, playerName, unused, flag).
-- The scene widget then calls, for a click on the scene:
--   quest.SetModifyFlag(false), quest.SetClickPos(pos), quest.on_mouse_click(object),
--   quest.GetModifyFlag(); wrong_click(pos) when nothing changed; clear_cursor() last.
-- The level window (lua_overload_table "LevelScreen") and the puzzle window
-- ("PuzzleDialog") run here too.

dofile("scripts/window.lua")

local app = tarn.core.g_Application

quest = {
  modified = false,
  clickPos = nil,
  found = 0,
  wanted = 0,
  score = 0,
}

Level = {}

-- Some builds publish only part of the quest engine's classes; the level then runs on what is
-- there: without scene classes the scene stays empty and the chest still opens the puzzle.
local function Published(name)
  return qe[name] ~= nil
end

local function MainHost()
  return tarn.lua.CLua.GetLua("main")
end

local function Widget(window, id, class)
  local held = window.GetWidget(id, true)
  return held and __cast(held.get(), class)
end

local function Status(text)
  Widget(Level.window, "status", tarn.gui.CLabelWidget).SetText(text)
end

local function PlaySound(id)
  app.GetAudioManager().Play(id, -2, -2, -2, -2, -2)
end

local function LoadWindow(id)
  local settings = app.GetSettings()
  local window = tarn.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", id, true), settings.GetChild("GUITemplates", false))
  Level.keep = Level.keep or {}
  table.insert(Level.keep, window)
  return window
end

-- What the quest file's user data says an object is: "find", "use:ID" or "open:SCENE".
local function Kind(object)
  local data = tostring(object.GetUserData())
  local kind, argument = data:match("^(%a+):?(.*)$")
  return kind or "", argument or ""
end

function quest.StartLevel(window, level, levelId, settings, playerName, unused, flag)
  Level.window = window
  Level.level = level
  Level.id = tostring(levelId)
  quest.found, quest.score = 0, 0
  if Published("CSceneWidget") and Published("CObjectsBox") then
    Level.scene = Widget(window, "scene", qe.CSceneWidget)
    Level.box = qe.CObjectsBox()
    Widget(window, "box", qe.CObjectsBoxWidget).SetObjectsBox(Level.box)
    Level.ShowScene("study")
    quest.wanted = Level.CountWanted()
    -- The hint file: every way through the level, worked out once at the start.
    if Published("CLevelHintsGenerator") then
      local ok, generator = pcall(qe.CLevelHintsGenerator, level, qe.g_Cursor.Instance(), Level.box, Level.scene)
      if ok and generator.Generate() then Level.hints = generator end
    end
    Status(string.format("Find the things of the study: %d left", quest.wanted))
  else
    Status("Find the key, then open the chest.")
  end
  return 1
end

function Level.ShowScene(id)
  Level.scene.SetScene(Level.level.GetSceneById(id))
end

-- The things to find on every scene of the level.
function Level.CountWanted()
  local count = 0
  local scenes = Level.level.GetScenes()
  while not scenes.IsEnd() do
    local objects = scenes.Get().GetObjects()
    while not objects.IsEnd() do
      if Kind(objects.Get()) == "find" then count = count + 1 end
      objects.Next()
    end
    scenes.Next()
  end
  return count
end

function quest.SetModifyFlag(flag) quest.modified = flag end
function quest.GetModifyFlag() return quest.modified end
function quest.SetClickPos(pos) quest.clickPos = pos end

-- A click on an object of the scene.
function quest.on_mouse_click(object)
  local kind, argument = Kind(object)
  if kind == "find" then
    quest.Take(object)
  elseif kind == "open" then
    Level.ShowScene(argument)
    quest.modified = true
  elseif kind == "use" then
    local held = qe.g_Cursor.Instance().GetCursorObject()
    if held ~= nil and tostring(held.GetId()) == argument then
      Level.box.RemoveObject(argument)
      qe.g_Cursor.Instance().ClearCursor(true)
      Level.OpenChest()
      quest.modified = true
    else
      Status(tostring(object.GetHint()))
    end
  end
end

-- A found thing leaves the scene for the objects box.
function quest.Take(object)
  object.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
  -- The box keeps what it holds: it takes a holder of the object.
  Level.box.InsertObject(qe.CBaseSceneObjectPtrT(object), nil)
  quest.found = quest.found + 1
  if Level.hints then Level.hints.ObjectTaken(tostring(object.GetId())) end
  quest.score = quest.score + 100
  quest.modified = true
  PlaySound("found")
  MainHost().Run("Achievements.Add('sharp_eyes', 1)")
  Status(string.format("%s found: %d left", tostring(object.GetHint()), quest.wanted - quest.found))
end

-- A thing of the objects box was taken: it follows the pointer until used.
function quest.on_box_take(object)
  qe.g_Cursor.Instance().SetCursorObject(object)
end

function quest.on_show_scene(scene) end

-- A click that changed nothing. Without scene classes, the chest is found by its place.
function wrong_click(pos)
  if not Published("CSceneWidget") and pos.X >= 120 and pos.X < 340 and pos.Y >= 420 and pos.Y < 550 then
    Level.OpenChest()
    return
  end
  PlaySound("wrong")
end

function clear_cursor() end

-- The scene widget asks before every click whether a scripted sequence is running; clicks then
-- do nothing. Nothing here runs such sequences.
function IsClikThread() return false end

function Level.OpenChest()
  if Level.chestOpen then return end
  Level.chestOpen = true
  if Published("CSceneGroup") then
    local chest = Level.level.FindObjectById("chest", true, true)
    if chest ~= nil then chest.SetCurrent("open", true, 0, nil) end
  end
  PuzzleDialog.Show()
end

function Level.Hint()
  if not Published("CLevelHints") or Level.hints == nil then
    Status("No hint here: look around the room.")
    return
  end
  local ok, hints = pcall(qe.CLevelHints, Level.level, Level.box, Level.scene)
  local target = ok and tostring(hints.GetHintObject()) or ""
  Status(target == "" and "No hint here: look around the room." or "Look for the " .. target)
end

function Level.Finish(won)
  MainHost().Run(string.format("Level.Finished(%s, %d)", tostring(won), quest.score))
end

LevelScreen = ScriptedWindow({})

function LevelScreen.OnChildAction(window, action, sender)
  if tostring(action) ~= "pressed" or sender == nil then return end
  local id = tostring(sender.GetId())
  if id == "hint" then
    Level.Hint()
  elseif id == "menu" then
    Level.Finish(false)
  end
end

-- The puzzle: a 3 x 3 board of stars; a press toggles a star and its neighbours. ----------

Puzzle = {lit = {}}
PuzzleDialog = ScriptedWindow({})

function PuzzleDialog.Show()
  PuzzleDialog.window = PuzzleDialog.window or LoadWindow("puzzle")
  Level.window.AddChildWindow(PuzzleDialog.window)
end

function PuzzleDialog.OnChildAction(window, action, sender)
  action = tostring(action)
  if action == "end_game" then
    Level.window.RemoveChildWindow()
    quest.score = quest.score + 500
    MainHost().Run("Achievements.Add('star_lighter', 1)")
    Level.Finish(true)
  elseif action == "pressed" and tostring(sender.GetId()) == "giveup" then
    Level.window.RemoveChildWindow()
    Level.chestOpen = false
  end
end

local function Toggle(index)
  local row, column = math.floor(index / 3), index % 3
  for _, d in ipairs({{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) do
    local r, c = row + d[1], column + d[2]
    if r >= 0 and r < 3 and c >= 0 and c < 3 then
      local i = r * 3 + c
      Puzzle.lit[i] = not Puzzle.lit[i]
    end
  end
end

function Puzzle.Show(board)
  for i = 0, 8 do
    local star = board.GetWidget("on" .. i, true)
    if Puzzle.lit[i] then star.RemFlags(tarn.gui.CBaseWidget.FlagHidden) else star.AddFlags(tarn.gui.CBaseWidget.FlagHidden) end
  end
end

-- Called once the board is loaded: every star lit but for two crosses.
function Puzzle.OnLoad(board)
  for i = 0, 8 do Puzzle.lit[i] = true end
  Toggle(0)
  Toggle(8)
  board.SetGroupScriptName("Puzzle.")
  board.SetOnMouseDownScriptName("OnMouseDown")
  Puzzle.Show(board)
end

function Puzzle.OnMouseDown(board, pos, button, modifiers, broadcast)
  if broadcast then return false end
  local column, row = math.floor(pos.X / 96), math.floor(pos.Y / 96)
  if column < 0 or column > 2 or row < 0 or row > 2 then return false end
  Toggle(row * 3 + column)
  PlaySound("click")
  Puzzle.Show(board)
  for i = 0, 8 do
    if not Puzzle.lit[i] then return true end
  end
  board.SetGameResult(1)
  board.OnEndGame()
  return true
end
