#!/usr/bin/env python3
"""Generates every sound of the game into content/sounds (our own procedural synthesis).

    python3 tools/gen_sounds.py              # everything
    python3 tools/gen_sounds.py engine fx    # only some groups: engine fx ambience music
    python3 tools/gen_sounds.py --check      # reports the files that differ, writes nothing

Only the Python standard library is used. Output is deterministic (fixed seeds), so a rerun
gives the same files. Effects and loops are mono 22050 Hz 16-bit; music is stereo 22050 Hz.
Loops are made seamless by building them circularly: every note, pulse and filter tail that
runs past the end wraps around to the start, and modulations have whole periods per loop.
"""

import io
import math
import os
import random
import struct
import sys
import wave

import genout

SR = 22050
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds"))
TAU = 2 * math.pi

# ----------------------------------------------------------------------------------------------
# Small DSP kit. Buffers are plain lists of floats, full scale = 1.


def zeros(n):
    return [0.0] * n


def white(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def add_into(dst, src, at=0, gain=1.0, wrap=True):
    """Adds src into dst starting at `at`; with wrap the part past the end goes to the start."""
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def biquad_coeffs(kind, f, q, gain_db=0.0):
    f = min(f, SR * 0.45)
    w = TAU * f / SR
    c, s = math.cos(w), math.sin(w)
    alpha = s / (2 * q)
    if kind == "lp":
        b0, b1, b2 = (1 - c) / 2, 1 - c, (1 - c) / 2
        a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
    elif kind == "hp":
        b0, b1, b2 = (1 + c) / 2, -(1 + c), (1 + c) / 2
        a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
    elif kind == "bp":  # peak gain 1
        b0, b1, b2 = alpha, 0.0, -alpha
        a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
    else:
        raise ValueError(kind)
    return b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0


def biquad(x, kind, f, q=0.707, circular=False):
    """RBJ biquad. circular=True runs the buffer twice so the filter state at the start equals
    the state at the end: a looped buffer stays seamless."""
    b0, b1, b2, a1, a2 = biquad_coeffs(kind, f, q)
    x1 = x2 = y1 = y2 = 0.0
    passes = 2 if circular else 1
    out = None
    for p in range(passes):
        out = [0.0] * len(x)
        for i, v in enumerate(x):
            y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, y
            out[i] = y
    return out


def onepole_lp(x, f, circular=False):
    a = math.exp(-TAU * f / SR)
    y = 0.0
    passes = 2 if circular else 1
    out = None
    for p in range(passes):
        out = [0.0] * len(x)
        for i, v in enumerate(x):
            y = v + a * (y - v)
            out[i] = y
    return out


def onepole_hp(x, f, circular=False):
    lp = onepole_lp(x, f, circular)
    return [a - b for a, b in zip(x, lp)]


def mix(*parts):
    """mix((buf, gain), ...) of equal lengths."""
    n = len(parts[0][0])
    out = [0.0] * n
    for buf, g in parts:
        for i in range(n):
            out[i] += buf[i] * g
    return out


def scale(x, g):
    return [v * g for v in x]


def mul(x, env):
    return [a * b for a, b in zip(x, env)]


def softclip(x, drive):
    k = math.tanh(drive)
    return [math.tanh(drive * v) / k for v in x]


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(len(x), 1))


def normalize(x, target_peak=0.89):
    p = peak(x)
    return scale(x, target_peak / p) if p > 0 else x


def normalize_rms(x, target_rms, max_peak=0.89):
    r = rms(x)
    if r <= 0:
        return x
    g = target_rms / r
    if peak(x) * g > max_peak:
        g = max_peak / peak(x)
    return scale(x, g)


def fade(x, fin=0.005, fout=0.02):
    n = len(x)
    a, b = int(fin * SR), int(fout * SR)
    y = list(x)
    for i in range(min(a, n)):
        y[i] *= i / a
    for i in range(min(b, n)):
        y[n - 1 - i] *= i / b
    return y


def exp_env(n, tau, attack=0.002):
    att = max(1, int(attack * SR))
    return [(i / att if i < att else 1.0) * math.exp(-i / (tau * SR)) for i in range(n)]


def adsr(n, a, d, s, r, gate):
    """Envelope of n samples: attack a, decay d to level s, release r after `gate` seconds."""
    out = [0.0] * n
    ga = max(1, int(a * SR))
    gd = max(1, int(d * SR))
    g = int(gate * SR)
    gr = max(1, int(r * SR))
    level = 0.0
    for i in range(n):
        if i < g:
            if i < ga:
                level = i / ga
            elif i < ga + gd:
                level = 1 - (1 - s) * (i - ga) / gd
            else:
                level = s
            held = level
        else:
            level = held * max(0.0, 1 - (i - g) / gr)
        out[i] = level
    return out


def periodic_lfo(n, rng, components=3, min_cycles=1, max_cycles=6, depth=1.0):
    """Smooth random modulation in [0, 1] with a whole number of cycles per buffer."""
    parts = [(rng.randint(min_cycles, max_cycles), rng.uniform(0, TAU), rng.uniform(0.3, 1.0)) for _ in range(components)]
    tot = sum(p[2] for p in parts)
    out = [0.0] * n
    for i in range(n):
        t = i / n
        v = sum(a * math.sin(TAU * c * t + ph) for c, ph, a in parts) / tot
        out[i] = 1 - depth * (0.5 - 0.5 * v)
    return out


OUT = None  # the genout.Output of this run


def write_wav(rel, samples, channels=1):
    """Puts 16-bit PCM out. `samples` is a list (mono) or a list of (l, r) pairs (stereo)."""
    if channels == 2:
        flat = [v for pair in samples for v in pair]
    else:
        flat = samples
    clipped = sum(1 for v in flat if abs(v) > 1.0)
    if clipped:
        raise RuntimeError("%s: %d samples clip" % (rel, clipped))
    data = struct.pack("<%dh" % len(flat), *(int(round(max(-1.0, min(1.0, v)) * 32767)) for v in flat))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data)
    OUT.put(os.path.relpath(os.path.join(ROOT, rel), genout.CONTENT), buf.getvalue())
    frames = len(flat) // channels
    if not OUT.check:
        print("  %-40s %6.2f s  peak %.2f" % (rel, frames / SR, peak(flat)))
    return rel


# ----------------------------------------------------------------------------------------------
# Engines. An engine loop is a train of firing pulses (one per cylinder firing, at the crank
# angles of its layout, over a 720 degree four-stroke cycle) driving exhaust resonances, with a
# raspy noise part, a little mechanical clatter and, under throttle, intake roar. The loop holds
# a whole number of cycles and every pulse tail wraps, so it repeats without a seam.
#
# Pitch 1 of a clip is a third of the motorcycle's rpm cap: the game plays the loops at
# 3 x rpm / cap, from about 0.4 at idle to 3 at the cap.

ENGINES = {
    # name: layout (firing angles over 720 deg), rpm at pitch 1, resonances (Hz, Q, gain),
    # roughness (firing-to-firing variation), rasp (noise in the pulse), clatter, body low-pass.
    "MotoDucati": dict(  # 90 degree L-twin: firings 270 then 450 degrees apart, dry-clutch rattle
        fire=[0, 270], rpm=3600, res=[(95, 4, 1.0), (310, 3, 0.6), (900, 2.5, 0.25)],
        rough=0.12, rasp=0.35, clatter=0.22, body=380, drive=1.8, seed=11),
    "MotoDucati1199": dict(  # high-revving four, even firings: a smooth scream
        fire=[0, 180, 360, 540], rpm=5200, res=[(180, 3, 0.9), (560, 3, 0.7), (1500, 2, 0.35)],
        rough=0.05, rasp=0.25, clatter=0.08, body=900, drive=1.5, seed=12),
    "MotoChopper": dict(  # 45 degree V-twin on straight pipes: uneven and raspy
        fire=[0, 405], rpm=2700, res=[(75, 3, 1.0), (240, 2.5, 0.7), (1300, 1.5, 0.45)],
        rough=0.25, rasp=0.7, clatter=0.15, body=300, drive=2.6, seed=13),
    "MotoBrough": dict(  # vintage big single: slow thumps, loose tappets
        fire=[0], rpm=2400, res=[(60, 3, 1.0), (190, 4, 0.5), (700, 3, 0.2)],
        rough=0.2, rasp=0.3, clatter=0.45, body=260, drive=1.6, seed=14),
    "MotoDucati900": dict(  # triple, 240 degree firings: a howl between the twins and the four
        fire=[0, 240, 480], rpm=3900, res=[(120, 4, 1.0), (420, 3, 0.6), (1100, 2, 0.3)],
        rough=0.08, rasp=0.4, clatter=0.12, body=600, drive=2.0, seed=15),
    "MotoLotus": dict(  # V4 with paired firings ("big bang"): growl with a beat in it
        fire=[0, 90, 360, 450], rpm=4300, res=[(140, 3, 1.0), (460, 3, 0.7), (1250, 2, 0.3)],
        rough=0.07, rasp=0.35, clatter=0.1, body=700, drive=2.2, seed=16),
    "MotoHarley": dict(  # 45 degree V-twin through mufflers: deep potato-potato
        fire=[0, 315], rpm=2200, res=[(55, 3, 1.0), (160, 3, 0.7), (480, 2, 0.2)],
        rough=0.18, rasp=0.2, clatter=0.1, body=220, drive=1.8, seed=17),
}

# Traffic engines: smoother and muffled.
CAR_ENGINES = {
    "car_engine": dict(fire=[0, 180, 360, 540], rpm=2400, res=[(90, 2, 1.0), (280, 2, 0.4)],
                       rough=0.04, rasp=0.1, clatter=0.05, body=300, drive=1.2, seed=21),
    "truck_engine": dict(fire=[0, 120, 240, 360, 480, 600], rpm=1500, res=[(70, 2, 1.0), (210, 2, 0.5), (2200, 3, 0.25)],
                         rough=0.06, rasp=0.15, clatter=0.35, body=350, drive=1.4, seed=22),
}


def engine_loop(engine, throttle, seconds=2.0):
    rng = random.Random(engine["seed"] * 2 + (1 if throttle else 0))
    cycle = 120.0 / engine["rpm"]  # seconds per 720 degrees
    cycles = max(2, round(seconds / cycle))
    n = int(round(cycles * cycle * SR))
    cyc = n / cycles  # samples per cycle, exact over the loop
    exc = zeros(n)  # pressure pulses
    burst = zeros(n)  # noise part of the pulses
    ticks = zeros(n)  # mechanical clatter
    rough = engine["rough"] * (1.0 if throttle else 1.6)
    level = 1.0 if throttle else 0.45
    pulse_w = int(0.0012 * SR) + 1
    pulse = [math.sin(math.pi * i / pulse_w) for i in range(pulse_w)] + \
            [-0.35 * math.sin(math.pi * i / (2 * pulse_w)) for i in range(2 * pulse_w)]
    btau = 0.004 if throttle else 0.0025
    blen = int(btau * 5 * SR)
    for c in range(cycles):
        for k, ang in enumerate(engine["fire"]):
            t = c * cyc + ang / 720.0 * cyc + rng.gauss(0, rough * 0.015 * cyc)
            a = level * max(0.2, 1 + rng.gauss(0, rough))
            if not throttle and rng.random() < 0.08:
                a *= 0.2  # an overrun misfire
            at = int(t) % n
            add_into(exc, pulse, at, a)
            nb = [rng.uniform(-1, 1) * math.exp(-i / (btau * SR)) for i in range(blen)]
            add_into(burst, nb, at, a * (1.3 if throttle else 0.8))
            if not throttle and rng.random() < 0.12:  # overrun crackle: a sharp late pop
                pop = [rng.uniform(-1, 1) * math.exp(-i / (0.0015 * SR)) for i in range(int(0.01 * SR))]
                add_into(burst, pop, (at + int(0.3 * cyc / len(engine["fire"]))) % n, 2.5 * rng.uniform(0.5, 1))
        # Valve gear: one tick per valve event, two per cylinder per cycle.
        for k in range(2 * len(engine["fire"])):
            t = c * cyc + (k + 0.5) / (2 * len(engine["fire"])) * cyc + rng.gauss(0, 0.01 * cyc)
            tk = [rng.uniform(-1, 1) * math.exp(-i / (0.0006 * SR)) for i in range(int(0.004 * SR))]
            add_into(ticks, tk, int(t) % n, rng.uniform(0.5, 1.0))

    body = biquad(exc, "lp", engine["body"] * (1.0 if throttle else 0.7), 0.9, circular=True)
    parts = [(body, 1.0)]
    for f, q, g in engine["res"]:
        parts.append((biquad(exc, "bp", f, q, circular=True), g * 2.0))
    rasp = biquad(burst, "bp", 1700 if throttle else 1200, 0.8, circular=True)
    parts.append((rasp, engine["rasp"]))
    clat = biquad(ticks, "bp", 3800, 1.5, circular=True)
    parts.append((clat, engine["clatter"] * (0.6 if throttle else 1.0)))
    if throttle:
        # Intake roar: noise breathing with the firings.
        env = onepole_lp(exc, 40, circular=True)
        m = peak(env) or 1
        roar = biquad(white(n, rng), "lp", 900, 0.7, circular=True)
        parts.append(([r * (0.3 + 0.7 * max(e, 0) / m) for r, e in zip(roar, env)], 0.12))
    out = mix(*parts)
    out = onepole_hp(out, 25, circular=True)  # no DC or sub-rumble the speakers cannot play
    out = normalize(out, 1.0)
    out = softclip(out, engine["drive"])
    return normalize_rms(out, 0.22 if throttle else 0.16)


def gen_engines():
    for name, engine in ENGINES.items():
        write_wav("engine/%s_throttle.wav" % name, engine_loop(engine, True))
        write_wav("engine/%s_offthrottle.wav" % name, engine_loop(engine, False))
    for name, engine in CAR_ENGINES.items():
        loop = engine_loop(engine, True, 3.0)
        # Tyres on tarmac under the engine.
        rng = random.Random(engine["seed"])
        road = biquad(white(len(loop), rng), "bp", 500, 0.6, circular=True)
        road = normalize_rms(road, 0.05)
        write_wav("engine/%s.wav" % name, normalize_rms(mix((loop, 1.0), (road, 1.0)), 0.2))


# ----------------------------------------------------------------------------------------------
# One-shot effects and short loops.


def tone(n, freq, shape="sine", phase=0.0, vib=0.0, vib_rate=5.0):
    out = [0.0] * n
    ph = phase
    for i in range(n):
        f = freq(i) if callable(freq) else freq
        if vib:
            f *= 1 + vib * math.sin(TAU * vib_rate * i / SR)
        ph += f / SR
        p = ph % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "saw":
            v = 2 * p - 1
        elif shape == "tri":
            v = 4 * p - 1 if p < 0.5 else 3 - 4 * p
        else:
            raise ValueError(shape)
        out[i] = v
    return out


def horn(freqs, seconds, bright, seed):
    n = int(seconds * SR)
    rng = random.Random(seed)
    parts = []
    for f in freqs:
        sq = tone(n, f * rng.uniform(0.998, 1.002), "square", vib=0.003, vib_rate=7)
        parts.append((biquad(sq, "lp", bright, 0.9), 1.0 / len(freqs)))
    body = mix(*parts)
    # The horn diaphragm: a resonance that gives the honk its nasal colour.
    body = mix((body, 0.6), (biquad(body, "bp", freqs[0] * 4, 3), 1.2))
    env = adsr(n, 0.01, 0.05, 0.85, 0.05, seconds - 0.06)
    return normalize(fade(softclip(mul(body, env), 1.5)), 0.85)


def crash(seconds, heavy, seed):
    rng = random.Random(seed)
    n = int(seconds * SR)
    out = zeros(n)
    # Thud: a falling sine.
    thud = tone(n, lambda i: 40 + 80 * math.exp(-i / (0.05 * SR)))
    add_into(out, mul(thud, exp_env(n, 0.12 if heavy else 0.07)), 0, 1.0 if heavy else 0.6, wrap=False)
    # Crunch: broad noise with inharmonic metal resonances, in a few hits.
    hits = 4 if heavy else 2
    for h in range(hits):
        at = int(rng.uniform(0, 0.12 if heavy else 0.05) * SR) if h else 0
        ln = int(rng.uniform(0.25, 0.6 if heavy else 0.35) * SR)
        nz = mul(white(ln, rng), exp_env(ln, rng.uniform(0.05, 0.14)))
        metal = zeros(ln)
        for f in (rng.uniform(400, 700), rng.uniform(1100, 1700), rng.uniform(2300, 3400), rng.uniform(4200, 5500)):
            metal = [a + b for a, b in zip(metal, biquad(nz, "bp", f, 12))]
        add_into(out, mix((nz, 0.5), (metal, 2.5)), at, rng.uniform(0.6, 1.0), wrap=False)
    # Debris and glass.
    for k in range(12 if heavy else 4):
        at = int(rng.uniform(0.05, seconds * 0.7) * SR)
        ln = int(0.08 * SR)
        ting = mul(tone(ln, rng.uniform(2500, 6000)), exp_env(ln, rng.uniform(0.01, 0.03)))
        add_into(out, ting, at, rng.uniform(0.05, 0.2), wrap=False)
    return normalize(fade(softclip(out, 1.6), 0.001, 0.1), 0.89)


def skid(seconds, seed):
    rng = random.Random(seed)
    n = int(seconds * SR)
    nz = white(n, rng)
    # A tyre squeal is narrow-band noise that wanders in pitch.
    wobble = periodic_lfo(n, rng, 3, 3, 9, 1.0)
    out = zeros(n)
    b0 = None
    # Time-varying band-pass, coefficients updated every 64 samples.
    x1 = x2 = y1 = y2 = 0.0
    for i in range(n):
        if i % 64 == 0:
            b0, b1, b2, a1, a2 = biquad_coeffs("bp", 1100 + 500 * wobble[i], 18)
        v = nz[i]
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    harmonic = biquad(softclip(normalize(out, 1.0), 3.0), "bp", 2400, 4)
    hiss = biquad(white(n, rng), "hp", 3000, 0.7)
    env = adsr(n, 0.03, 0.1, 0.8, seconds * 0.5, seconds * 0.45)
    return normalize(fade(mul(mix((out, 1.0), (harmonic, 0.5), (hiss, 0.03)), env)), 0.8)


def backfire(seed):
    rng = random.Random(seed)
    n = int(0.5 * SR)
    out = zeros(n)
    for k, (at, g) in enumerate(((0.0, 1.0), (0.11, 0.55), (0.19, 0.3))):
        ln = int(0.2 * SR)
        pop = mul(white(ln, rng), exp_env(ln, 0.012, 0.0003))
        boom = mul(tone(ln, lambda i: 55 + 120 * math.exp(-i / (0.01 * SR))), exp_env(ln, 0.05, 0.0005))
        add_into(out, mix((biquad(pop, "lp", 3000, 0.7), 1.0), (boom, 0.9)), int(at * SR), g, wrap=False)
    return normalize(fade(softclip(out, 2.5), 0.0005, 0.05), 0.89)


def nitro_loop(seconds, seed):
    rng = random.Random(seed)
    n = int(seconds * SR)
    hiss = biquad(white(n, rng), "bp", 2500, 0.5, circular=True)
    roar = biquad(white(n, rng), "lp", 250, 0.8, circular=True)
    flutter = periodic_lfo(n, rng, 3, 8, 20, 0.35)
    whine = tone(n, 1760.0 * round(seconds * 1760) / (seconds * 1760))
    out = mix((mul(hiss, flutter), 1.0), (roar, 1.4), (whine, 0.03))
    return normalize_rms(out, 0.2)


def chime(notes, step, tail, seed):
    """Bell-like arpeggio: each note a few inharmonic partials with their own decays."""
    n = int((step * len(notes) + tail) * SR)
    out = zeros(n)
    for k, f in enumerate(notes):
        ln = int(tail * SR)
        nt = zeros(ln)
        for ratio, g, tau in ((1.0, 1.0, 0.5), (2.0, 0.4, 0.25), (3.01, 0.2, 0.12), (4.2, 0.1, 0.08)):
            part = mul(tone(ln, f * ratio), exp_env(ln, tau, 0.001))
            nt = [a + b * g for a, b in zip(nt, part)]
        add_into(out, nt, int(k * step * SR), 1.0, wrap=False)
    return normalize(fade(out, 0.001, 0.05), 0.8)


def beep(freq, seconds):
    n = int(seconds * SR)
    body = mix((tone(n, freq), 1.0), (tone(n, freq * 2), 0.25), (tone(n, freq * 3), 0.1))
    env = adsr(n, 0.004, 0.02, 0.9, 0.03, seconds - 0.03)
    return normalize(mul(body, env), 0.8)


def starter(seed):
    """Electric starter cranking, then the engine catches and settles."""
    rng = random.Random(seed)
    n = int(1.6 * SR)
    out = zeros(n)
    crank = int(0.7 * SR)
    whirr = biquad(tone(crank, lambda i: 90 + 30 * i / crank, "saw"), "bp", 600, 1.5)
    strokes = [0.5 + 0.5 * (1 if (i * 7.0 / SR) % 1 < 0.5 else 0) for i in range(crank)]
    add_into(out, mul(whirr, strokes), 0, 0.6, wrap=False)
    catch = engine_loop(ENGINES["MotoDucati"], True, 0.9)
    env = [min(1.0, i / (0.05 * SR)) * (1.0 - 0.5 * min(1.0, i / (0.6 * SR))) for i in range(len(catch))]
    add_into(out, mul(catch, env), crank - int(0.05 * SR), 1.0, wrap=False)
    return normalize(fade(out, 0.005, 0.2), 0.85)


def transmission_loop(seconds, seed):
    rng = random.Random(seed)
    n = int(seconds * SR)
    f = round(620 * seconds) / seconds  # whole cycles per loop
    whine = mix((tone(n, f), 1.0), (tone(n, 2 * f), 0.3))
    chain = biquad(white(n, rng), "bp", 1800, 2, circular=True)
    return normalize_rms(mix((whine, 0.5), (chain, 0.6)), 0.12)


def brake_loop(seconds, seed):
    rng = random.Random(seed)
    n = int(seconds * SR)
    f = round(3100 * seconds) / seconds
    squeal = mul(tone(n, f), periodic_lfo(n, rng, 2, 2, 6, 0.6))
    rub = biquad(white(n, rng), "bp", 900, 1.2, circular=True)
    return normalize_rms(mix((squeal, 0.25), (rub, 1.0)), 0.12)


def scrape(seconds, seed):
    rng = random.Random(seed)
    n = int(seconds * SR)
    nz = white(n, rng)
    grit = [v * (1.0 if rng.random() < 0.3 else 0.3) for v in nz]
    metal = zeros(n)
    for f in (1900, 3300, 5100):
        metal = [a + b for a, b in zip(metal, biquad(grit, "bp", f * rng.uniform(0.95, 1.05), 8))]
    env = adsr(n, 0.01, 0.1, 0.7, seconds * 0.4, seconds * 0.55)
    return normalize(fade(mul(mix((grit, 0.2), (metal, 1.0)), env)), 0.8)


def shift_clunk(seed):
    rng = random.Random(seed)
    n = int(0.25 * SR)
    click = mul(white(n, rng), exp_env(n, 0.004, 0.0002))
    knock = mul(tone(n, 160), exp_env(n, 0.03, 0.0005))
    return normalize(fade(mix((biquad(click, "bp", 2500, 1.0), 1.0), (knock, 0.8)), 0.0005, 0.05), 0.7)


def wind_loop(seconds, seed, centre=700, gust=0.6):
    rng = random.Random(seed)
    n = int(seconds * SR)
    base = biquad(white(n, rng), "lp", centre, 0.6, circular=True)
    whistle = biquad(white(n, rng), "bp", centre * 2.2, 6, circular=True)
    g1 = periodic_lfo(n, rng, 3, 1, 4, gust)
    g2 = periodic_lfo(n, rng, 2, 2, 6, 0.8)
    return mix((mul(base, g1), 1.0), (mul(whistle, g2), 0.35))


def gen_fx():
    write_wav("fx/horn_moto.wav", horn([415], 0.55, 2500, 31))
    write_wav("fx/horn_car.wav", horn([349, 440], 0.7, 1800, 32))
    write_wav("fx/horn_truck.wav", horn([196, 247, 294], 0.9, 1200, 33))
    write_wav("fx/crash_high.wav", crash(1.6, True, 41))
    write_wav("fx/crash_low.wav", crash(0.8, False, 42))
    write_wav("fx/crash_1.wav", crash(1.2, True, 43))
    write_wav("fx/crash_2.wav", crash(1.0, True, 44))
    write_wav("fx/crash_3.wav", crash(0.7, False, 45))
    write_wav("fx/skid.wav", skid(0.9, 51))
    write_wav("fx/backfire.wav", backfire(52))
    write_wav("fx/nitro.wav", nitro_loop(2.0, 53))
    write_wav("fx/checkpoint.wav", chime([1047, 1319, 1568, 2093], 0.07, 0.7, 54))
    write_wav("fx/count_1.wav", beep(660, 0.18))
    write_wav("fx/count_2.wav", beep(660, 0.18))
    write_wav("fx/count_3.wav", beep(660, 0.18))
    write_wav("fx/count_go.wav", beep(1320, 0.75))
    write_wav("fx/engine_start.wav", starter(55))
    write_wav("fx/transmission.wav", transmission_loop(2.0, 56))
    write_wav("fx/brake_noise.wav", brake_loop(2.0, 57))
    write_wav("fx/scrape.wav", scrape(0.9, 58))
    write_wav("fx/shift.wav", shift_clunk(59))
    write_wav("fx/wind.wav", normalize_rms(wind_loop(4.0, 60, 500, 0.4), 0.18))


# ----------------------------------------------------------------------------------------------
# Ambience per road kind: 12 second loops of wind plus what lives there.


def chirp(rng):
    ln = int(rng.uniform(0.05, 0.14) * SR)
    f0, f1 = rng.uniform(2500, 4200), rng.uniform(3000, 5500)
    sw = tone(ln, lambda i: f0 + (f1 - f0) * math.sin(math.pi * i / ln), vib=0.02, vib_rate=60)
    return mul(sw, [math.sin(math.pi * i / ln) ** 2 for i in range(ln)])


def bell(freq, seconds):
    ln = int(seconds * SR)
    out = zeros(ln)
    for ratio, g, tau in ((1.0, 1.0, 0.6), (2.76, 0.5, 0.3), (5.4, 0.25, 0.15), (8.9, 0.1, 0.08)):
        out = [a + b * g for a, b in zip(out, mul(tone(ln, freq * ratio), exp_env(ln, tau, 0.001)))]
    return out


def scatter(buf, make, count, rng, gain):
    for _ in range(count):
        add_into(buf, make(rng), rng.randrange(len(buf)), gain * rng.uniform(0.4, 1.0))


def tunnel_reverb(x, rng):
    """A few circular feedback combs: a long hard echo space."""
    out = list(x)
    for d, fb in ((0.0297, 0.78), (0.0371, 0.75), (0.0411, 0.73), (0.0437, 0.7)):
        dl = int(d * SR)
        y = list(x)
        for p in range(2):  # twice round so the loop point carries the tail
            for i in range(len(y)):
                y[i] = x[i] + fb * y[i - dl]
        out = [a + b * 0.25 for a, b in zip(out, onepole_lp(y, 2500, circular=True))]
    return out


def ambience(kind, seconds=12.0):
    rng = random.Random(sum(map(ord, kind)))
    n = int(seconds * SR)
    if kind == "field":
        out = scale(wind_loop(seconds, 71, 400, 0.5), 0.5)
        birds = zeros(n)
        for _ in range(10):  # bird phrases: a few chirps in a row
            at = rng.randrange(n)
            for k in range(rng.randint(2, 5)):
                add_into(birds, chirp(rng), at + int(k * rng.uniform(0.1, 0.2) * SR), rng.uniform(0.3, 0.7))
        grass = biquad(white(n, rng), "hp", 4000, 0.7, circular=True)
        out = mix((out, 1.0), (birds, 0.25), (mul(grass, periodic_lfo(n, rng, 2, 1, 3, 0.7)), 0.03))
    elif kind == "city":
        rumble = biquad(white(n, rng), "lp", 160, 0.7, circular=True)
        traffic = biquad(white(n, rng), "bp", 600, 0.8, circular=True)
        swells = zeros(n)
        for _ in range(14):  # cars passing in the streets around
            c, w = rng.randrange(n), rng.uniform(0.8, 2.0) * SR
            g = rng.uniform(0.6, 1.0)
            for i in range(int(-3 * w), int(3 * w)):
                swells[(c + i) % n] += g * math.exp(-(i / w) ** 2)
        m = peak(swells) or 1
        swells = [0.3 + 0.7 * v / m for v in swells]
        horns = zeros(n)
        for _ in range(3):
            f = rng.choice([330, 392, 440])
            add_into(horns, scale(horn([f, f * 1.26], rng.uniform(0.2, 0.5), 1500, rng.randrange(100)), 1.0),
                     rng.randrange(n), rng.uniform(0.1, 0.2))
        horns = onepole_lp(horns, 1500, circular=True)  # far away
        out = mix((rumble, 1.2), (mul(traffic, swells), 0.8), (horns, 0.5))
    elif kind == "bridge":
        out = scale(wind_loop(seconds, 72, 650, 0.8), 0.9)
        f = round(180 * seconds) / seconds
        cables = mul(mix((tone(n, f), 1.0), (tone(n, f * 1.5), 0.5)), periodic_lfo(n, rng, 2, 1, 4, 0.9))
        water = biquad(white(n, rng), "lp", 300, 0.7, circular=True)
        gulls = zeros(n)
        for _ in range(3):
            ln = int(0.4 * SR)
            cry = mul(tone(ln, lambda i: 1800 - 700 * i / ln, "tri", vib=0.04, vib_rate=30),
                      [math.sin(math.pi * i / ln) for i in range(ln)])
            add_into(gulls, biquad(cry, "bp", 1600, 1.0), rng.randrange(n), rng.uniform(0.3, 0.6))
        out = mix((out, 1.0), (cables, 0.02), (mul(water, periodic_lfo(n, rng, 3, 3, 10, 0.8)), 0.5), (gulls, 0.15))
    elif kind == "desert":
        out = scale(wind_loop(seconds, 73, 900, 0.9), 0.8)
        sand = biquad(white(n, rng), "bp", 4500, 0.8, circular=True)
        hawk = zeros(n)
        ln = int(0.9 * SR)
        cry = mul(tone(ln, lambda i: 2600 - 1100 * (i / ln) ** 0.5, vib=0.015, vib_rate=25),
                  [math.sin(math.pi * i / ln) ** 1.5 for i in range(ln)])
        add_into(hawk, cry, rng.randrange(n), 1.0)
        out = mix((out, 1.0), (mul(sand, periodic_lfo(n, rng, 3, 2, 8, 0.9)), 0.15), (hawk, 0.05))
    elif kind == "mountain":
        out = wind_loop(seconds, 74, 550, 1.0)
        bells = zeros(n)
        for _ in range(7):  # cowbells in the pasture below
            f = rng.choice([520, 610, 700])
            add_into(bells, bell(f, 1.0), rng.randrange(n), rng.uniform(0.3, 1.0))
        bells = onepole_lp(bells, 2500, circular=True)
        birds = zeros(n)
        scatter(birds, chirp, 4, rng, 0.5)
        out = mix((out, 1.0), (bells, 0.06), (birds, 0.1))
    elif kind == "tunnel":
        f = round(50 * seconds) / seconds
        hum = mix((tone(n, f), 1.0), (tone(n, 2 * f), 0.5), (tone(n, 3 * f), 0.2))
        fans = biquad(white(n, rng), "bp", 300, 1.0, circular=True)
        drone = biquad(white(n, rng), "lp", 120, 0.8, circular=True)
        drips = zeros(n)
        for _ in range(6):
            ln = int(0.05 * SR)
            d = mul(tone(ln, lambda i, f0=rng.uniform(1200, 2000): f0 + 800 * i / ln), exp_env(ln, 0.01, 0.0005))
            add_into(drips, d, rng.randrange(n), rng.uniform(0.5, 1.0))
        dry = mix((hum, 0.08), (mul(fans, periodic_lfo(n, rng, 2, 4, 12, 0.5)), 0.5), (drone, 1.0), (drips, 0.15))
        out = tunnel_reverb(dry, rng)
    else:
        raise ValueError(kind)
    out = onepole_hp(out, 30, circular=True)
    return normalize_rms(out, 0.12)


def gen_ambience():
    for kind in ("field", "city", "bridge", "desert", "mountain", "tunnel"):
        write_wav("ambience/%s.wav" % kind, ambience(kind))


# ----------------------------------------------------------------------------------------------
# Music: chord progressions with drums, bass, a pad and a lead, rendered circularly so the
# track loops without a seam. Stereo, 22050 Hz.

NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7,
        "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def chord_notes(name, octave=4):
    """'Am' -> midi notes of the triad at `octave`."""
    minor = name.endswith("m")
    root = NOTE[name[:-1] if minor else name] + 12 * (octave + 1)
    return [root, root + (3 if minor else 4), root + 7]


class Track:
    def __init__(self, bpm, bars, seed):
        self.bpm = bpm
        self.beat = 60.0 / bpm
        self.bars = bars
        self.n = int(round(bars * 4 * self.beat * SR))
        self.L = zeros(self.n)
        self.R = zeros(self.n)
        self.rng = random.Random(seed)

    def at(self, bar, beat):
        return int(round((bar * 4 + beat) * self.beat * SR))

    def put(self, sig, start, gain, pan=0.0):
        """pan -1 left .. +1 right, constant power."""
        a = (pan + 1) * math.pi / 4
        add_into(self.L, sig, start % self.n, gain * math.cos(a))
        add_into(self.R, sig, start % self.n, gain * math.sin(a))

    def put_stereo(self, l, r, start, gain):
        add_into(self.L, l, start % self.n, gain)
        add_into(self.R, r, start % self.n, gain)


def kick(rng, tight=1.0):
    ln = int(0.35 * SR)
    body = tone(ln, lambda i: 45 + 110 * math.exp(-i / (0.03 * tight * SR)))
    click = mul(white(ln, rng), exp_env(ln, 0.002, 0.0002))
    return mix((mul(body, exp_env(ln, 0.18 * tight, 0.001)), 1.0), (click, 0.3))


def snare(rng, tail=0.15):
    ln = int((tail * 3) * SR)
    nz = biquad(white(ln, rng), "bp", 2200, 0.6)
    body = tone(ln, lambda i: 180 + 60 * math.exp(-i / (0.01 * SR)))
    return mix((mul(nz, exp_env(ln, tail, 0.0005)), 1.0), (mul(body, exp_env(ln, 0.05, 0.0005)), 0.6))


def hat(rng, open_=False):
    ln = int((0.25 if open_ else 0.06) * SR)
    nz = biquad(white(ln, rng), "hp", 7000, 0.7)
    return mul(nz, exp_env(ln, 0.08 if open_ else 0.015, 0.0003))


def bass_note(freq, seconds, cutoff, shape="saw"):
    ln = int((seconds + 0.05) * SR)
    osc = mix((tone(ln, freq, shape), 0.7), (tone(ln, freq * 0.5, "sine"), 0.5))
    env = adsr(ln, 0.005, 0.08, 0.7, 0.04, seconds)
    # Filter opens with the note: a cheap pluck.
    out = zeros(ln)
    y = 0.0
    for i in range(ln):
        fc = cutoff * (0.4 + 1.6 * math.exp(-i / (0.05 * SR)))
        a = math.exp(-TAU * fc / SR)
        y = osc[i] + a * (y - osc[i])
        out[i] = y * env[i]
    return out


def pad_chord(freqs, seconds, cutoff, rng, attack=0.3):
    ln = int((seconds + 0.5) * SR)
    l = zeros(ln)
    r = zeros(ln)
    for f in freqs:
        for det, side in ((-0.006, l), (0.006, r), (0.0, None)):
            osc = tone(ln, f * (1 + det), "saw", phase=rng.random())
            if side is None:
                l = [a + b * 0.5 for a, b in zip(l, osc)]
                r = [a + b * 0.5 for a, b in zip(r, osc)]
            else:
                for i in range(ln):
                    side[i] += osc[i]
    env = adsr(ln, attack, 0.2, 0.8, 0.45, seconds)
    return mul(onepole_lp(l, cutoff), env), mul(onepole_lp(r, cutoff), env)


def pluck(freq, seconds, rng, bright=0.5):
    """Karplus-Strong string."""
    ln = int((seconds + 0.3) * SR)
    p = max(2, int(SR / freq))
    buf = [rng.uniform(-1, 1) for _ in range(p)]
    out = [0.0] * ln
    damp = 0.5 * (0.985 + 0.014 * bright)
    for i in range(ln):
        v = buf[i % p]
        nxt = buf[(i + 1) % p]
        buf[i % p] = damp * (v + nxt)
        out[i] = v
    env = adsr(ln, 0.001, 0.05, 1.0, 0.2, seconds)
    return mul(out, env)


def lead_note(freq, seconds, shape, cutoff, vib=0.006):
    ln = int((seconds + 0.15) * SR)
    osc = mix((tone(ln, freq, shape, vib=vib, vib_rate=5.5), 0.7), (tone(ln, freq * 1.004, shape), 0.3))
    env = adsr(ln, 0.01, 0.1, 0.75, 0.12, seconds)
    return mul(onepole_lp(osc, cutoff), env)


def delay_stereo(l, r, seconds, feedback, wet):
    """Ping-pong echo, circular."""
    d = int(seconds * SR)
    n = len(l)
    el = zeros(n)
    er = zeros(n)
    for p in range(2):
        for i in range(n):
            el[i] = l[i - d] + feedback * er[i - d]
            er[i] = r[i - d] + feedback * el[i - d]
    el = onepole_lp(el, 3500, circular=True)
    er = onepole_lp(er, 3500, circular=True)
    return [a + wet * b for a, b in zip(l, el)], [a + wet * b for a, b in zip(r, er)]


def melody(track, prog, scale_notes, phrase_seed, base_oct=5):
    """A four-bar phrase per chord cycle: rhythm from a small bank, chord tones on strong beats,
    scale steps between. Phrases repeat as A A' B A so the ear has something to hold on to."""
    rhythms = [
        [1, 0.5, 0.5, 1, 1], [0.5, 0.5, 1, 0.5, 0.5, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 0.5, 0.5, 2],
        [1, 1, 0.5, 0.5, 1], [2, 1, 1], [0.75, 0.75, 0.5, 1, 1],
    ]
    rng = random.Random(phrase_seed)
    phrases = {}
    for label in "AB":
        bars = []
        for b in range(4):
            rh = rng.choice(rhythms)
            notes = []
            t = 0.0
            for k, d in enumerate(rh):
                strong = t in (0.0, 2.0)
                notes.append((t, d, strong, rng.random(), rng.choice([-2, -1, 1, 2])))
                t += d
            bars.append((rh, notes))
        phrases[label] = bars
    order = "AABA"
    events = []
    scale_m = sorted(scale_notes)
    for cyc in range(track.bars // 4):
        label = order[cyc % 4]
        for b in range(4):
            bar = cyc * 4 + b
            chord = chord_notes(prog[bar % len(prog)], base_oct)
            rh, notes = phrases[label][b]
            prev = None
            for t, d, strong, r, step in notes:
                if strong or prev is None:
                    m = chord[int(r * 3) % 3]
                else:
                    # Step through the scale from the previous note.
                    idx = min(range(len(scale_m)), key=lambda j: abs(scale_m[j] - prev))
                    m = scale_m[max(0, min(len(scale_m) - 1, idx + step))]
                if label == "A" and cyc % 4 == 1 and b == 3 and t >= 2:
                    m += 12 if m < 80 else 0  # the answer ends up high
                prev = m
                events.append((bar, t, d, m))
    return events


def scale_of(root, minor=True, lo=60, hi=88):
    steps = [0, 2, 3, 5, 7, 8, 10] if minor else [0, 2, 4, 5, 7, 9, 11]
    r = NOTE[root]
    return [m for m in range(lo, hi) if (m - r) % 12 in steps]


def render_track(style):
    if style == "menu":
        t = Track(96, 16, 81)
        prog = ["Am", "F", "C", "G"]
        sc = scale_of("A")
        rng = t.rng
        k, s = kick(rng, 1.2), snare(rng, 0.2)
        for bar in range(t.bars):
            t.put(k, t.at(bar, 0), 0.6)
            t.put(k, t.at(bar, 2.5), 0.4)
            t.put(s, t.at(bar, 1), 0.25, -0.1)
            t.put(s, t.at(bar, 3), 0.25, -0.1)
            for e in range(8):
                t.put(hat(rng, e == 7), t.at(bar, e * 0.5), 0.08 if e % 2 else 0.12, 0.3)
            ch = chord_notes(prog[bar % 4], 3)
            l, r = pad_chord([midi_hz(m) for m in ch], 4 * t.beat, 1200, rng, 0.6)
            t.put_stereo(l, r, t.at(bar, 0), 0.09)
            root = midi_hz(ch[0] - 12)
            for e in range(4):
                t.put(bass_note(root * (2 if e == 3 else 1), t.beat * 0.9, 500, "tri"), t.at(bar, e), 0.35)
            for e in range(8):  # soft arpeggio
                m = ch[[0, 1, 2, 1, 0, 2, 1, 2][e]] + 12
                t.put(pluck(midi_hz(m), t.beat * 0.5, rng, 0.3), t.at(bar, e * 0.5), 0.12, 0.5 * (1 if e % 2 else -1))
        ml = [(t.at(bar, bt), d, m) for bar, bt, d, m in melody(t, prog, sc, 801, 4)]
        lead_l, lead_r = zeros(t.n), zeros(t.n)
        for st, d, m in ml:
            sig = pluck(midi_hz(m + 12), d * t.beat * 0.95, rng, 0.7)
            add_into(lead_l, sig, st % t.n, 0.22)
            add_into(lead_r, sig, st % t.n, 0.18)
        lead_l, lead_r = delay_stereo(lead_l, lead_r, t.beat * 0.75, 0.4, 0.5)
        t.L = [a + b for a, b in zip(t.L, lead_l)]
        t.R = [a + b for a, b in zip(t.R, lead_r)]
    elif style == "drive":
        t = Track(140, 24, 82)
        prog = ["Em", "C", "G", "D"]
        sc = scale_of("E")
        rng = t.rng
        k, s = kick(rng, 0.8), snare(rng, 0.14)
        for bar in range(t.bars):
            breakdown = bar % 12 in (8, 9)  # two bars of air now and then
            for b in range(4):
                if not breakdown:
                    t.put(k, t.at(bar, b), 0.7)
            if not breakdown:
                t.put(s, t.at(bar, 1), 0.45, 0.05)
                t.put(s, t.at(bar, 3), 0.45, 0.05)
            for e in range(16):
                t.put(hat(rng, e % 4 == 2), t.at(bar, e * 0.25), 0.07 if e % 2 else 0.11, -0.3)
            ch = chord_notes(prog[bar % 4], 3)
            # Power chord "guitar": root and fifth, saw, driven.
            l, r = pad_chord([midi_hz(ch[0]), midi_hz(ch[2]), midi_hz(ch[0] + 12)], 4 * t.beat, 1800, rng, 0.02)
            t.put_stereo(softclip(l, 2.0), softclip(r, 2.0), t.at(bar, 0), 0.06)
            root = midi_hz(ch[0] - 12)
            for e in range(8):
                t.put(bass_note(root * (2 if e in (3, 7) else 1), t.beat * 0.45, 700), t.at(bar, e * 0.5), 0.3)
        ml = [(t.at(bar, bt), d, m) for bar, bt, d, m in melody(t, prog, sc, 802, 4)]
        lead_l, lead_r = zeros(t.n), zeros(t.n)
        for idx, (st, d, m) in enumerate(ml):
            bar = st / (4 * t.beat * SR)
            if int(bar) % 12 < 4:
                continue  # the lead rests while the groove sets in again
            sig = lead_note(midi_hz(m + 12), d * t.beat * 0.9, "saw", 2600)
            add_into(lead_l, sig, st % t.n, 0.12)
            add_into(lead_r, sig, st % t.n, 0.12)
        lead_l, lead_r = delay_stereo(lead_l, lead_r, t.beat * 0.5, 0.3, 0.35)
        t.L = [a + b for a, b in zip(t.L, lead_l)]
        t.R = [a + b for a, b in zip(t.R, lead_r)]
    elif style == "synthwave":
        t = Track(118, 20, 83)
        prog = ["Dm", "Bb", "F", "C"]
        sc = scale_of("D")
        rng = t.rng
        k, s = kick(rng, 1.0), snare(rng, 0.3)
        for bar in range(t.bars):
            for b in range(4):
                t.put(k, t.at(bar, b), 0.55 if b % 2 == 0 else 0.4)
            t.put(s, t.at(bar, 1), 0.4)
            t.put(s, t.at(bar, 3), 0.4)
            for e in range(8):
                t.put(hat(rng), t.at(bar, e * 0.5 + 0.25), 0.08, 0.4)
            ch = chord_notes(prog[bar % 4], 3)
            l, r = pad_chord([midi_hz(m) for m in ch + [ch[0] + 12]], 4 * t.beat, 1500, rng, 0.4)
            t.put_stereo(l, r, t.at(bar, 0), 0.07)
            root = midi_hz(ch[0] - 12)
            for e in range(16):
                t.put(bass_note(root * (2 if e % 2 else 1), t.beat * 0.22, 900, "square"), t.at(bar, e * 0.25), 0.16)
            for e in range(16):  # the arpeggio that makes it synthwave
                m = (ch + [ch[0] + 12])[[0, 1, 2, 3, 2, 1, 0, 2][e % 8]] + 12
                t.put(lead_note(midi_hz(m), t.beat * 0.2, "square", 2200, 0), t.at(bar, e * 0.25), 0.05,
                      0.6 if e % 2 else -0.6)
        ml = [(t.at(bar, bt), d, m) for bar, bt, d, m in melody(t, prog, sc, 803, 4)]
        lead_l, lead_r = zeros(t.n), zeros(t.n)
        for st, d, m in ml:
            sig = lead_note(midi_hz(m + 12), d * t.beat * 0.95, "tri", 4000, 0.01)
            add_into(lead_l, sig, st % t.n, 0.2)
            add_into(lead_r, sig, st % t.n, 0.2)
        lead_l, lead_r = delay_stereo(lead_l, lead_r, t.beat * 0.75, 0.45, 0.45)
        t.L = [a + b for a, b in zip(t.L, lead_l)]
        t.R = [a + b for a, b in zip(t.R, lead_r)]
    else:
        raise ValueError(style)
    # Master: gentle saturation, then the peak at -1 dB.
    m = max(peak(t.L), peak(t.R)) or 1
    L = softclip(scale(t.L, 1 / m), 1.3)
    R = softclip(scale(t.R, 1 / m), 1.3)
    m = max(peak(L), peak(R)) or 1
    g = 0.89 / m
    return [(a * g, b * g) for a, b in zip(L, R)]


def gen_music():
    write_wav("music/menu.wav", render_track("menu"), 2)
    write_wav("music/ingame_1.wav", render_track("drive"), 2)
    write_wav("music/ingame_2.wav", render_track("synthwave"), 2)


GROUPS = {"engine": gen_engines, "fx": gen_fx, "ambience": gen_ambience, "music": gen_music}


def main(argv):
    global OUT
    args = genout.arguments("Generates the game's sounds.", argv,
                            lambda ap: ap.add_argument("groups", nargs="*", help=" ".join(GROUPS)))
    wanted = args.groups or list(GROUPS)
    for g in wanted:
        if g not in GROUPS:
            print("unknown group %s (have: %s)" % (g, " ".join(GROUPS)))
            return 2
    OUT = genout.Output(args.check)
    for g in wanted:
        if not args.check:
            print(g)
        GROUPS[g]()
    return OUT.finish("gen_sounds")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
