#pragma once
// Free functions of the game that its persistence classes and scripts share.
#include <string>
#include <string_view>

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::platform {
struct Guid;
}
namespace tarn::misc::anim {
class CClip;
}
namespace tarn::graphics {
class CRenderer;
class CAnimatedTexture;
}

namespace game {

// The settings group "Constants" of the application's settings root; the shared empty
// group when there is no application or the constants define none.
const tarn::core::CSettingsGroup& GetConstantsGroup();

// A new GUID as Data1, Data2, Data3 and the eight bytes of Data4, each in lower-case
// hexadecimal without leading zeros or separators (11 to 32 characters).
std::wstring CreateGUIDString();
// That text of a given GUID (bytes in the order of its usual text form).
std::wstring FormatGUIDString(const tarn::platform::Guid& guid);

// True when the name holds at least one character other than the blank.
bool IsValidProfileName(const std::wstring& name);

// The earliest time after each object's current time at which a phrase (a "text" object
// whose id is empty or does not begin with "_") becomes visible after being invisible,
// searching nested clips too; -1 when there is none.
int FindNextPhraseTime(const tarn::misc::anim::CClip& clip);
// Moves the clip to FindNextPhraseTime and returns it; -1 leaves the clip alone.
int SkipComicsToNextPhrase(tarn::misc::anim::CClip& clip);

// Draws the cover texture with its alpha multiplied by the spot texture's alpha, the spot
// centred on (x, y) of the game area at its own size. Does nothing (with a log line) when
// a texture or its first frame is missing.
void RenderFlashlightEffect(tarn::graphics::CRenderer& renderer, const tarn::graphics::CAnimatedTexture* cover,
                            const tarn::graphics::CAnimatedTexture* spot, float x, float y);

}  // namespace game
