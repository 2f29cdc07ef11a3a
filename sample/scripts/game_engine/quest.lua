-- The level host "qe_level": the rules of a hidden-object level.
--
-- qe.StartLevel (called by scripts/main.lua) prepares this host and calls
-- quest.StartLevel(window, level, levelId, settings, playerName, unused, flag).
-- The scene widget then runs, for a click on an object or area of the scene, the object's
-- script s1 of properties/quest.xml (self is the object) between quest.SetModifyFlag(false)
-- and quest.GetModifyFlag(); wrong_click(pos) when nothing changed; clear_cursor() last.
-- The level window (lua_overload_table "LevelScreen") and the puzzle window
-- ("PuzzleDialog") run here too.

dofile("scripts/window.lua")

local app = tarn.core.g_Application

quest = {
  modified = false,
  found = 0,
  wanted = 0,
  score = 0,
}

Level = {}

local function MainHost()
  return tarn.lua.CLua.GetLua("main")
end

local function Widget(window, id, class)
  local held = window.GetWidget(id, true)
  return held and __cast(held.get(), class)
end

local function Cursor()
  return qe.g_Cursor.Instance()
end

-- While the hint generator plays the level ahead, clicks change only the level: no sound, no
-- status text, no achievement, no window.
local function Playing()
  return Level.generator == nil
end

local function Status(text)
  if Playing() then Widget(Level.window, "status", tarn.gui.CLabelWidget).SetText(text) end
end

-- For the scripts of the quest file: a line under the objects box, and one that counts the
-- things still to find.
Level.Say = Status
function Level.Left(text)
  Status(string.format("%s: %d left", text, quest.wanted - quest.found))
end

local function PlaySound(id)
  if Playing() then app.GetAudioManager().Play(id, -2, -2, -2, -2, -2) end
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
  -- Click areas stay invisible: the player finds them by looking.
  level.SetShowChildSceneAreas(false)
  Level.id = tostring(levelId)
  quest.found, quest.score = 0, 0
  Level.flights = {}
  Level.closeups = {}
  -- Object scripts run in this host; compiled scripts of an earlier level are stale.
  qe.g_LuaThreadManager.Instance().SetLua(tarn.lua.CLua.GetLua("qe_level"))
  qe.CSceneWidget.ClearScriptCache()
  Cursor().ClearCursor(true)
  Level.scene = Widget(window, "scene", qe.CSceneWidget)
  Level.box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  Widget(window, "box", qe.CObjectsBoxWidget).SetObjectsBox(Level.box)
  -- Added last, so drawn over everything: things flying to the box and the thing carried from
  -- it. It has no size, so it takes no clicks.
  Level.carried = tarn.gui.CLuaWidget("carried", 0, 0)
  Level.carried.SetLua("qe_level")
  Level.carried.SetOverloadTable("CarriedThing")
  window.AddWidget(Level.carried)
  Level.main = Level.MainScene()
  Level.ShowScene(Level.main)
  quest.wanted = Level.CountWanted()
  Level.GenerateHints()
  -- The level's start script (s2 of its element in properties/quest.xml).
  level.RunStartLevelScript()
  return 1
end

-- The id of the scene the level starts in: the one with flag 1 in the quest file.
function Level.MainScene()
  local scenes = Level.level.GetScenes()
  while not scenes.IsEnd() do
    local scene = scenes.Get()
    if scene.ReadFlag(qe.CScene.FlagMainScene) then return tostring(scene.GetId()) end
    scenes.Next()
  end
  return ""
end

-- The hint file: every way through the level, worked out once at the start by playing it.
function Level.GenerateHints()
  Level.generator = qe.CLevelHintsGenerator(Level.level, Cursor(), Level.box, Level.scene)
  Level.generator.Generate()
  Level.generator = nil
  Level.ShowScene(Level.main)
end

-- Shows a scene in place of the one shown, or, for a scene with flag 2, in a window of its own
-- over it; then runs the scene's script.
function Level.ShowScene(id)
  if Level.generator then
    Level.generator.SceneOpened(id)
    return
  end
  local scene = Level.level.GetSceneById(id)
  if scene.ReadFlag(qe.CScene.FlagSceneInNewWindow) then
    Level.OpenCloseup(scene)
  else
    Level.CloseCloseups()
    Level.scene.SetScene(scene)
  end
  scene.RunSceneScript()
end

-- A close-up is a scene widget of its own, a child of the level's scene widget (so that the
-- hints see it open); its template "closeup" gives it a frame and a close button.
function Level.OpenCloseup(scene)
  local templates = app.GetSettings().GetChild("GUITemplates", false)
  local closeup = qe.CSceneWidget("closeup", true, templates)
  closeup.SetCloseButtonText("Close")
  closeup.SetScene(scene)
  Level.scene.AddWidget(closeup)
  table.insert(Level.closeups, closeup)
end

function Level.IsOpen(id)
  for _, closeup in ipairs(Level.closeups) do
    if tostring(closeup.GetSceneId()) == id then return true end
  end
  return false
end

function Level.CloseCloseups()
  Level.scene.CloseChildScenes()
end

-- Where the scene holding the object is drawn: a close-up at its scene's offset, the main
-- scene at the corner of the level window.
function Level.Origin(object)
  for _, closeup in ipairs(Level.closeups) do
    local scene = closeup.GetScene()
    if scene.FindObjectById(object.GetId(), true, true) ~= nil then
      local offset = scene.GetOffset()
      return offset.X, offset.Y
    end
  end
  return 0, 0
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

-- The road of a click, as the scene widget runs it (see docs/authoring.md). ------------------

-- The thread manager calls ManageThreads every frame to run scripted sequences, and the scene
-- widget asks IsClikThread before every click whether one is running; this level has none.
function ManageThreads() end
function IsClikThread() return false end
function quest.SetModifyFlag(flag) quest.modified = flag end
function quest.GetModifyFlag() return quest.modified end
function quest.SetClickPos(pos) end
function quest.SetScriptObject(object) end
function pre_click_event() end
function wrone_item_click() end
function post_click_event() end
function empty_script_function() end
-- Runs the function compiled from an object's script, with the object as self.
function CreateScript(name, object) _G[name](object) end

-- A click that hit nothing or changed nothing.
function wrong_click(pos) PlaySound("wrong") end

-- Whatever the click was, the thing carried from the objects box goes back into it.
function clear_cursor() Cursor().ClearCursor(false) end

-- A close-up's close button was pressed (or CloseChildScenes closed it): it goes.
function quest._OnCloseScene(widget)
  local id = tostring(widget.GetSceneId())
  for i, closeup in ipairs(Level.closeups) do
    if tostring(closeup.GetSceneId()) == id then
      Level.scene.RemoveWidget(closeup)
      table.remove(Level.closeups, i)
      break
    end
  end
end
function quest.OnCloseScene(widget) end
function quest.OnLevelChanged() end

-- The level calls these when the pointer enters an object (its id, or its group's) or leaves
-- the last one, the hint generator when it rewrote the objects box or opened a main scene; the
-- pointer keeps its picture, and the box and the scene widget draw what they hold.
cursor_lua_widget = {}
function cursor_lua_widget.SetGameCursor(id) end
function cursor_lua_widget.DropGameCursor() end
objects_box_lua_widget = {}
function objects_box_lua_widget.UpdateCells() end
level_hints = {}
function level_hints._UpdateMainScene(scene) end

-- The scripts of the quest file's objects (s1). ---------------------------------------------

-- A found thing leaves the scene for the objects box.
function quest.Take(object)
  object.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
  quest.modified = true
  if Level.generator then
    Level.Land(object)
    Level.generator.ObjectTaken(object.GetId())
    return
  end
  Level.Fly(object)
  quest.found = quest.found + 1
  quest.score = quest.score + 100
  PlaySound("found")
  MainHost().Run("Achievements.Add('sharp_eyes', 1)")
  Status(string.format("%s found: %d left", tostring(object.GetHint()), quest.wanted - quest.found))
end

-- The box keeps what it holds: it takes a holder of the object.
function Level.Land(object)
  Level.box.InsertObject(qe.CBaseSceneObjectPtrT(object), nil)
end

-- A found thing flies from its place to the next free cell of the objects box (the widget "box"
-- of gui.xml: cells 92 wide from x 240, centred on y 656) and lands in the box on arrival.
local kFlightFrames = 15
function Level.Fly(object)
  local cell = Level.box.EnumObjects() + #Level.flights
  local x, y = Level.Origin(object)
  table.insert(Level.flights, {object = object, frame = 0, dx = x, dy = y, x = 240 + 92 * cell + 47, y = 656})
end

-- A way into another scene ("open:SCENE"). A close-up already open is not opened twice.
function quest.Open(area)
  local _, scene = Kind(area)
  if Level.generator == nil and Level.IsOpen(scene) then return end
  Level.ShowScene(scene)
  quest.modified = true
end

-- A place where a thing of the box is used ("use:ID"); action is what it does there:
-- s1="quest.Use(self, quest.OpenChest)".
function quest.Use(area, action)
  local _, wanted = Kind(area)
  local held = Cursor().GetCursorObject()
  if held == nil or tostring(held.GetId()) ~= wanted then
    Status(tostring(area.GetHint()))
    return
  end
  Level.box.RemoveObject(wanted)
  area.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagDisable)
  quest.modified = true
  action(area)
end

-- The key opens the chest, and the puzzle behind it ends the level.
function quest.OpenChest(area)
  local chest = Level.level.FindObjectById("chest", false, true)
  __cast(chest, qe.CSceneGroup).SetCurrent("open", true, 0, nil)
  if Level.generator then
    Level.generator.Minigame()
    Level.generator.LevelComplete()
    return
  end
  Status("The key fits: the chest opens.")
  PuzzleDialog.Show()
end

-- The lens mends the telescope, which finds the comet: the end of the level.
function quest.FitLens(area)
  local telescope = Level.level.FindObjectById("telescope", false, true)
  __cast(telescope, qe.CSceneGroup).SetCurrent("lensed", true, 0, nil)
  if Level.generator then
    Level.generator.LevelComplete()
    return
  end
  Level.level.FindObjectById("comet", false, true).ClearObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
  PlaySound("found")
  Status("The lens fits: a comet crosses the window!")
  quest.score = quest.score + 500
  Level.Finish(true)
end

-- The open chest: the puzzle again, after the player gave it up.
function quest.Reopen(chest)
  if Level.generator then return end
  PuzzleDialog.Show()
  quest.modified = true
end

-- The next step on a shortest way through the level, from the hint file.
function Level.Hint()
  local id = qe.CLevelHints(Level.level, Level.box, Level.scene).GetHintObject()
  local target = tostring(id) ~= "" and Level.level.FindObjectById(id, false, true)
  Status(target and "Hint: " .. tostring(target.GetHint()) or "No hint here: look around the room.")
end

function Level.Finish(won)
  MainHost().Run(string.format("Level.Finished(%s, %d)", tostring(won), quest.score))
end

LevelScreen = ScriptedWindow({})

function LevelScreen.OnChildAction(window, action, sender)
  action = tostring(action)
  if sender == nil then return end
  local id = tostring(sender.GetId())
  if action == "object_selected" then
    -- A thing taken from the objects box follows the pointer until the next click.
    local object = __cast(sender, qe.CObjectsBoxWidget).GetSelectedObject()
    if object ~= nil then
      Cursor().SetCursorObject(object)
      Cursor().SetObjectWidth(object.GetSize().X)  -- at its own size
    end
    return
  end
  if action ~= "pressed" then return end
  if id == "hint" then
    Level.Hint()
  elseif id == "menu" then
    Level.Finish(false)
  end
end

-- The layer over the level window that draws the things flying to the box and the carried
-- thing at the pointer; every other event goes on to the window's own behaviour.
CarriedThing = {}
function CarriedThing.__CreateInstance() return "" end
function CarriedThing.DoDraw(widget, renderer)
  for _, flight in ipairs(Level.flights) do
    local t = flight.frame / kFlightFrames
    local eased = t * (2 - t)
    local from = flight.object.GetPos()
    renderer.PushState()
    renderer.ApplyMatrix(tarn.misc.MatrixTranslation(flight.dx + (flight.x - from.X - flight.dx) * eased,
                                                     flight.dy + (flight.y - from.Y - flight.dy) * eased))
    flight.object.DrawGame(renderer)
    renderer.PopState()
  end
  Cursor().Draw(renderer)
  return true
end
function CarriedThing.DoUpdate(widget)
  for _, flight in ipairs(Level.flights) do flight.frame = flight.frame + 1 end
  while Level.flights[1] and Level.flights[1].frame >= kFlightFrames do
    Level.Land(table.remove(Level.flights, 1).object)
    -- The level's script s1, run each time a found thing lands in the box.
    Level.level.RunLevelScript()
  end
  return false
end
for _, name in ipairs({"OnChildAction", "OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown",
                       "OnMouseUp", "OnDoubleClick", "OnMouseWheel"}) do
  CarriedThing[name] = function() return false end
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
