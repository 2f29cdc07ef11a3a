-- Script tables of windows. A window whose lua_overload_table names a table calls the table
-- for every event (OnChar, OnKeyDown, OnKeyUp, OnMouseMove, OnMouseDown, OnMouseUp,
-- OnDoubleClick, OnMouseWheel, OnChildAction, DoDraw, DoUpdate), and a missing function is an
-- error. ScriptedWindow gives a table the window's own behaviour for every event it leaves
-- out, so that it only writes what it changes.
function ScriptedWindow(t)
  local function super(name)
    return function(window, ...) return window["Super" .. name](...) end
  end
  for _, name in ipairs({"OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp",
                         "OnDoubleClick", "OnMouseWheel"}) do
    t[name] = t[name] or super(name)
  end
  t.OnChildAction = t.OnChildAction or function() end
  t.DoDraw = t.DoDraw or function() end
  t.DoUpdate = t.DoUpdate or function() end
  return t
end
