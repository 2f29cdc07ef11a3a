-- The level host "qe_level": the rules of a hidden-object level.
--
-- qe.StartLevel (called by scripts/main.lua) prepares this host and calls
-- quest.StartLevel(window, level, levelId, settings, playerName, saveFile, resume).
-- The scene widget then runs, for a click on an object or area of the scene, the object's
-- script s1 of properties/quest.xml (self is the object) between quest.SetModifyFlag(false)
-- and quest.GetModifyFlag(); wrong_click(pos) when nothing changed; clear_cursor() last.
-- The level window (lua_overload_table "LevelScreen") and the puzzle window
-- ("PuzzleDialog") run here too.
--
-- The rules: each room lists the things to find ("find" and "take" in the quest file); a
-- found thing is struck out on the list, and a "take" thing goes into the objects box, to be
-- used on a place ("use:ID"). The level is won when every thing of its lists is found and
-- every "story" picture shows. Ways out ("open:SCENE") turn the pointer into a hand; the hint
-- shows a glow where to look, and charges again over a time the player sees.
--
-- Every find, use and move of the puzzle is written to the player's save file as it happens, so
-- a game ended from outside (a log-out, a kill) loses nothing the player saw.

dofile("scripts/window.lua")

local app = tarn.core.g_Application
local Flags = qe.CBaseSceneObject

quest = {
  modified = false,
  score = 0,
}

Level = {}

-- How long the hint takes to charge, how long a click on nothing flickers, how many quick
-- misses hold clicks back and for how long, and how long the level's last picture stays before
-- the level ends (ms).
local kHintCharge = 15000
local kMissFlicker = 400
local kMisses, kMissWindow, kMissHold = 3, 2000, 1500
local kLastLook = 2500
local kListLines = 6

-- The level's clock: the game's timer "main", which stands still while the game is in the
-- background and counts a stall of the whole program as half a second at most, as the clips do.
-- (The time manager's own GetTime runs on through both: a hint would charge behind the player's
-- back.)
local gameTimer = app.GetTimeManager().GetTimer("main")
local function Now()
  return gameTimer.GetTime()
end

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

-- A text of the quest file: "$" and a number name a text of properties/strings.xml.
local function Text(text)
  return tostring(tarn.misc.g_StringTable.Instance().FormatByStringsID(tostring(text)))
end

-- While the hint generator plays the level ahead, clicks change only the level: no sound, no
-- status text, no achievement, no window.
local function Playing()
  return Level.generator == nil
end

local function Status(text)
  if Playing() then Widget(Level.window, "status", tarn.gui.CLabelWidget).SetText(Text(text)) end
end
-- For the scripts of the quest file: a line under the list.
Level.Say = Status

local function PlaySound(id)
  if Playing() then app.GetAudioManager().Play(id, -2, -2, -2, -2, -2) end
end

-- What the quest file's user data says an object is: "find", "take", "story", "use:ID" or
-- "open:SCENE".
local function Kind(object)
  local data = tostring(object.GetUserData())
  local kind, argument = data:match("^(%a+):?(.*)$")
  return kind or "", argument or ""
end

local function IsThing(object)
  local kind = Kind(object)
  return kind == "find" or kind == "take"
end

local function Removed(object)
  return object.ReadObjectFlag(Flags.ObjectFlagRemoved)
end

local function Id(object)
  return tostring(object.GetId())
end

local function IsCloseup(scene)
  return scene.ReadFlag(qe.CScene.FlagSceneInNewWindow)
end

-- Looks the level up once: every object, group child and area in the order of the quest file
-- (the order of the hint file's states and of the save file), the scene of each, the things of
-- the lists, the story pictures and the ways out of each scene.
function Level.Index()
  Level.objects, Level.sceneOf, Level.things, Level.stories, Level.exits = {}, {}, {}, {}, {}
  local function Add(object, scene)
    table.insert(Level.objects, object)
    Level.sceneOf[Id(object)] = scene
    local kind = Kind(object)
    if IsThing(object) then table.insert(Level.things, object) end
    if kind == "story" then table.insert(Level.stories, object) end
    if kind == "open" then table.insert(Level.exits[scene], object) end
  end
  local scenes = Level.level.GetScenes()
  while not scenes.IsEnd() do
    local scene = tostring(scenes.Get().GetId())
    Level.exits[scene] = {}
    local objects = scenes.Get().GetObjects()
    while not objects.IsEnd() do
      local object = objects.Get()
      Add(object, scene)
      if object.GetType() == Flags.GroupType then
        local children = __cast(object, qe.CSceneGroup).GetChilds()
        while not children.IsEnd() do
          Add(children.Get(), scene)
          children.Next()
        end
      end
      objects.Next()
    end
    local areas = scenes.Get().GetAreas()
    while not areas.IsEnd() do
      Add(areas.Get(), scene)
      areas.Next()
    end
    scenes.Next()
  end
end

-- Starting and leaving -----------------------------------------------------------------------

function quest.StartLevel(window, level, levelId, settings, playerName, saveFile, resume)
  Level.window = window
  Level.level = level
  -- The areas' outlines stay invisible: the arrows of the scenes show the ways out.
  level.SetShowChildSceneAreas(false)
  Level.id = tostring(levelId)
  Level.saveFile = tostring(saveFile)
  quest.score = 0
  Level.flights, Level.marks, Level.closeups, Level.misses, Level.listed = {}, {}, {}, {}, {}
  Level.hintAt, Level.holdUntil, Level.endAt, Level.missAt = Now(), 0, nil, nil
  Level.charging, Level.lit, Level.hinted = false, nil, nil
  -- Object scripts run in this host; compiled scripts of an earlier level are stale.
  qe.g_LuaThreadManager.Instance().SetLua(tarn.lua.CLua.GetLua("qe_level"))
  qe.CSceneWidget.ClearScriptCache()
  Cursor().ClearCursor(true)
  Level.scene = Widget(window, "scene", qe.CSceneWidget)
  Level.box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  Widget(window, "box", qe.CObjectsBoxWidget).SetObjectsBox(Level.box)
  -- Added last, so drawn over everything: things flying to the box, the glow of a hint, the
  -- marks of a click on nothing and the thing carried from the box. It has no size, so it
  -- takes no clicks.
  Level.overlay = tarn.gui.CLuaWidget("overlay", 0, 0)
  Level.overlay.SetLua("qe_level")
  Level.overlay.SetOverloadTable("Overlay")
  window.AddWidget(Level.overlay)
  Level.Index()
  Level.main = Level.MainScene()
  if resume then Level.Restore() end
  if Level.IsWon() then
    -- Kept while its last picture showed: it ends as won.
    Level.endAt = Now() + kLastLook
  else
    Level.GenerateHints()
  end
  Level.ShowScene(Level.main)
  -- The level's start script (s2 of its element in properties/quest.xml): its instruction,
  -- which a level already won has no use for.
  if not Level.IsWon() then level.RunStartLevelScript() end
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

-- The hint file: every way through the level from here, worked out by playing it ahead. The
-- generator gives the objects box back in the order of the quest file; the player's order of a
-- resumed level is put back after it.
function Level.GenerateHints()
  local held = {}
  for i = 0, Level.box.EnumObjects() - 1 do table.insert(held, tostring(Level.box.GetObject(i).Item.GetId())) end
  Level.generator = qe.CLevelHintsGenerator(Level.level, Cursor(), Level.box, Level.scene)
  Level.scene.SetScene(Level.level.GetSceneById(Level.main))
  Level.generator.Generate()
  Level.generator = nil
  Level.box.Clear()
  for _, id in ipairs(held) do Level.Land(Level.level.FindObjectById(id, true, true)) end
end

-- Menu: the level stays in the player's save file, and Play brings it back.
function Level.Leave()
  -- A level already won ends as won.
  if Level.endAt then
    Level.endAt = nil
    return Level.Finish(true)
  end
  Level.Save()
  Level.Finish(false)
end

-- Writes the level to the player's save file: found things, opened places, the objects box,
-- the scene shown, the points, the hint's charge and the puzzle's board. The writer replaces
-- the file whole or not at all, so a game ended while it writes keeps the last save.
function Level.Save()
  if not Playing() then return end
  local writer = tarn.misc.CXmlWriter(true)
  local root = tarn.misc.CXmlElement(writer, "Progress")
  root.Attr("level", Level.id)
  root.Attr("scene", Level.main)
  root.Attr("score", tostring(quest.score))
  root.Attr("hint", tostring(math.floor(math.max(0, Level.hintAt - Now()))))
  if Level.lit then root.Attr("board", Puzzle.Board()) end
  for _, object in ipairs(Level.objects) do
    local element = tarn.misc.CXmlElement(root, "object")
    element.Attr("id", Id(object))
    element.Attr("flags", tostring(object.GetObjectFlags()))
    element.Flush()
  end
  local function Boxed(object)
    local element = tarn.misc.CXmlElement(root, "box")
    element.Attr("id", tostring(object.GetId()))
    element.Flush()
  end
  for i = 0, Level.box.EnumObjects() - 1 do Boxed(Level.box.GetObject(i).Item) end
  -- A thing still flying has left the scene: it is kept as the box's, where it lands.
  for _, flight in ipairs(Level.flights) do Boxed(flight.object) end
  root.Flush()
  writer.SaveToFile(Level.saveFile)
end

-- Brings back what Level.Save kept, when it kept this level.
function Level.Restore()
  local file = tarn.core.CSettings()
  if not file.LoadXml(Level.saveFile) then return end
  local root = file.GetChild("Progress", false)
  if tostring(root.GetValue("level")) ~= Level.id then return end
  -- A scene the level no longer has (the quest file was edited since), or a close-up, leaves the
  -- player in the level's main scene.
  local scene = Level.level.GetSceneById(tostring(root.GetValue("scene")))
  if scene ~= nil and not IsCloseup(scene) then Level.main = tostring(scene.GetId()) end
  -- Only a whole number of points that a profile can hold: a damaged or edited save gives none.
  local score = tonumber(tostring(root.GetValue("score")))
  quest.score = (score and score >= 0 and score < 2 ^ 31 and score == math.floor(score)) and score or 0
  -- At most a full charge: a damaged or edited save never holds the hint back longer.
  Level.hintAt = Now() + math.min(kHintCharge, math.max(0, tonumber(tostring(root.GetValue("hint"))) or 0))
  Puzzle.SetBoard(tostring(root.GetValue("board")))
  -- Flags are matched by id, so a save outlives an edit of the quest file: an object the save
  -- does not name keeps the flags the quest gives it.
  local saved = {}
  local element = root.GetFirstChildRef()
  while element ~= nil do
    local id = tostring(element.GetValue("id"))
    if tostring(element.GetId()) == "box" then
      Level.Land(Level.level.FindObjectById(id, true, true))
    else
      saved[id] = tonumber(tostring(element.GetValue("flags")))
    end
    element = element.GetNextSiblingRef()
  end
  for _, object in ipairs(Level.objects) do
    local flags = saved[Id(object)]
    if flags then object.SetObjectFlags(flags) end
  end
end

-- Tells the host "main" that the level is over, won or left.
function Level.Finish(won)
  MainHost().Run(string.format("Level.Finished(%s, %d)", tostring(won), quest.score))
end

-- Scenes -------------------------------------------------------------------------------------

-- Shows a scene in place of the one shown, or, for a scene with flag 2, in a window of its own
-- over it; then runs the scene's script.
function Level.ShowScene(id)
  if Level.generator then
    Level.generator.SceneOpened(id)
    return
  end
  local scene = Level.level.GetSceneById(id)
  -- What was said about the scene left behind is not said of this one.
  Status("")
  if IsCloseup(scene) then
    Level.OpenCloseup(scene)
  else
    Level.CloseCloseups()
    Level.scene.SetScene(scene)
    Level.main = id
    Level.marks, Level.listed = {}, {}
    Level.Save()
  end
  Level.ShowList()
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

-- The close-up open over the main scene, nil for none.
function Level.OpenedCloseup()
  return Level.closeups[#Level.closeups]
end

function Level.CloseCloseups()
  Level.scene.CloseChildScenes()
end

-- The open close-up that shows the object, nil for the main scene.
local function CloseupOf(object)
  for _, closeup in ipairs(Level.closeups) do
    if closeup.GetScene().FindObjectById(object.GetId(), true, true) ~= nil then return closeup end
  end
  return nil
end

-- Where the scene holding the object is drawn: a close-up at its scene's offset, the main
-- scene at the corner of the level window.
function Level.Origin(object)
  local closeup = CloseupOf(object)
  if closeup == nil then return 0, 0 end
  local offset = closeup.GetScene().GetOffset()
  return offset.X, offset.Y
end

-- Where an object of a shown scene is on the screen.
function Level.ScreenPos(object)
  local x, y = Level.Origin(object)
  local pos = object.GetPos()
  return x + pos.X, y + pos.Y
end

-- Plays a clip at an object; one played in a close-up goes with it.
function Level.PlayAt(id, object)
  local x, y = Level.ScreenPos(object)
  local closeup = CloseupOf(object)
  Level.Play(id, x, y, closeup and tostring(closeup.GetSceneId()))
end

-- The list of things to find -------------------------------------------------------------------

-- The things of a room's list: its own, and those of the close-ups its places open.
function Level.ListOf(sceneId)
  local rooms = {[sceneId] = true}
  for _, exit in ipairs(Level.exits[sceneId]) do
    local _, target = Kind(exit)
    if IsCloseup(Level.level.GetSceneById(target)) then rooms[target] = true end
  end
  local things = {}
  for _, thing in ipairs(Level.things) do
    if rooms[Level.sceneOf[Id(thing)]] then table.insert(things, thing) end
  end
  return things
end

-- The rooms' names on the list, texts of properties/strings.xml.
Level.roomNames = {study = "$135", garden = "$136", observatory = "$137", balcony = "$138"}

-- Lines for what the level still needs beyond this room: how many things each other room
-- still hides, and once every thing is found, the story pictures still to show.
function Level.Elsewhere()
  local lines, left = {}, 0
  local scenes = Level.level.GetScenes()
  while not scenes.IsEnd() do
    local scene = tostring(scenes.Get().GetId())
    if not IsCloseup(scenes.Get()) then
      local count = 0
      for _, thing in ipairs(Level.ListOf(scene)) do
        if not Removed(thing) then count = count + 1 end
      end
      left = left + count
      if scene ~= Level.main and count > 0 then
        table.insert(lines, string.format("%s: %d more", Text(Level.roomNames[scene] or scene), count))
      end
    end
    scenes.Next()
  end
  if left == 0 then
    for _, story in ipairs(Level.stories) do
      if story.ReadObjectFlag(Flags.ObjectFlagHidden) then table.insert(lines, Text(story.GetHint())) end
    end
  end
  return lines
end

-- Writes the list under the scene: the room's things still to find (the one just found struck
-- out until the next find or the next room), then what the level needs elsewhere.
function Level.ShowList(found)
  local listed, shown = {}, {}
  local function List(thing)
    table.insert(listed, thing)
    shown[Id(thing)] = true
  end
  for _, thing in ipairs(Level.listed) do
    if not Removed(thing) or Id(thing) == found then List(thing) end
  end
  for _, thing in ipairs(Level.ListOf(Level.main)) do
    if #listed >= kListLines then break end
    if not shown[Id(thing)] and not Removed(thing) then List(thing) end
  end
  Level.listed = listed
  local lines = {}
  for _, thing in ipairs(listed) do table.insert(lines, {text = Text(thing.GetHint()), struck = Removed(thing)}) end
  for _, text in ipairs(Level.Elsewhere()) do table.insert(lines, {text = text, elsewhere = true}) end
  local font = app.GetResourceManager().GetFont("sans")
  for i = 1, kListLines do
    local label = Widget(Level.window, "item" .. i, tarn.gui.CLabelWidget)
    local strike = Widget(Level.window, "strike" .. i, tarn.gui.CImageWidget)
    local line = lines[i] or {text = ""}
    label.SetText(line.text)
    -- A line wider than its place ("Observatory: 14 more") is drawn smaller, so that it stays
    -- on the list; a line of the first column may run on where the second has nothing.
    local width, room = font.GetStringWidth(line.text), label.GetSize().X
    if i <= 3 and lines[i + 3] == nil then room = 2 * room + 10 end
    label.SetFontScale(width > room and room / width or 1)
    if line.struck then
      label.SetColor(tarn.graphics.Color(150, 140, 120, 255))
      strike.SetSize(math.min(width, room), 2)
      strike.RemFlags(tarn.gui.CBaseWidget.FlagHidden)
    else
      label.SetColor(line.elsewhere and tarn.graphics.Color(100, 70, 130, 255) or tarn.graphics.Color(40, 30, 24, 255))
      strike.AddFlags(tarn.gui.CBaseWidget.FlagHidden)
    end
  end
end

-- Whether every thing of the level is found and every story picture shows.
function Level.IsWon()
  for _, thing in ipairs(Level.things) do
    if not Removed(thing) then return false end
  end
  for _, story in ipairs(Level.stories) do
    if story.ReadObjectFlag(Flags.ObjectFlagHidden) then return false end
  end
  return true
end

-- After each step: a level won ends, once its last picture has been seen.
function Level.CheckWon()
  if not Level.IsWon() then return end
  if Level.generator then
    Level.generator.LevelComplete()
    return
  end
  Level.endAt = Now() + kLastLook
end

-- The road of a click, as the scene widget runs it (see docs/authoring.md). ------------------

-- The thread manager calls ManageThreads every frame to run scripted sequences, and the scene
-- widget asks IsClikThread before every click whether one is running. Here clicks wait once
-- the level is won, while its last picture shows.
function ManageThreads() end
function IsClikThread()
  return Playing() and Level.endAt ~= nil
end
-- After quick misses the painting takes no clicks for a moment; ways out and buttons still do.
function Level.Held()
  return Playing() and Now() < Level.holdUntil
end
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

-- A click that hit nothing or changed nothing: the pointer flickers, and a few quick misses
-- hold the painting's clicks back for a moment, so that clicking everywhere does not find things.
function wrong_click(pos)
  if not Playing() or Level.Held() then return end
  PlaySound("wrong")
  local now = Now()
  Level.missAt = now
  table.insert(Level.misses, now)
  while Level.misses[1] and Level.misses[1] < now - kMissWindow do table.remove(Level.misses, 1) end
  if #Level.misses >= kMisses then
    Level.misses = {}
    Level.holdUntil = now + kMissHold
    Status("Too many clicks: look first, then click.")
  end
end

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
  for i = #Level.marks, 1, -1 do
    if Level.marks[i].closeup == id then table.remove(Level.marks, i) end
  end
  Status("")
end
function quest.OnCloseScene(widget) end
function quest.OnLevelChanged() end

-- The level calls these when the pointer enters an object (its id, or its group's) or leaves
-- the last one; the level window turns the pointer into a hand over a way out. The hint
-- generator calls the other two when it rewrote the objects box or opened a main scene.
cursor_lua_widget = {}
function cursor_lua_widget.SetGameCursor(id) Level.pointed = tostring(id) end
function cursor_lua_widget.DropGameCursor() Level.pointed = nil end
objects_box_lua_widget = {}
function objects_box_lua_widget.UpdateCells() end
level_hints = {}
function level_hints._UpdateMainScene(scene) end

-- The scripts of the quest file's objects (s1). ---------------------------------------------

-- A thing of the list is found: it leaves the scene; a "take" thing flies to the objects box.
function quest.Find(object)
  if Level.Held() then return end
  object.RaiseObjectFlag(Flags.ObjectFlagRemoved)
  quest.modified = true
  local take = Kind(object) == "take"
  if Level.generator then
    if take then
      Level.Land(object)
      Level.generator.ObjectTaken(object.GetId())
    end
    Level.CheckWon()
    return
  end
  Level.PlayAt("found", object)
  if take then Level.Fly(object) end
  quest.score = quest.score + 100
  PlaySound("found")
  MainHost().Run("Achievements.Add('sharp_eyes', 1)")
  Status(Text(object.GetHint()) .. (take and ": into the box." or ": found."))
  Level.ShowList(Id(object))
  Level.CheckWon()
  Level.Save()
end

-- The box keeps what it holds: it takes a holder of the object.
function Level.Land(object)
  Level.box.InsertObject(qe.CBaseSceneObjectPtrT(object), nil)
end

-- A thing taken flies from its place to the next free cell of the objects box (the widget
-- "box" of gui.xml: cells 72 wide from x 584, centred on y 659) and lands in the box on arrival.
local kFlightTime = 240
function Level.Fly(object)
  local cell = Level.box.EnumObjects() + #Level.flights
  local x, y = Level.Origin(object)
  table.insert(Level.flights, {object = object, start = Now(), dx = x, dy = y, x = 584 + 72 * cell + 37, y = 659})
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
  if Level.Held() then return end
  local _, wanted = Kind(area)
  local held = Cursor().GetCursorObject()
  if held == nil or tostring(held.GetId()) ~= wanted then
    Status(area.GetHint())
    return
  end
  Level.box.RemoveObject(wanted)
  area.RaiseObjectFlag(Flags.ObjectFlagDisable)
  quest.modified = true
  action(area)
  Level.CheckWon()
  Level.Save()
end

local function Group(id)
  return __cast(Level.level.FindObjectById(id, false, true), qe.CSceneGroup)
end

-- The key opens the chest, and the puzzle inside shows; the puzzle may be left and opened
-- again from the chest. While the generator plays ahead, the level changes exactly as in play,
-- so that every state the player reaches is one of its states.
function quest.OpenChest(area)
  Group("chest").SetCurrent("open", true, 0, nil)
  if Level.generator then return end
  Status("The key fits: the chest opens.")
  PuzzleDialog.Show()
end

-- The open chest: the puzzle again, while its stars are not lit. Played ahead, the puzzle is
-- won at once.
function quest.Reopen(chest)
  if not Group("chest").IsCurrent("open") then return end
  quest.modified = true
  if Level.generator then
    Level.generator.Minigame()
    Level.StarsLit()
    return
  end
  PuzzleDialog.Show()
end

-- The puzzle was won: the chest shows its stars, the level's story step.
function Level.StarsLit()
  Group("chest").SetCurrent("stars", true, 0, nil)
  if Playing() then
    quest.score = quest.score + 500
    MainHost().Run("Achievements.Add('star_lighter', 1)")
    Status("The stars of the chest are lit.")
    Level.ShowList()
  end
  Level.CheckWon()
  Level.Save()
end

-- The lens mends the telescope, which finds the comet.
function quest.FitLens(area)
  Group("telescope").SetCurrent("lensed", true, 0, nil)
  local comet = Level.level.FindObjectById("comet", false, true)
  comet.ClearObjectFlag(Flags.ObjectFlagHidden)
  if Level.generator then return end
  Level.PlayAt("found", comet)
  PlaySound("found")
  Status("The lens fits: a comet crosses the window!")
  quest.score = quest.score + 500
  Level.ShowList()
end

-- Hints ----------------------------------------------------------------------------------------

-- The hint: a glow where to look, at a thing or a place of the scene in view, or at the way
-- toward the room where the next step is.
function Level.Hint()
  if Now() < Level.hintAt then return end
  if Level.endAt then
    Status("Everything is found.")
    return
  end
  -- A thing still flying is the box's already.
  Level.LandFlights(true)
  local target, way = Level.HintTarget()
  Level.hinted = target
  if target == nil then
    Status("No hint here: look around.")
    return
  end
  if target == Level.OpenedCloseup() then
    local x, y = Level.CloseButtonPos(target)
    Level.Play("hint", x, y, tostring(target.GetSceneId()))
  else
    Level.PlayAt("hint", target)
  end
  Level.hintAt = Now() + kHintCharge
  Level.Save()
  Status((way or Kind(target) == "open") and "The hint shows a way." or "The hint shows where to look.")
end

-- The scene in view: the open close-up's, else the main scene.
local function SceneInView()
  local closeup = Level.OpenedCloseup()
  return closeup and tostring(closeup.GetSceneId()) or Level.main
end

local function CanAlwaysTake(thing)
  return thing.ReadObjectFlag(Flags.ObjectCanAlwaysTake)
end

-- What the hint points at: the next step on a shortest way through the level (from the hint
-- file), in view or the way to it. Things that can be found in any order count alike: the one
-- nearest to the player is shown. Returns the object (or the open close-up, for its close
-- button) and whether it is a way rather than the step itself.
function Level.HintTarget()
  local id = tostring(qe.CLevelHints(Level.level, Level.box, Level.scene).GetHintObject())
  local step = id ~= "" and Level.level.FindObjectById(id, true, true) or nil
  -- A thing of the list in view is always a step on a shortest way (a click on one finds them
  -- all, in any room, and nothing waits for it): rather than a way out, the hint shows it.
  local near = Level.NearestThing(CanAlwaysTake)
  local inView = near and Level.sceneOf[Id(near)] == SceneInView()
  if step == nil or CanAlwaysTake(step) or inView then step = near or step end
  step = step or Level.NearestThing(IsThing)
  if step == nil then return nil end
  return Level.WayTo(step)
end

-- From the main scene, how many ways out lead to each scene, and the first of them.
function Level.Ways()
  local steps, first, queue = {[Level.main] = 0}, {}, {Level.main}
  local i = 1
  while queue[i] do
    local scene = queue[i]
    i = i + 1
    for _, exit in ipairs(Level.exits[scene]) do
      local _, target = Kind(exit)
      if steps[target] == nil and not exit.ReadObjectFlag(Flags.ObjectFlagDisable) then
        steps[target], first[target] = steps[scene] + 1, first[scene] or exit
        table.insert(queue, target)
      end
    end
  end
  return steps, first
end

-- A thing still to find that wanted(thing) accepts, in the scene in view if there is one, else
-- in the room fewest ways away.
function Level.NearestThing(wanted)
  local view, steps = SceneInView(), Level.Ways()
  local nearest, fewest = nil, math.huge
  for _, thing in ipairs(Level.things) do
    local scene = Level.sceneOf[Id(thing)]
    local distance = scene == view and -1 or steps[scene] or math.huge
    if wanted(thing) and not Removed(thing) and distance < fewest then nearest, fewest = thing, distance end
  end
  return nearest
end

-- The object when it is in view; else the close button of the close-up open over it, or the way
-- out of the main scene toward its room.
function Level.WayTo(object)
  local scene, closeup = Level.sceneOf[Id(object)], Level.OpenedCloseup()
  if scene == SceneInView() then return object, false end
  if closeup then return closeup, true end
  local _, first = Level.Ways()
  if first[scene] then return first[scene], true end
  return nil
end

-- The middle of a close-up's close button, on the screen.
function Level.CloseButtonPos(closeup)
  local button = closeup.GetWidgets().Get()
  local pos, size = button.GetAbsPos(false), button.GetSize()
  return pos.X + size.X / 2, pos.Y + size.Y / 2
end

-- The hint button is ready once its bar is full.
function Level.ShowCharge()
  local left = math.max(0, Level.hintAt - Now())
  -- In whole pixels: the bar changes the picture only when it grows by one.
  Widget(Level.window, "charge", tarn.gui.CImageWidget).SetSize(math.floor(212 * (1 - left / kHintCharge)), 8)
  -- Enabling a button resets its look, so the button hears only of a change.
  if (left > 0) ~= Level.charging then
    Level.charging = left > 0
    Widget(Level.window, "hint", tarn.gui.CButtonWidget).DisableButton(Level.charging)
  end
end

-- Plays a clip of properties/clips.xml once at a place of the screen; one played in a close-up
-- (named by its scene id) ends when the close-up closes.
function Level.Play(id, x, y, closeup)
  local clip = tarn.misc.anim.CClip()
  clip.Load(id, true)
  clip.SetPos(tarn.misc.FloatVector(x, y))
  table.insert(Level.marks, {clip = clip, ends = Now() + 2500, closeup = closeup})
end

-- The level window --------------------------------------------------------------------------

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
    Level.Leave()
  end
end

-- Over a way out of the scene the pointer is a hand.
function LevelScreen.OnMouseMove(window, pos, modifiers, broadcast)
  local handled = window.SuperOnMouseMove(pos, modifiers, broadcast)
  local pointed = Level.pointed and Level.level.FindObjectById(Level.pointed, false, true)
  if pointed and Kind(pointed) == "open" and pos.Y < 600 and window.GetChildWindow().get() == nil then
    tarn.gui.g_Cursor.Instance().SetCursor(tarn.gui.CCursor.CursorHand)
  end
  return handled
end

function LevelScreen.DoUpdate(window)
  Level.ShowCharge()
  -- While the quit window asks, the level waits to end: its word comes after "No".
  if Level.endAt and Now() >= Level.endAt and window.GetChildWindow().get() == nil then
    Level.endAt = nil
    Level.Finish(true)
  end
end

-- The layer over the level window: things flying to the box, the clips played at places, the
-- mark of a click on nothing and the carried thing at the pointer. Every other event goes on to
-- the window's own behaviour.
Overlay = {}
function Overlay.__CreateInstance() return "" end
function Overlay.DoDraw(widget, renderer)
  for _, flight in ipairs(Level.flights) do
    local t = math.min(1, (Now() - flight.start) / kFlightTime)
    local eased = t * (2 - t)
    local from = flight.object.GetPos()
    renderer.PushState()
    renderer.ApplyMatrix(tarn.misc.MatrixTranslation(flight.dx + (flight.x - from.X - flight.dx) * eased,
                                                     flight.dy + (flight.y - from.Y - flight.dy) * eased))
    flight.object.DrawGame(renderer)
    renderer.PopState()
  end
  for _, mark in ipairs(Level.marks) do mark.clip.Draw(renderer) end
  Overlay.DrawMiss(renderer)
  Cursor().Draw(renderer)
  return true
end

-- After a click on nothing a red ring blinks around the pointer; while clicks are held back it
-- stays, dim.
function Overlay.DrawMiss(renderer)
  local now = Now()
  local blinking = Level.missAt and now < Level.missAt + kMissFlicker and math.floor((now - Level.missAt) / 100) % 2 == 0
  local holding = now < Level.holdUntil
  if not (blinking or holding) then return end
  local pos = tarn.gui.g_Cursor.Instance().GetPosition()
  renderer.PushState()
  if holding and not blinking then renderer.SetColor(tarn.graphics.Color(255, 255, 255, 120)) end
  Overlay.miss = Overlay.miss or tarn.graphics.CImage("miss")
  Overlay.miss.Draw(renderer, tarn.misc.FloatRect(pos.X - 20, pos.Y - 20, 40, 40))
  renderer.PopState()
end

-- Things that have reached the box land in it; with all, every thing still flying does.
function Level.LandFlights(all)
  while Level.flights[1] and (all or Now() - Level.flights[1].start >= kFlightTime) do
    Level.Land(table.remove(Level.flights, 1).object)
    -- The level's script s1, run each time a found thing lands in the box.
    Level.level.RunLevelScript()
  end
end

function Overlay.DoUpdate(widget)
  Level.LandFlights(false)
  local now = Now()
  for i = #Level.marks, 1, -1 do
    if now >= Level.marks[i].ends then table.remove(Level.marks, i) else Level.marks[i].clip.Update() end
  end
  return false
end
for _, name in ipairs({"OnChildAction", "OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown",
                       "OnMouseUp", "OnDoubleClick", "OnMouseWheel"}) do
  Overlay[name] = function() return false end
end

-- The puzzle: a 3 x 3 board of stars; a press toggles a star and its neighbours. ----------

Puzzle = {}
PuzzleDialog = ScriptedWindow({})

-- The window is made anew for each showing, so that it grows in over its shadow every time;
-- the board keeps its stars between showings, in the level and in its save file.
function PuzzleDialog.Show()
  local settings = app.GetSettings()
  PuzzleDialog.window = tarn.gui.CWindow()
  PuzzleDialog.window.Load(settings.GetChildByAttribute("window", "id", "puzzle", true),
                           settings.GetChild("GUITemplates", false))
  Level.window.AddChildWindow(PuzzleDialog.window)
end

function PuzzleDialog.OnChildAction(window, action, sender)
  action = tostring(action)
  if action == "end_game" then
    Level.window.RemoveChildWindow()
    Level.StarsLit()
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
      Level.lit[i] = not Level.lit[i]
    end
  end
end

-- The board as the save file keeps it: "1" for a lit star, "0" for a dark one, row by row.
function Puzzle.Board()
  local stars = {}
  for i = 0, 8 do stars[i + 1] = Level.lit[i] and "1" or "0" end
  return table.concat(stars)
end

-- The board of a save file; a text that is no board leaves the board as it was.
function Puzzle.SetBoard(text)
  if not text:match("^[01]+$") or #text ~= 9 then return end
  Level.lit = {}
  for i = 0, 8 do Level.lit[i] = text:sub(i + 1, i + 1) == "1" end
end

function Puzzle.Show(board)
  for i = 0, 8 do
    local star = board.GetWidget("on" .. i, true)
    if Level.lit[i] then star.RemFlags(tarn.gui.CBaseWidget.FlagHidden) else star.AddFlags(tarn.gui.CBaseWidget.FlagHidden) end
  end
end

-- Called once the board is loaded. The first time of a level every star is lit but for two
-- crosses.
function Puzzle.OnLoad(board)
  if Level.lit == nil then
    Level.lit = {}
    for i = 0, 8 do Level.lit[i] = true end
    Toggle(0)
    Toggle(8)
  end
  board.SetGroupScriptName("Puzzle.")
  board.SetOnMouseDownScriptName("OnMouseDown")
  board.SetOnDoubleClickScriptName("OnDoubleClick")
  Puzzle.Show(board)
end

function Puzzle.OnMouseDown(board, pos, button, modifiers, broadcast)
  if broadcast then return false end
  local column, row = math.floor(pos.X / 96), math.floor(pos.Y / 96)
  if column < 0 or column > 2 or row < 0 or row > 2 then return false end
  Toggle(row * 3 + column)
  PlaySound("click")
  Puzzle.Show(board)
  Level.Save()
  for i = 0, 8 do
    if not Level.lit[i] then return true end
  end
  board.SetGameResult(1)
  board.OnEndGame()
  return true
end

-- The second press of a quick pair comes as a double click: it toggles the star again.
function Puzzle.OnDoubleClick(board, pos, modifiers, broadcast)
  return Puzzle.OnMouseDown(board, pos, 0, modifiers, broadcast)
end
