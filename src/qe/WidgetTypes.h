#pragma once
// The quest engine's widget types, put into the widget factory by type name.
namespace qe {

// Registers "scene_widget", "objects_box_widget", "alpha_image_widget" and
// "minigame_widget". The quest engine's registration with a script host runs it, so the
// types exist before any level or screen that uses them loads; a repeat changes nothing.
void RegisterWidgetTypes();

}  // namespace qe
