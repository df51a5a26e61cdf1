#!/usr/bin/env python3
"""Writes the garage's screen templates: content/templates/gui/GuiWorkShop.json (the motorcycle
and rider panels over the showroom, the coin balance) and gui/GuiPopupBuy.json (the buy pop-up)."""
import json

import genout

ROWS = "BotoneraMotos/Stats/Rows/"


def sprite(name, pos, size, color, order=10, tex="gui/panel.png", target=False, rot=None):
    c = {"type": "SpriteRenderer", "texture": tex, "size": size, "color": color, "sortingOrder": order}
    if not target:
        c["raycastTarget"] = False
    o = {"name": name, "layer": 5, "position": pos, "components": [c]}
    if rot is not None:
        o["rotation"] = [0, 0, rot]
    return o


def text(name, pos, t, size, anchor="middle_center", color=(1, 1, 1, 1), order=12):
    return {"name": name, "layer": 5, "position": pos,
            "components": [{"type": "TextMesh", "text": t, "characterSize": size, "anchor": anchor,
                            "color": list(color), "sortingOrder": order}]}


def button(name, tpl, pos, icon=None, label=None, rot=None, color=None):
    look = {"type": "ButtonLook"}
    if icon:
        look["icon"] = icon
    if label is not None:
        look["label"] = label
    comps = ([{"type": "SpriteRenderer", "color": color}] if color else []) + [look]
    o = {"name": name, "template": "gui/parts/" + tpl, "position": pos, "components": comps}
    if rot is not None:
        o["rotation"] = [0, 0, rot]
    return o


def stat_row(key, label, y, upgrade):
    """A stat bar (the grey next level behind the yellow current one, both growing from the
    left) and its upgrade button with its glow."""
    w = 3.2
    row = ROWS + "Row" + key + "/"
    up = row + upgrade + "/"

    def grow(name, color, z, order):
        # Scaled in x about its left end: the face sits half its width to the right.
        return {"name": name, "layer": 5, "position": [0, 0, z],
                "children": [sprite("Face", [w / 2, 0, 0], [w, 0.2], color, order, "gui/bar.png")]}

    return {"name": "Row" + key, "layer": 5, "position": [0, y, 0], "children": [
        text("Label", [0, 0.32, -0.01], label, 0.19, "middle_left", (0.85, 0.9, 1, 1)),
        sprite("Track", [w / 2, -0.1, 0], [w + 0.1, 0.28], [0.1, 0.12, 0.17, 0.95], 11, "gui/bar.png"),
        {"name": "Left", "layer": 5, "position": [0, -0.1, 0]},
        {"name": "Bar" + key, "layer": 5, "position": [0, -0.1, 0],
         "components": [{"type": "YellowBarUpgrade", "_PosLeftYellowBar": row + "Left",
                         "_YellowBar": row + "Bar" + key + "/Yellow", "_GreyBar": row + "Bar" + key + "/Grey",
                         "_minLevel": LIMITS[key][0], "_maxLevel": LIMITS[key][1]}],
         "children": [grow("Grey", [0.62, 0.66, 0.72, 0.9], -0.01, 12),
                      grow("Yellow", [1, 0.8, 0.15, 1], -0.02, 13)]},
        {"name": upgrade, "layer": 5, "position": [w + 0.65, -0.02, -0.1],
         "components": [
             {"type": "SpriteRenderer", "texture": "gui/disc.png", "size": [0.78, 0.78],
              "color": [0.2, 0.55, 0.25, 0.95], "sortingOrder": 12},
             {"type": "ButtonEffect", "ACInicio": [[0, 1], [0.08, 0.88]], "ACFin": [[0, 0.88], [0.08, 1.06], [0.16, 1]]},
             {"type": "EffectButtonUpgrade", "_Img": ["gui/arrow.png", "gui/arrow.png", "gui/arrow.png"],
              "_Img_bar": ["gui/bar.png", "gui/button_off.png"]},
             {"type": "GlowUpgrade", "_glows": [up + "Glow0", up + "Glow1", up + "Glow2"]},
             {"type": "KeepShape"}],
         "children": [
             sprite("Img", [0, 0, -0.01], [0.44, 0.44], [1, 1, 1, 1], 14, "gui/arrow.png", rot=90),
             sprite("StateBar", [0, -0.5, -0.01], [0.6, 0.08], [0.5, 1, 0.5, 1], 14, "gui/bar.png"),
             sprite("Glow0", [0, 0, 0.01], [1.0, 1.0], [0.5, 1, 0.5, 1], 11, "gui/glow.png"),
             sprite("Glow1", [0, 0, 0.01], [1.15, 1.15], [0.5, 1, 0.5, 1], 11, "gui/glow.png"),
             sprite("Glow2", [0, 0, 0.01], [1.3, 1.3], [0.5, 1, 0.5, 1], 11, "gui/glow.png")]}]}


# The bars' ends: from a little under the weakest stock figure of the seven motorcycles to the
# strongest figure at level 3, so every motorcycle and level shows a different length.
# (Top speeds 180 to 284 km/h; brakes 11 to 19 and handling 4.2 to 7.5, plus 2.5 a level.)
LIMITS = {"Speed": [150, 290], "Handling": [3, 15], "Brake": [8, 27]}


def workshop():
    coins = {"name": "Coins", "layer": 5, "components": [{"type": "ScreenAnchor", "anchor": [1, 1]}], "children": [
        sprite("Plate", [-2.05, -1.95, 0.02], [3.2, 0.8], [0.05, 0.07, 0.1, 0.8], 9),
        sprite("CoinIcon", [-3.3, -1.95, 0], [0.55, 0.55], [1, 0.8, 0.2, 1], 11, "gui/coin.png"),
        text("TextCoin", [-2.9, -1.95, 0], "0", 0.3, "middle_left", (1, 0.82, 0.25, 1))]}

    def top(title):
        return {"name": "Top", "layer": 5, "components": [{"type": "ScreenAnchor", "anchor": [-1, 1]}], "children": [
            button("btn_Back", "RoundButton", [0.85, -0.85, -0.1], "gui/back.png"),
            text("Title", [1.8, -0.85, 0], title, 0.42, "middle_left", (1, 0.86, 0.3, 1))]}

    def done():
        return button("btn_Next", "WideButton", [-2.4, 0.9, -0.1], "gui/check.png", "DONE", None, [0.15, 0.45, 0.2, 0.95])

    # The arrows stand in from the edges: the cross-promotion bubbles dock at the left edge.
    motos = {"name": "BotoneraMotos", "layer": 5, "active": False, "children": [
        top("GARAGE"),
        button("btn_PrevCar", "RoundButton", [-3.8, 0.6, -0.1], "gui/arrow.png", None, 180),
        button("btn_NextCar", "RoundButton", [3.8, 0.6, -0.1], "gui/arrow.png"),
        {"name": "Stats", "layer": 5, "components": [{"type": "ScreenAnchor", "anchor": [-1, -1]}], "children": [
            sprite("Plate", [2.6, 2.05, 0.05], [5.0, 3.1], [0.05, 0.07, 0.1, 0.75], 9),
            {"name": "Rows", "layer": 5, "position": [0.45, 0, 0], "children": [
                stat_row("Speed", "SPEED", 3.0, "btn_UpgradeSpeed"),
                stat_row("Handling", "HANDLING", 2.05, "btn_UpgradeHandling"),
                stat_row("Brake", "BRAKE", 1.1, "btn_UpgradeBrake")]}]},
        {"name": "Actions", "layer": 5, "components": [{"type": "ScreenAnchor", "anchor": [1, -1]}], "children": [
            button("btn_NextColor", "RoundButton", [-2.4, 3.1, -0.1], "gui/star.png", "PAINT", None, [0.45, 0.2, 0.5, 0.95]),
            {"name": "Unlock", "template": "gui/parts/WideButton", "position": [-2.4, 0.9, -0.1],
             "components": [{"type": "SpriteRenderer", "color": [0.55, 0.42, 0.1, 0.95]},
                            {"type": "ButtonLook", "icon": "gui/lock.png", "label": "UNLOCK"}],
             "children": [sprite("PriceCoin", [-0.75, 0.8, 0], [0.4, 0.4], [1, 0.8, 0.2, 1], 11, "gui/coin.png"),
                          text("Price", [-0.45, 0.8, -0.02], "", 0.24, "middle_left", (1, 0.9, 0.4, 1))]},
            done()]}]}
    driver = {"name": "BotoneraDriver", "layer": 5, "active": False, "children": [
        top("RIDER"),
        button("btn_PrevDriver", "RoundButton", [-3.8, 0.6, -0.1], "gui/arrow.png", None, 180),
        button("btn_NextDriver", "RoundButton", [3.8, 0.6, -0.1], "gui/arrow.png"),
        {"name": "Actions", "layer": 5, "components": [{"type": "ScreenAnchor", "anchor": [1, -1]}], "children": [done()]}]}
    return {"name": "GuiWorkShop", "layer": 5, "components": [{
        "type": "GuiWorkShop",
        "_GuiPopupBuy": "gui/GuiPopupBuy", "_BotoneraMotos": "BotoneraMotos", "_BotoneraDriver": "BotoneraDriver",
        "_btn_Unlock": "BotoneraMotos/Actions/Unlock", "_btn_Next": "BotoneraMotos/Actions/btn_Next",
        "btn_UpgradeSpeed": ROWS + "RowSpeed/btn_UpgradeSpeed",
        "btn_UpgradeHandling": ROWS + "RowHandling/btn_UpgradeHandling",
        "btn_UpgradeBrake": ROWS + "RowBrake/btn_UpgradeBrake",
        "_Moto_Price": "BotoneraMotos/Actions/Unlock/Price", "_TextCoin": "Coins/TextCoin",
        "_BarSpeed": ROWS + "RowSpeed/BarSpeed", "_BarHandling": ROWS + "RowHandling/BarHandling",
        "_BarBrake": ROWS + "RowBrake/BarBrake"}],
        # Where a finger turns the camera round the motorcycle on the stand (in the initial view,
        # when the camera rests there): the middle, behind the buttons and within the touch ray.
        "children": [sprite("CameraDrag", [0, 0.3, -0.02], [7, 5.5], [0, 0, 0, 0], 1, "gui/panel.png", True),
                     coins, motos, driver]}


def popup():
    def wide(name, pos, label, color, icon):
        return button(name, "WideButton", pos, icon, label, None, color)

    panel = {"name": "Popup", "layer": 5, "children": [
        sprite("Shade", [0, 0, 0.2], [40, 20], [0, 0, 0, 0.55], 0, "gui/panel.png", True),
        sprite("Panel", [0, 0, 0.1], [10.4, 5.4], [0.1, 0.13, 0.2, 0.97], 1, "gui/panel.png", True),
        text("Label", [0, 1.6, 0], "", 0.3, order=3),
        text("Label2", [0, 1.05, 0], "", 0.3, order=3),
        text("Label3", [0, 0.5, 0], "", 0.3, order=3),
        sprite("CoinIcon", [-0.9, -0.25, 0], [0.55, 0.55], [1, 0.8, 0.2, 1], 3, "gui/coin.png"),
        text("Text_Coin", [-0.5, -0.25, 0], "", 0.36, "middle_left", (1, 0.82, 0.25, 1), 3),
        wide("btn_YesPopup", [-2.45, -1.6, -0.1], "YES", [0.15, 0.45, 0.2, 0.95], "gui/check.png"),
        wide("btn_NoPopup", [2.45, -1.6, -0.1], "NO", [0.45, 0.15, 0.15, 0.95], "gui/cross.png"),
        wide("btn_StoreYes", [-2.45, -1.6, -0.1], "STORE", [0.55, 0.42, 0.1, 0.95], "gui/coin.png"),
        wide("btn_StoreNo", [2.45, -1.6, -0.1], "NO", [0.45, 0.15, 0.15, 0.95], "gui/cross.png")]}
    # The pop-up lies over the garage; its buttons draw over its panel.
    for b in panel["children"]:
        if b.get("template"):
            b.setdefault("components", []).append({"type": "KeepShape"})
    # The sorting group lifts the whole pop-up over the garage's panels.
    return {"name": "GuiPopupBuy", "layer": 5, "components": [{"type": "SortingGroup", "sortingOffset": 100}, {
        "type": "GuiPopupBuy", "popup": "Popup",
        "_buttonYes": "Popup/btn_YesPopup", "_buttonNo": "Popup/btn_NoPopup",
        "_buttonStoreYes": "Popup/btn_StoreYes", "_buttonStoreNo": "Popup/btn_StoreNo",
        "Label": "Popup/Label", "Label2": "Popup/Label2", "Label3": "Popup/Label3", "_Text_Coin": "Popup/Text_Coin"}],
        "children": [panel]}


def template(head, obj):
    return head + json.dumps(obj, indent=1) + "\n"


def main():
    args = genout.arguments("Generates the garage screen and its buy pop-up.")
    out = genout.Output(args.check)
    out.put("templates/gui/GuiWorkShop.json", template(
        "// Generated by tools/gen_garage.py: edit the generator, not this file.\n"
        "// The garage over the showroom: the coin balance, the motorcycle panel (browse, paint, the stat\n"
        "// bars and their upgrades, unlock or done) and the rider panel. The main panel (the main menu),\n"
        "// the showroom camera and the display motorcycles are the scene's, which names them.\n", workshop()))
    out.put("templates/gui/GuiPopupBuy.json", template(
        "// Generated by tools/gen_garage.py: edit the generator, not this file.\n"
        "// The garage's buy pop-up: buy at the price shown, or, short of coins, go to the coin shop.\n", popup()))
    return out.finish("gen_garage")


if __name__ == "__main__":
    raise SystemExit(main())
