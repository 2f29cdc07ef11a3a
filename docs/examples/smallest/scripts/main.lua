-- The game's scripts, run in the host "main" with the engine in the table tarn.
local app = tarn.core.g_Application

-- Once at start-up, before fonts and pictures load.
function Init() end

-- Once loading has ended: build the window "main" of properties/gui.xml and show it.
-- The engine drops a window that no one holds, so a global keeps it.
function Run(gameQuest)
  local settings = app.GetSettings()
  MainWindow = tarn.gui.CWindow()
  MainWindow.Load(settings.GetChildByAttribute("window", "id", "main", true), settings.GetChild("GUITemplates", false))
  app.SetMainWindow(MainWindow)
end

-- The player closes the window: true lets it close.
quest = {}
function quest.OnClose() return true end
