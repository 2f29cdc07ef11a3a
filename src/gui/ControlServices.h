#pragma once
// What the controls take from the running engine: the timers that drive their fades and the
// playing of their sounds. Tests and tools without an application set their own.
#include <functional>
#include <string>

#include "core/Timer.h"
#include "gui/Widget.h"

namespace tarn::core {
class CTimeManager;
}
namespace tarn::lua {
class CLua;
}

namespace tarn::gui {

// Fade timers come from this time manager, or else from the application's (null: the
// application's).
void SetControlTimeManager(core::CTimeManager* manager);
// A new unnamed timer under the root timer; null when there is no time manager.
core::CTimer* NewControlTimer();

// Plays a sound id with every setting of the sound type (balance, volume, priority, repeat,
// speed); an empty id plays nothing.
void PlayControlSound(const std::wstring& id);
// Receives the sound ids in place of the audio manager (empty: the audio manager).
using SoundSinkT = std::function<void(const std::wstring&)>;
void SetControlSoundSink(SoundSinkT sink);

// Takes a part of a control out at once when the control replaces it: the part is removed
// (marked dead) and hidden, so it is neither routed nor drawn before the owner's next update
// drops it. A null part, or one that is not the owner's child, is left alone.
void DropPart(CBaseWidget& owner, CWidget* part);

// Once loading has ended, logs a picture id that a control's own definition names and no
// resource list loaded (an entry that failed to load has said so itself). type is the control's
// element name, such as "toolbar_widget".
void ReportMissingPicture(const wchar_t* type, const CWidget& control, const std::wstring& image);

// The same for a font id: once loading has ended, one that no resource list loaded is logged.
void ReportMissingFont(const wchar_t* type, const CWidget& control, const std::wstring& font);

// The script host registered under id, for the widget or window named user; a non-empty id
// that names no host is logged on "gui" (its scripts would never be called), and gives null.
lua::CLua* FindScriptHost(const std::wstring& id, const std::wstring& user);

// What lies under a still pointer changed (another scene shown, a window gone): the GUI
// works out again what the pointer is over and how it looks at its next update.
void InvalidatePointer();

}  // namespace tarn::gui
