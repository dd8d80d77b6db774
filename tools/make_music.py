#!/usr/bin/env python3
"""Makes the production's music, "Tidecrest": 60 seconds at 120 BPM in A minor.

    tools/make_music.py [output.mp3]
    (default: data/DataTesmar/Audio/Dorvik-Tidecrest-FINAL.mp3)

Thirty bars of four beats (one bar = 2 s) over Am - F - C - G: a pad
throughout, a plucked arpeggio from bar 3, kick and bass from bar 5, hats and
snare from bar 9, a melody over bars 13-28 (played twice), and two bars of A
minor to end on. Every note is synthesised with sox; the mix is encoded with
lame at 44.1 kHz stereo, 128 kbit/s (about 1 MB for the minute).

The output is the same bytes on every run with the same sox and lame: sox
runs in its repeatable mode (-R), which seeds its noise and dither.
"""
import os
import subprocess
import sys
import tempfile

RATE = 44100
SAMPLES_PER_BEAT = RATE // 2  # 120 BPM
BEATS_PER_BAR = 4
BARS = 30

# Chords of the loop: pad voicing, arpeggio tones and bass root (MIDI notes).
CHORDS = {
    "Am": {"pad": [57, 60, 64], "arp": [69, 72, 76, 81], "root": 45},
    "F": {"pad": [53, 57, 60], "arp": [65, 69, 72, 77], "root": 41},
    "C": {"pad": [55, 60, 64], "arp": [67, 72, 76, 79], "root": 36},
    "G": {"pad": [55, 59, 62], "arp": [67, 71, 74, 79], "root": 43},
}
PROGRESSION = ["Am", "F", "C", "G"]
FINAL_BARS = 2  # the last bars hold A minor
MIX_HEADROOM = 0.3  # seven full-scale tracks summed; the master is normalised after

# The melody over two turns of the loop: (MIDI note, beats).
MELODY = [
    (69, 2), (72, 1), (76, 1),          # Am
    (77, 3), (76, 1),                   # F
    (76, 2), (74, 1), (72, 1),          # C
    (74, 3), (71, 1),                   # G
    (72, 1), (71, 1), (69, 1), (76, 1), # Am
    (81, 2), (79, 1), (77, 1),          # F
    (76, 1), (79, 1), (72, 2),          # C
    (74, 2), (71, 2),                   # G
]
BASS_STEPS = [0, 0, 12, 0, 0, 12, 7, 12]            # eighths, semitones above the root
ARP_STEPS = [0, 1, 2, 3, 2, 1, 0, 1] * 2            # sixteenths, index into the arpeggio tones


def frequency(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def chord_of(bar):
    return "Am" if bar >= BARS - FINAL_BARS else PROGRESSION[bar % len(PROGRESSION)]


# Instruments: the sox synth and effect arguments of one note of `seconds`.
def kick(note, seconds):
    return ["synth", "0.32", "sine", "150:45", "fade", "q", "0.002", "0.32", "0.28", "gain", "-1"]


def snare(note, seconds):
    return ["synth", "0.2", "whitenoise", "sine", "mix", "185", "gain", "-7", "highpass", "250", "lowpass", "7000",
            "fade", "q", "0.001", "0.2", "0.19"]


def hat(note, seconds):
    level = "-13" if note else "-19"  # accented on the off-beat
    return ["synth", "0.05", "whitenoise", "gain", level, "highpass", "7000", "fade", "q", "0.001", "0.05", "0.045"]


def bass(note, seconds):
    f = frequency(note)
    length = seconds * 0.92
    return ["synth", f"{length:.4f}", "sawtooth", f"{f:.3f}", "sine", "mix", f"{f / 2:.3f}",
            "lowpass", "420", "lowpass", "900", "fade", "q", "0.004", f"{length:.4f}", "0.06", "gain", "-4"]


def pad(chord, seconds):
    tones = []
    for note in CHORDS[chord]["pad"]:
        for detune in (0.997, 1.003):  # two voices a few cents apart breathe
            tones += ["sawtooth", "mix", f"{frequency(note) * detune:.3f}"]
    tones[1] = "create"
    return ["synth", f"{seconds:.4f}"] + tones + ["lowpass", "1200", "lowpass", "2400",
                                                  "fade", "q", "0.3", f"{seconds:.4f}", "0.5"]


def pluck(note, seconds):
    return ["synth", f"{seconds:.4f}", "pluck", f"{frequency(note):.3f}", "fade", "q", "0.002", f"{seconds:.4f}",
            f"{seconds * 0.6:.4f}", "gain", "-2"]


def lead(note, seconds):
    f = frequency(note)
    length = seconds * 0.95
    return ["synth", f"{length:.4f}", "triangle", f"{f:.3f}", "sine", "mix", f"{2 * f:.3f}",
            "lowpass", "3000", "fade", "q", "0.02", f"{length:.4f}", "0.15"]


INSTRUMENTS = {"kick": kick, "snare": snare, "hat": hat, "bass": bass, "pad": pad, "pluck": pluck, "lead": lead}


class Renderer:
    """Turns a track (instrument, [(start beat, beats, note or None)]) into a
    mono WAV: one rendered clip per note, padded or cut to its slot, the slots
    joined end to end. Slots start at the rounded sample of their beat, so
    sixteenths (5512.5 samples) never drift."""

    def __init__(self, folder):
        self.folder = folder
        self.clips = {}

    def sox(self, *arguments, verbosity="-V2"):
        subprocess.run(["sox", "-R", verbosity, *arguments], check=True)

    def clip(self, instrument, note, samples):
        key = (instrument, note, samples)
        if key not in self.clips:
            path = os.path.join(self.folder, f"clip{len(self.clips)}.wav")
            if note is None:
                effects = ["trim", "0", f"{samples}s"]
            else:
                effects = INSTRUMENTS[instrument](note, samples / RATE)
                effects += ["pad", "0", f"{samples}s", "trim", "0", f"{samples}s"]
            # -V1: the trim ends the pad early, which sox reports as a warning.
            self.sox("-r", str(RATE), "-c", "1", "-n", path, *effects, verbosity="-V1")
            self.clips[key] = path
        return self.clips[key]

    def track(self, name, instrument, events, effects=()):
        total = BARS * BEATS_PER_BAR
        slots = []
        cursor = 0.0
        for start, beats, note in sorted(events, key=lambda e: e[0]):
            if start > cursor:
                slots.append((cursor, start - cursor, None))
            slots.append((start, beats, note))
            cursor = start + beats
        if cursor < total:
            slots.append((cursor, total - cursor, None))
        paths = []
        for start, beats, note in slots:
            first = round(start * SAMPLES_PER_BEAT)
            samples = round((start + beats) * SAMPLES_PER_BEAT) - first
            paths.append(self.clip(instrument, note, samples))
        path = os.path.join(self.folder, f"{name}.wav")
        self.sox(*paths, path, *effects)
        return path


def bars(first, last):
    return range(first, last + 1)


def compose():
    """Each track: (name, instrument, events, effects on the track, stereo remix, level)."""
    final = BARS - FINAL_BARS
    kicks = [(bar * 4 + beat, 1, 1) for bar in bars(4, final - 1) for beat in range(4)] + [(final * 4, 1, 1)]
    snares = [(bar * 4 + beat, 1, 1) for bar in bars(8, final - 1) for beat in (1, 3)]
    for bar in (15, 23):  # a pickup into the melody's second half and its repeat
        snares += [(bar * 4 + 3.5, 0.5, 1)]
    hats = [(bar * 4 + eighth / 2, 0.5, eighth % 2) for bar in bars(8, final - 1) for eighth in range(8)]
    bass_notes = [(bar * 4 + step / 2, 0.5, CHORDS[chord_of(bar)]["root"] + offset)
                  for bar in bars(4, final - 1) for step, offset in enumerate(BASS_STEPS)]
    bass_notes += [(final * 4, 8, CHORDS["Am"]["root"])]
    pads = [(bar * 4, 4, chord_of(bar)) for bar in bars(0, BARS - 1)]
    arps = [(bar * 4 + step / 4, 0.25, CHORDS[chord_of(bar)]["arp"][index])
            for bar in bars(2, final - 1) for step, index in enumerate(ARP_STEPS)]
    melody = []
    for first_bar in (12, 20):
        beat = first_bar * 4
        for note, beats in MELODY:
            melody.append((beat, beats, note))
            beat += beats
    melody.append((final * 4, 8, 69))
    return [
        ("kick", "kick", kicks, [], "1v1 1v1", 0.9),
        ("snare", "snare", snares, ["gain", "-6", "reverb", "30"], "1v0.9 1v1", 0.55),
        ("hat", "hat", hats, [], "1v0.6 1v1", 0.5),
        ("bass", "bass", bass_notes, [], "1v1 1v1", 0.8),
        ("pad", "pad", pads, ["gain", "-6", "chorus", "0.7", "0.9", "55", "0.4", "0.25", "2", "-t"], "1v1 1v0.8", 0.5),
        ("arp", "pluck", arps, ["gain", "-6", "lowpass", "3500", "echo", "0.8", "0.7", "375", "0.3"], "1v1 1v0.55", 0.35),
        ("lead", "lead", melody, ["gain", "-6", "echo", "0.8", "0.8", "250", "0.25", "500", "0.12"], "1v0.85 1v1", 0.45),
    ]


def make(output):
    with tempfile.TemporaryDirectory() as folder:
        renderer = Renderer(folder)
        mix_inputs = []
        for name, instrument, events, effects, remix, level in compose():
            mono = renderer.track(name, instrument, events, effects)
            stereo = os.path.join(folder, f"{name}-stereo.wav")
            # Normalised first, so the levels below are the whole balance.
            renderer.sox(mono, "-c", "2", stereo, "gain", "-n", "remix", *remix.split())
            mix_inputs += ["-v", f"{level * MIX_HEADROOM:.3f}", stereo]
        mix = os.path.join(folder, "mix.wav")
        seconds = BARS * BEATS_PER_BAR / 2
        renderer.sox("-m", *mix_inputs, mix, "reverb", "35", "50", "70", "80", "10", "-8",
                     "trim", "0", f"{seconds}", "gain", "-n", "-1", "fade", "q", "0.5", f"{seconds}", "3")
        os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
        subprocess.run(["lame", "--quiet", "-b", "128", "--resample", "44.1", mix, output], check=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default = os.path.join(root, "data", "DataTesmar", "Audio", "Dorvik-Tidecrest-FINAL.mp3")
    make(sys.argv[1] if len(sys.argv) > 1 else default)


if __name__ == "__main__":
    main()
