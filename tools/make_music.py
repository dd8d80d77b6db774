#!/usr/bin/env python3
"""Makes the production's music, "Tidecrest": two minutes at 120 BPM in A minor.

    tools/make_music.py [output.mp3]   writes the music
    (default: data/DataTesmar/Audio/Dorvik-Tidecrest-FINAL.mp3)
    tools/make_music.py --sections     prints each section's first and last second
    tools/make_music.py --kicks        prints the time of every kick, in seconds

Sixty bars of four beats (one bar = 2 s = 120 timeline ticks) over
Am - F - C - G, in the sections of SECTIONS, which the production's scenes
follow: an intro of pad and plucked arpeggio with the kick from 8 s, the
groove (kick, snare, hats, bass), the melody played twice, a breakdown of pad
and arpeggio that builds back with a snare roll, the full band, and a last
chorus that ends on a held A minor chord. Every note is synthesised with sox;
the mix is encoded with lame at 44.1 kHz joint stereo, 96 kbit/s (about 1.4 MB
for the two minutes).

Effects keyed on the beat can read the grid from here: kick_times() (or
--kicks) lists every kick, section_seconds() (or --sections) the sections.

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
SECONDS_PER_BAR = 2.0

# The sections the scenes follow: (name, first bar, last bar), bars counted
# from 1. They run end to end over the whole piece.
SECTIONS = [
    ("intro", 1, 8),          # pad and arpeggio; the kick from bar 5 (8 s)
    ("groove", 9, 16),        # kick, snare, hats and bass join
    ("melody", 17, 24),
    ("melody again", 25, 32),
    ("breakdown", 33, 40),    # drums out, the bass held; a snare roll leads back
    ("full band", 41, 52),    # the melody, then its second half once more
    ("last chorus", 53, 60),  # the melody's first six bars, then the held chord
]
BARS = SECTIONS[-1][2]
HELD_BARS = 2  # the last bars hold A minor
INTRO_KICK_BAR = 5

# Chords of the loop: pad voicing, arpeggio tones and bass root (MIDI notes).
CHORDS = {
    "Am": {"pad": [57, 60, 64], "arp": [69, 72, 76, 81], "root": 45},
    "F": {"pad": [53, 57, 60], "arp": [65, 69, 72, 77], "root": 41},
    "C": {"pad": [55, 60, 64], "arp": [67, 72, 76, 79], "root": 36},
    "G": {"pad": [55, 59, 62], "arp": [67, 71, 74, 79], "root": 43},
}
PROGRESSION = ["Am", "F", "C", "G"]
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
    return "Am" if bar >= BARS - HELD_BARS else PROGRESSION[bar % len(PROGRESSION)]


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
        ordered = sorted(events, key=lambda e: e[0])
        for index, (start, beats, note) in enumerate(ordered):
            if start > cursor:
                slots.append((cursor, start - cursor, None))
            # A note overlapping the next one is cut where it starts: the
            # slots must add up to the track's length, or every later note
            # would sound late.
            if index + 1 < len(ordered):
                beats = min(beats, ordered[index + 1][0] - start)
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


def section_bars(*names):
    """The bars (counted from 0) of the named sections, the held chord left out."""
    return [bar for name, first, last in SECTIONS if name in names
            for bar in bars(first - 1, min(last, BARS - HELD_BARS) - 1)]


def melody_bars(first_bar, first, last):
    """Bars `first`..`last` (counted from 0) of MELODY, its first note on bar `first_bar`."""
    events = []
    beat = 0
    for note, beats in MELODY:
        if first * BEATS_PER_BAR <= beat < (last + 1) * BEATS_PER_BAR:
            events.append((first_bar * BEATS_PER_BAR + beat - first * BEATS_PER_BAR, beats, note))
        beat += beats
    return events


BAND = ("groove", "melody", "melody again", "full band", "last chorus")


def kick_beats():
    held = BARS - HELD_BARS
    intro = [bar for bar in section_bars("intro") if bar >= INTRO_KICK_BAR - 1]
    return [bar * 4 + beat for bar in intro + section_bars(*BAND) for beat in range(4)] + [held * 4]


def kick_times():
    """Seconds of every kick, in order: for effects keyed on the beat."""
    return [beat * SECONDS_PER_BAR / BEATS_PER_BAR for beat in kick_beats()]


def section_seconds():
    """(name, first second, end second) of every section."""
    return [(name, (first - 1) * SECONDS_PER_BAR, last * SECONDS_PER_BAR) for name, first, last in SECTIONS]


def compose():
    """Each track: (name, instrument, events, effects on the track, stereo remix, level)."""
    held = BARS - HELD_BARS
    band = section_bars(*BAND)
    breakdown = section_bars("breakdown")
    kicks = [(beat, 1, 1) for beat in kick_beats()]
    snares = [(bar * 4 + beat, 1, 1) for bar in band for beat in (1, 3)]
    for bar in (15, 23, 47, 51):  # pickups into each entrance of the melody
        snares += [(bar * 4 + 3.5, 0.5, 1)]
    snares += [(breakdown[-1] * 4 + 2 + step / 4, 0.25, 1) for step in range(8)]  # the roll out of the breakdown
    hats = [(bar * 4 + eighth / 2, 0.5, eighth % 2) for bar in band for eighth in range(8)]
    bass_notes = [(bar * 4 + step / 2, 0.5, CHORDS[chord_of(bar)]["root"] + offset)
                  for bar in band for step, offset in enumerate(BASS_STEPS)]
    bass_notes += [(bar * 4, 4, CHORDS[chord_of(bar)]["root"]) for bar in breakdown]
    bass_notes += [(held * 4, HELD_BARS * 4, CHORDS["Am"]["root"])]
    pads = [(bar * 4, 4, chord_of(bar)) for bar in bars(0, held - 1)] + [(held * 4, HELD_BARS * 4, "Am")]
    arps = [(bar * 4 + step / 4, 0.25, CHORDS[chord_of(bar)]["arp"][index])
            for bar in bars(0, held - 1) for step, index in enumerate(ARP_STEPS)]
    melody = melody_bars(16, 0, 7) + melody_bars(24, 0, 7) + melody_bars(40, 0, 7) + melody_bars(48, 4, 7)
    melody += melody_bars(52, 0, 5) + [(held * 4, HELD_BARS * 4, 69)]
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
        subprocess.run(["lame", "--quiet", "-b", "96", "--resample", "44.1", mix, output], check=True)


def main():
    argument = sys.argv[1] if len(sys.argv) > 1 else None
    if argument == "--kicks":
        print("\n".join(f"{seconds:g}" for seconds in kick_times()))
    elif argument == "--sections":
        print("\n".join(f"{first:g} {end:g} {name}" for name, first, end in section_seconds()))
    else:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        default = os.path.join(root, "data", "DataTesmar", "Audio", "Dorvik-Tidecrest-FINAL.mp3")
        make(argument or default)


if __name__ == "__main__":
    main()
