#!/usr/bin/env python3
"""Generates the four rider templates into content/templates/riders from one skeleton.

    python3 tools/gen_riders.py            # writes the templates
    python3 tools/gen_riders.py --check    # reports the files that differ, writes nothing

Every rider has the same ragdoll (hip, spine, head, arms, legs, each a body with a collider
and a joint to its parent part), the same seated poses per motorcycle and the same hand
targets; they differ in build and colours. The template faces -z: the run turns a rider half
round and seats it on the motorcycle. A rider's right side is therefore at -x here.
"""

import json
import os
import sys

import genout

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates", "riders"))

# ePlayerConductorType values and the look of each rider.
RIDERS = [
    dict(file="RiderBikerMale", type=0, name="BikerMale",
         jacket=[0.08, 0.08, 0.09], pants=[0.12, 0.14, 0.22], helmet=[0.75, 0.08, 0.06], visor=[0.05, 0.05, 0.08],
         skin=[0.1, 0.1, 0.1], boots=[0.05, 0.05, 0.05], build=1.0, headSize=0.3),
    dict(file="RiderSexyGirl", type=1, name="SexyGirl",
         jacket=[0.9, 0.3, 0.55], pants=[0.95, 0.95, 0.97], helmet=[0.97, 0.97, 0.98], visor=[0.35, 0.1, 0.3],
         skin=[0.9, 0.3, 0.55], boots=[0.95, 0.95, 0.97], build=0.9, headSize=0.28),
    dict(file="RiderGrimbald", type=2, name="Grimbald",
         jacket=[0.45, 0.47, 0.5], pants=[0.32, 0.22, 0.12], helmet=[0.6, 0.62, 0.65], visor=[0.15, 0.15, 0.15],
         skin=[0.55, 0.57, 0.6], boots=[0.25, 0.17, 0.1], build=1.12, headSize=0.32),
    dict(file="RiderGhostPumpkin", type=3, name="GhostPumpkin",
         jacket=[0.92, 0.92, 0.95], pants=[0.85, 0.85, 0.9], helmet=[0.95, 0.5, 0.05], visor=[0.1, 0.05, 0.0],
         skin=[0.92, 0.92, 0.95], boots=[0.2, 0.2, 0.22], build=1.0, headSize=0.36),
]

# Seated poses: local Euler degrees per part and the hand targets (in the rider's space) where
# each motorcycle's grips are. Sports bikes crouch over low bars, the cruisers sit upright with
# their feet forward, the scooter sits straight with the knees together.
POSES = {
    # Ducati 1200 / 1199 and Lotus: bars at about (0.27, 1.0) and 0.5 ahead of the centre.
    "sport": dict(spine=[-38, 0, 0], head=[28, 0, 0], arm=[80, 0, 0], fore=[-20, 0, 0], thigh=[70, 0, 8], shin=[-100, 0, 0],
                  grip=[0.27, 1.0, -0.49]),
    # Brough and Ducati 900: bars 1.03 high, 0.45 ahead.
    "classic": dict(spine=[-32, 0, 0], head=[20, 0, 0], arm=[60, 0, 0], fore=[-15, 0, 0], thigh=[78, 0, 6], shin=[-80, 0, 0],
                    grip=[0.27, 1.03, -0.45]),
    # Chopper: a low seat, high wide bars close to the rider, feet forward.
    "cruiser": dict(spine=[-5, 0, 0], head=[4, 0, 0], arm=[50, 0, 12], fore=[-10, 0, 0], thigh=[82, 0, 10], shin=[-40, 0, 0],
                    grip=[0.34, 1.25, -0.3], hip=[0, 0.78, 0.25]),
    # Vespa: sits up, knees together, reaching forward to the bars.
    "scooter": dict(spine=[-25, 0, 0], head=[18, 0, 0], arm=[55, 0, 0], fore=[-15, 0, 0], thigh=[85, 0, 2], shin=[-85, 0, 0],
                    grip=[0.27, 1.03, -0.45], hip=[0, 0.88, 0.18]),
}
# Where the hip sits on a seat, unless the pose says otherwise.
HIP = [0, 0.9, 0.22]
# (garage state, state during a run, pose) per motorcycle.
BIKES = [
    ("Ducati 1200", "InGame Ducati 1200", "sport"),
    ("Ducati 1199", "InGame Ducati 1199", "sport"),
    ("Chopper", "InGame Chopper", "cruiser"),
    ("Brough", "InGame Brough", "classic"),
    ("Ducati 900", "InGame Ducati 900", "classic"),
    ("Lotus", "InGame Lotus", "sport"),
    ("Vespa", "InGame Vespa", "scooter"),
]


def r3(v):
    return [round(x, 3) for x in v]


def pose_parts(p):
    g = p["grip"]
    return {
        "spine": p["spine"], "head": p["head"],
        "upperArm.R": p["arm"], "upperArm.L": [p["arm"][0], -p["arm"][1], -p["arm"][2]],
        "forearm.R": p["fore"], "forearm.L": p["fore"],
        "thigh.R": p["thigh"], "thigh.L": [p["thigh"][0], -p["thigh"][1], -p["thigh"][2]],
        "shin.R": p["shin"], "shin.L": p["shin"],
        "posManoDer": {"position": r3([-g[0], g[1], g[2]])},
        "posManoIzq": {"position": r3([g[0], g[1], g[2]])},
        "hip": {"rotation": [0, 0, 0], "position": r3(p.get("hip", HIP))},
    }


def states():
    out = []
    for garage, run, pose in BIKES:
        parts = pose_parts(POSES[pose])
        out.append({"name": garage, "parts": parts})
        out.append({"name": run, "parts": parts})
    # Standing, arms down: any motorcycle the table does not know.
    out.append({"name": "idle_001", "parts": {"spine": [0, 0, 0]}})
    return out


def body(mass, collider, joint_to=None, limits=(-20, 30, 30, 20), axis=(1, 0, 0)):
    comps = [{"type": "Rigidbody", "mass": mass, "isKinematic": True, "angularDrag": 0.5}]
    comps.append(collider)
    if joint_to:
        lo, hi, s1, s2 = limits
        comps.append({"type": "CharacterJoint", "connectedBody": joint_to, "axis": list(axis), "swingAxis": [0, 0, 1],
                      "lowTwistLimit": lo, "highTwistLimit": hi, "swing1Limit": s1, "swing2Limit": s2})
    return comps


def capsule(radius, height, centre):
    return {"type": "CapsuleCollider", "radius": round(radius, 3), "height": round(height, 3), "center": r3(centre),
            "direction": 1}


def mesh(shape, size, colour, offset=(0, 0, 0), shininess=0.2):
    return {"type": "MeshRenderer", "shape": shape, "size": r3(size), "offset": r3(offset), "color": colour,
            "shininess": shininess}


def arm(side, sx, b, r):
    s = "R" if side < 0 else "L"
    ua, fa = 0.3 * b, 0.3 * b
    return {
        "name": "upperArm." + s, "position": r3([sx * 0.22 * b, 0.42 * b, 0]),
        "components": body(2.0, capsule(0.055 * b, ua, [0, -ua / 2, 0]), "hip/spine", (-60, 60, 70, 40))
        + [mesh("capsule", [0.11 * b, ua + 0.04, 0.11 * b], r["jacket"], [0, -ua / 2, 0])],
        "children": [{
            "name": "forearm." + s, "position": r3([0, -ua, 0]),
            "components": body(1.5, capsule(0.05 * b, fa, [0, -fa / 2, 0]), "hip/spine/upperArm." + s, (-5, 120, 10, 10))
            + [mesh("capsule", [0.1 * b, fa + 0.03, 0.1 * b], r["jacket"], [0, -fa / 2, 0])],
            "children": [{
                "name": "hand." + s, "position": r3([0, -fa, 0]),
                # The reach never pulls the hand off its forearm.
                "components": [mesh("box", [0.08, 0.1, 0.1], r["skin"], [0, -0.04, 0]), {"type": "LimbStretchHack"}],
            }],
        }],
    }


def leg(side, sx, b, r):
    s = "R" if side < 0 else "L"
    th, sh = 0.42 * b, 0.42 * b
    return {
        "name": "thigh." + s, "position": r3([sx * 0.11 * b, -0.04, 0]),
        "components": body(5.0, capsule(0.08 * b, th, [0, -th / 2, 0]), "hip", (-30, 100, 30, 20))
        + [mesh("capsule", [0.16 * b, th + 0.05, 0.16 * b], r["pants"], [0, -th / 2, 0])],
        "children": [{
            "name": "shin." + s, "position": r3([0, -th, 0]),
            "components": body(3.0, capsule(0.065 * b, sh, [0, -sh / 2, 0]), "hip/thigh." + s, (-130, 0, 10, 10))
            + [mesh("capsule", [0.13 * b, sh + 0.04, 0.13 * b], r["pants"], [0, -sh / 2, 0])],
            "children": [{
                "name": "foot." + s, "position": r3([0, -sh, 0]),
                "components": [mesh("box", [0.11, 0.09, 0.24], r["boots"], [0, -0.02, -0.06])],
            }],
        }],
    }


def rider(r):
    b = r["build"]
    hs = r["headSize"]
    head_children = [{"name": "visor", "position": r3([0, 0.13, -hs * 0.42]),
                      "components": [mesh("box", [hs * 0.7, hs * 0.3, 0.04], r["visor"], shininess=0.9)]}]
    if r["name"] == "GhostPumpkin":
        # A carved pumpkin: a stalk on top and a glowing grin.
        head_children = [
            {"name": "stalk", "position": [0, 0.12 + hs * 0.5, 0],
             "components": [mesh("capsule", [0.05, 0.1, 0.05], [0.2, 0.4, 0.1])]},
            {"name": "grin", "position": r3([0, 0.08, -hs * 0.48]),
             "components": [{"type": "MeshRenderer", "shape": "box", "size": r3([hs * 0.55, hs * 0.12, 0.03]),
                             "color": [1.0, 0.85, 0.2], "emission": [1.0, 0.7, 0.1, 1], "unlit": True}]},
        ]
    spine = {
        "name": "spine", "position": r3([0, 0.12, 0]),
        "components": body(14.0, capsule(0.16 * b, 0.5 * b, [0, 0.22 * b, 0]), "hip", (-40, 20, 20, 20))
        + [mesh("capsule", [0.38 * b, 0.52 * b, 0.26 * b], r["jacket"], [0, 0.22 * b, 0])],
        "children": [
            {"name": "head", "position": r3([0, 0.5 * b, 0]),
             "components": body(4.0, {"type": "SphereCollider", "radius": round(hs * 0.5, 3), "center": [0, 0.12, 0]},
                                "hip/spine", (-40, 40, 50, 20))
             + [mesh("sphere", [hs, hs, hs], r["helmet"], [0, 0.12, 0], shininess=0.8)],
             "children": head_children},
            arm(-1, -1, b, r),
            arm(+1, +1, b, r),
        ],
    }
    hip = {
        "name": "hip", "position": HIP,
        "components": [{"type": "Rigidbody", "mass": 10.0, "isKinematic": True, "angularDrag": 0.5},
                       {"type": "BoxCollider", "size": r3([0.34 * b, 0.2, 0.24 * b])},
                       mesh("box", [0.34 * b, 0.2, 0.24 * b], r["pants"])],
        "children": [spine, leg(-1, -1, b, r), leg(+1, +1, b, r)],
    }
    g = POSES["sport"]["grip"]
    return {
        "name": r["file"],
        "tag": "Conductor",
        "layer": 9,
        "components": [
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "RiderAnimator", "states": states(),
             # A quarter second eases the garage's pose changes without lagging a run's lean.
             "blendTime": 0.25, "turnPart": "spine", "turnDegrees": 18, "headPart": "head",
             "faceAxis": [0, 0, -1], "lookLimit": 70,
             "rightArm": ["upperArm.R", "forearm.R", "hand.R"], "leftArm": ["upperArm.L", "forearm.L", "hand.L"]},
            {"type": "AnimatorToRagdoll", "_conductorType": r["type"], "_animador": ".", "_Spine": "hip/spine",
             "_POV": "POV",
             # Twice a second is often enough to notice the next car ahead.
             "scanFrequency": 0.5,
             # The eyes take about a quarter second to settle on a new car.
             "_velMirada": 4, "_importancia": 1},
            {"type": "IKCtrl", "ikActive": True, "leftHandObj": "posManoIzq", "valorIK": 1},
        ],
        "children": [
            hip,
            {"name": "posManoDer", "position": r3([-g[0], g[1], g[2]])},
            {"name": "posManoIzq", "position": r3([g[0], g[1], g[2]])},
            {"name": "POV", "position": [0, 1.4, -6]},
        ],
    }


def with_layer(node, layer):
    """Every part of the rider is on the riders' physics layer."""
    node["layer"] = layer
    for c in node.get("children", []):
        with_layer(c, layer)
    return node


def dumps(obj):
    """JSON with short number lists kept on one line."""
    import re
    text = json.dumps(obj, indent=1)
    return re.sub(r"\[\s*(-?[\d.e-]+(?:,\s*-?[\d.e-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)


def main():
    args = genout.arguments("Generates the rider templates.")
    out = genout.Output(args.check)
    for r in RIDERS:
        text = ("// Generated by tools/gen_riders.py: edit the generator, not this file.\n"
                + dumps(with_layer(rider(r), 9)) + "\n")
        out.put(os.path.relpath(os.path.join(ROOT, r["file"] + ".json"), genout.CONTENT), text)
    return out.finish("gen_riders")


if __name__ == "__main__":
    sys.exit(main())
