#pragma once
// The UI tree as JSON, for a person or a test to look at (gameshell --dump-ui FILE). Format:
//   {"format": "gameshell-ui", "version": 1, "frame": <frame count when taken>,
//    "objects": [                                   every object with a rectangle or with a
//                                                   component that tells its state, depth first
//      {"path": "ScreenCanvas2D/Lobby/Title",        names from the scene root
//       "activeSelf": true, "activeInHierarchy": true,
//       "rect": [x, y, width, height],               on screen, origin bottom left (objects with a
//                                                   rectangle only)
//       "components": [                              in component order
//         {"type": "Engine.UI.Text", "enabled": true, ...state}]}]}
// The state of a component is what it tells (see Describable): graphics give "color", "tint" (what the
// renderer multiplies the colour by: the state tint of a button that targets it), "raycastTarget",
// "vertices" and "quads" (of the mesh after its effects) and "preferred" [w, h]; texts add "text",
// "font", "fontSize", "alignment", "horizontalOverflow", "verticalOverflow"; images "sprite" and
// "fillAmount"; shadows "effectColor", "effectDistance" (ring outlines also "ringCount",
// "firstSamples", "sampleIncrement"); canvas groups "alpha"; buttons, sliders and other selectables
// "interactable", "state" (normal, highlighted, pressed, selected or disabled) and "transition";
// fitters their modes; layout elements their sizes; cameras "fieldOfView" and "depthTextureMode";
// virtual cameras "lensFieldOfView"; camera brains "blendStyle" and "blendTime"; the screen-shape
// switch its three flags; recycling lists "totalCount", "itemTypeStart", "itemTypeEnd" (the items with
// cells, end excluded), "normalizedPosition" [x, y] and "cells" in cell order, each {"item": <index it
// shows>, "name": <the cell object's name>, "alpha": <its canvas group's alpha, 1 without one>}.
// Components of other kinds list only type and enabled. The canvas update runs first, so meshes and
// sizes are current.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine::UI {

class UiDump {
public:
    static nlohmann::ordered_json Take();
    // Writes Take() to a file; false and an error text when it cannot.
    static bool Write(const std::string& file, std::string& error);

    // The product's --dump-ui: a dump when frame `frame` begins (frame > 0), else at the end of the
    // run; a run that ends before that frame is dumped at its end. Errors are logged.
    static void Arrange(const std::string& file, int64_t frame);
    static void AtEnd();
};

}  // namespace Engine::UI
