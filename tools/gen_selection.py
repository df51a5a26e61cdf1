#!/usr/bin/env python3
"""Generates the two selection scenes from one description of their screens:

    content/scenes/SceneCarSelection.json        the motorcycle turntable, stats, buying, paint
    content/scenes/SceneConductorSelection.json  the riders seated on the chosen motorcycle

    python3 tools/gen_selection.py            # writes the files that changed
    python3 tools/gen_selection.py --check    # reports the files that differ, writes nothing

The screens are laid out in units of the "GUI Camera" (10 units of height) for a screen of
aspect 0.6 / 0.6: the screen scales itself across by Configuration.getScaleXFactor(), so x
-8..8 here is x -6.4..6.4 on a 4:3 screen and -8.5..8.5 at 16:9. Buttons are pictures nearer
the camera than their icons and captions, so a finger finds the button; each has a ButtonEffect
(press: shrink a little; release: spring back, then the action runs). Standard library only.
"""

import json

import genout

UI = 5
UI_MASK = 1 << UI
DARK = [0.06, 0.08, 0.12, 1]
GOLD = [1, 0.82, 0.25, 1]
PALE = [0.7, 0.78, 0.86, 1]
GREEN = [0.25, 0.7, 0.35, 1]
BLUE = [0.2, 0.35, 0.6, 1]
PRESS = {"type": "ButtonEffect", "ACInicio": [[0, 1], [0.08, 0.9]], "ACFin": [[0, 0.9], [0.1, 1.05], [0.16, 1]]}


def obj(name, pos=None, components=None, children=None, active=None, rotation=None):
    o = {"name": name, "layer": UI}
    if pos is not None:
        o["position"] = pos
    if rotation is not None:
        o["rotation"] = rotation
    if active is not None:
        o["active"] = active
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def sprite(size, texture=None, color=None, order=2, pivot=None):
    c = {"type": "SpriteRenderer", "size": size, "sortingOrder": order}
    if texture:
        c["texture"] = texture
    if color:
        c["color"] = color
    if pivot:
        c["pivot"] = pivot
    return c


def text(name, pos, value, size=0.3, anchor="middle_center", color=None, order=6):
    c = {"type": "TextMesh", "text": value, "characterSize": size, "anchor": anchor, "sortingOrder": order}
    if color:
        c["color"] = color
    return obj(name, pos, [c])


def icon(texture, size, color=None, x=0.0, rotation=None, order=6):
    return obj("Icon", [x, 0, 0.02], [sprite([size, size], texture, color, order)], rotation=rotation)


def disc(name, pos, size, color, icon_tex, icon_rot=None, caption=None):
    """A round button with an icon and, below it, a caption."""
    children = [icon(icon_tex, size * 0.55, rotation=icon_rot)]
    if caption:
        children.append(text("Caption", [0, -size * 0.5 - 0.3, 0.02], caption, 0.2))
    return obj(name, [pos[0], pos[1], -0.1], [sprite([size, size], "gui/disc.png", color, 5), PRESS], children)


def wide(name, pos, size, color, caption, ink=None, icon_tex=None, extra=None):
    """A wide button with a caption (and an icon at its left)."""
    children = []
    if icon_tex:
        children.append(icon(icon_tex, size[1] * 0.55, ink, x=-size[0] / 2 + size[1] * 0.55))
    children.append(text("Caption", [0.25 if icon_tex else 0, 0, 0.02], caption, 0.28, color=ink))
    children += extra or []
    return obj(name, [pos[0], pos[1], -0.1], [sprite(size, "gui/button.png", color, 5), PRESS], children)


def header(title):
    return [
        text("Title", [0, 4.15, 0], title, 0.5, color=[1, 0.85, 0.2, 1]),
        disc("btn_back", [-7.4, 4.1], 1.1, BLUE, "gui/arrow.png", [0, 0, 180]),
    ]


def stage(camera_pos, camera_rot, fov):
    """The 3D side: a camera, light, a floor and the turntable "Base" the model stands on."""
    return [
        {"template": "PrefabsList"},
        {"name": "Main Camera", "tag": "MainCamera", "position": camera_pos, "rotation": camera_rot,
         "components": [{"type": "Camera", "fieldOfView": fov, "cullingMask": -1 ^ UI_MASK, "nearClip": 0.1,
                         "farClip": 60, "clearFlags": "color", "backgroundColor": [0.09, 0.11, 0.16, 1]}]},
        {"name": "Light", "components": [
            {"type": "RenderSettings", "ambientColor": [0.45, 0.47, 0.52], "fog": False}]},
        {"name": "Key", "rotation": [40, 30, 0], "components": [{"type": "Light", "lightType": "directional", "intensity": 1.0}]},
        {"name": "Rim", "rotation": [20, 200, 0],
         "components": [{"type": "Light", "lightType": "directional", "color": [0.6, 0.7, 1.0], "intensity": 0.5}]},
        {"name": "Floor", "position": [0, -0.21, 0],
         "components": [{"type": "MeshRenderer", "shape": "cylinder", "size": [14, 0.02, 14], "color": [0.13, 0.15, 0.2, 1]}]},
        # The turntable: the model drops onto it and turns with it.
        {"name": "Base", "position": [0, -0.1, 0],
         "components": [{"type": "MeshRenderer", "shape": "cylinder", "size": [3.4, 0.2, 3.4], "color": [0.32, 0.34, 0.38, 1],
                         "shininess": 0.4},
                        {"type": "BoxCollider", "size": [3.4, 0.2, 3.4]}],
         "children": [{"name": "Ring", "position": [0, 0.101, 0],
                       "components": [{"type": "MeshRenderer", "shape": "cylinder", "size": [3.0, 0.005, 3.0],
                                       "color": [0.22, 0.24, 0.29, 1]}]}]},
    ]


IGNORE_RAYCAST = 2


def gui_camera():
    # It also draws "Ignore Raycast": pictures that show but never take a touch.
    return {"name": "GUI Camera", "layer": UI, "position": [0, 0, -10],
            "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 5, "nearClip": 0.3, "farClip": 30,
                            "depth": 1, "cullingMask": UI_MASK | (1 << IGNORE_RAYCAST), "clearFlags": "depth"}]}


def coins_label(name="LabelMoney"):
    return [obj("CoinIcon", [5.6, 4.1, 0], [sprite([0.55, 0.55], "gui/coin.png", [1, 0.8, 0.2, 1], 6)]),
            text(name, [6.0, 4.1, 0], "0", 0.34, "middle_left", GOLD)]


def rotation_area():
    # Dragging over it turns the model: behind every button, over the model (and within the
    # screens' ray of 10 from the camera's near plane).
    return obj("area_rotation", [0, 0.4, 0.2], [sprite([8, 5.6], None, [1, 1, 1, 0.0], 1)])


# The ranges of the stat bars, over the seven motorcycles from level 0 to the top: the speed bar
# shows 1.5 x wheel radius x engine level (about 30 for the chopper to 73 for the 1199 at the
# top), brake and handling their forces (11..26.5 and 4.2..15).
SPEED_RANGE, HANDLING_RANGE, BRAKE_RANGE = (20, 80), (3, 16), (8, 28)


def stat_row(name, title, y, button, price_label, limits):
    """A LevelBar (current in gold over the next level in green over the top level in grey) with
    its upgrade button and the price of the next level."""
    x0, width = -8.0, 3.0
    bar = lambda n, color, order: obj(n, [x0, y, 0], [sprite([width, 0.24], None, color, order, [0, 0.5])])
    return obj(name, None, [{"type": "LevelBar", "_nombre": title, "_minLevel": limits[0], "_maxLevel": limits[1],
                             "_imgLevel": f"GuiCarSelection/Stats/{name}/Level",
                             "_imgNextLevel": f"GuiCarSelection/Stats/{name}/Next",
                             "_imgMaxLevel": f"GuiCarSelection/Stats/{name}/Max",
                             "_labelNombre": f"GuiCarSelection/Stats/{name}/Name"}], [
        text("Name", [x0, y + 0.42, 0], title, 0.24, "middle_left", PALE),
        obj("Track", [x0, y, 0.02], [sprite([width, 0.3], None, [0.2, 0.23, 0.3, 1], 3, [0, 0.5])]),
        bar("Max", [0.33, 0.36, 0.42, 1], 4),
        bar("Next", [0.35, 0.85, 0.45, 1], 5),
        bar("Level", [1, 0.78, 0.2, 1], 6),
        obj("PriceIcon", [x0 + width - 0.95, y + 0.42, 0], [sprite([0.3, 0.3], "gui/coin.png", [1, 0.8, 0.2, 1], 6)]),
        text(price_label, [x0 + width, y + 0.42, 0], "", 0.22, "middle_right", GOLD),
        disc(button, [x0 + width + 0.75, y + 0.1], 0.9, GREEN, "gui/arrow.png", [0, 0, 90]),
    ])


def car_selection():
    stats = obj("Stats", None, None, [
        stat_row("BarSpeed", "SPEED", 2.2, "btn_buyupgradeEngine", "LabelEnginePrice", SPEED_RANGE),
        stat_row("BarHandling", "HANDLING", 0.8, "btn_buyupgradeHandling", "LabelHandlingPrice", HANDLING_RANGE),
        stat_row("BarBrake", "BRAKE", -0.6, "btn_buyupgradeBrake", "LabelBrakePrice", BRAKE_RANGE),
    ])
    buy = obj("Ob_buy", None, None, [
        obj("PriceIcon", [5.05, -2.35, 0], [sprite([0.45, 0.45], "gui/coin.png", [1, 0.8, 0.2, 1], 6)]),
        text("LabelCarPrice", [5.4, -2.35, 0], "", 0.34, "middle_left", GOLD),
        wide("btn_buy", [6.2, -3.6], [3.0, 1.0], [0.95, 0.68, 0.15, 1], "BUY", [0.2, 0.12, 0.02, 1]),
    ])
    p = "GuiCarSelection/"
    screen = obj("GuiCarSelection", [0, 0, 0], [{
        "type": "GuiCarSelection", "Layer": UI_MASK,
        "btn_play": p + "btn_play", "btn_back": p + "btn_back", "btn_store": p + "btn_store",
        "btn_buy": p + "Ob_buy/btn_buy", "btn_engine": p + "Stats/BarSpeed/btn_buyupgradeEngine",
        "btn_handling": p + "Stats/BarHandling/btn_buyupgradeHandling", "btn_brake": p + "Stats/BarBrake/btn_buyupgradeBrake",
        "btn_LeftCar": p + "btn_left", "btn_RightCar": p + "btn_right",
        "btn_LeftColor": p + "Paint/btn_colorleft", "btn_RightColor": p + "Paint/btn_colorright",
        "Ob_buy": p + "Ob_buy", "GuiConfirmPrefab": "gui/GuiConfirm",
        "LabelMoney": p + "LabelMoney", "LabelCarPrice": p + "Ob_buy/LabelCarPrice",
        "LabelUpgradeEnginePrice": p + "Stats/BarSpeed/LabelEnginePrice",
        "LabelUpgradeHandlingPrice": p + "Stats/BarHandling/LabelHandlingPrice",
        "LabelUpgradeBrakePrice": p + "Stats/BarBrake/LabelBrakePrice",
        "LabelCarName": p + "LabelCarName",
        "_levelSpeed": p + "Stats/BarSpeed", "_levelHandling": p + "Stats/BarHandling", "_levelBrake": p + "Stats/BarBrake",
        "_base": "Base"}], header("CHOOSE YOUR BIKE") + coins_label() + [
        text("LabelCarName", [0, 3.2, 0], "", 0.4),
        rotation_area(),
        disc("btn_left", [-3.1, 0.4], 1.1, BLUE, "gui/arrow.png", [0, 0, 180]),
        disc("btn_right", [3.1, 0.4], 1.1, BLUE, "gui/arrow.png"),
        obj("Paint", None, None, [
            disc("btn_colorleft", [-1.5, -2.9], 0.85, [0.45, 0.3, 0.6, 1], "gui/arrow.png", [0, 0, 180]),
            text("Caption", [0, -2.9, 0], "PAINT", 0.26, color=PALE),
            disc("btn_colorright", [1.5, -2.9], 0.85, [0.45, 0.3, 0.6, 1], "gui/arrow.png"),
        ]),
        stats,
        buy,
        wide("btn_play", [6.2, -3.6], [3.0, 1.0], GREEN, "NEXT", None, "gui/arrow.png"),
        wide("btn_store", [-6.3, -3.6], [3.0, 1.0], [0.95, 0.68, 0.15, 1], "SHOP", [0.2, 0.12, 0.02, 1], "gui/coin.png"),
    ])
    # The unlock-all offer, asked through a prompt as the scene starts when it is due.
    offer = {"name": "GuiUnlockAll", "components": [{"type": "GuiUnlockAll"}]}
    return [gui_camera(), screen, offer]


def conductor_selection():
    p = "GuiConductorSelection/"
    screen = obj("GuiConductorSelection", [0, 0, 0], [{
        "type": "GuiConductorSelection", "Layer": UI_MASK,
        "btn_play": p + "btn_play", "btn_back": p + "btn_back", "btn_Left": p + "btn_left", "btn_Right": p + "btn_right",
        "Panel_Blanco": p + "Panel_Blanco", "color": [1, 1, 1, 1], "_base": "Base"}], header("CHOOSE YOUR RIDER") + [
        rotation_area(),
        disc("btn_left", [-3.6, 0.4], 1.2, BLUE, "gui/arrow.png", [0, 0, 180]),
        disc("btn_right", [3.6, 0.4], 1.2, BLUE, "gui/arrow.png"),
        wide("btn_play", [6.2, -3.6], [3.0, 1.0], GREEN, "RIDE", None, "gui/arrow.png"),
        wide("btn_store", [-6.3, -3.6], [3.0, 1.0], [0.95, 0.68, 0.15, 1], "SHOP", [0.2, 0.12, 0.02, 1], "gui/coin.png"),
        # A white flash that fades as the scene opens; the buttons answer through it.
        dict(obj("Panel_Blanco", [0, 0, -0.5], [sprite([40, 20], None, [1, 1, 1, 1], 40)]), layer=IGNORE_RAYCAST),
    ])
    return [gui_camera(), screen]


def scene(comment, objects):
    head = "// Generated by tools/gen_selection.py: edit the generator, not this file.\n// %s\n" % comment
    return head + json.dumps({"objects": objects}, indent=1) + "\n"


def main():
    args = genout.arguments("Generates the motorcycle and rider selection scenes.")
    out = genout.Output(args.check)
    out.put("scenes/SceneCarSelection.json",
            scene("The motorcycle selection: browse, see the stats, buy, paint, then on to the riders.",
                  stage([0, 1.25, -5.4], [8, 0, 0], 36) + car_selection()))
    out.put("scenes/SceneConductorSelection.json",
            scene("The rider selection: the riders seated on the chosen motorcycle, then on to the modes.",
                  stage([0, 1.35, -5.0], [9, 0, 0], 38) + conductor_selection()))
    return out.finish("gen_selection")


if __name__ == "__main__":
    raise SystemExit(main())
