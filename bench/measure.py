"""Runs each workload in turn with its twin and prints a table of median ratios. scripts/bench starts it."""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from collections import namedtuple
from pathlib import Path
from statistics import geometric_mean, median

import proof_costs

BENCH = Path(__file__).resolve().parent
BUILD = Path(sys.argv[1]).resolve()
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ROUNDS = 5

SCRIPTS = {
    "calls": "recursive calls",
    "integers": "integer loops",
    "floats": "float loops on locals",
    "globals": "float work on globals",
    "strings": "building and comparing strings",
    "host": "host calls",
}

Run = namedtuple("Run", "output cpu wall peak_mib")


def run(command, *numbers, **environment):
    """Runs the command in the current directory, with the numbers as its input."""
    start = time.perf_counter()
    process = subprocess.Popen(
        command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=os.environ | environment
    )
    with process.stdin:
        print(*numbers, sep="\n", end="\n" if numbers else "", file=process.stdin)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit(f"{command} failed:\n{output}")
    return Run(output, usage.ru_utime + usage.ru_stime, time.perf_counter() - start, usage.ru_maxrss / 1024)


def skyvale(script, *numbers):
    # Without a sound device there is no mixing thread, which would spin if it could not wait.
    return run(["./skyvale", script], *numbers, LD_PRELOAD=str(BUILD / "bench/libno_delay.so"), SDL_AUDIODRIVER="none")


def compare(work, ours, theirs, unit):
    """Each side gives its output and its time. Prints a row and returns the ratio."""
    times = []
    for _ in range(ROUNDS):
        (our_output, our_time), (their_output, their_time) = ours(), theirs()
        if our_output != their_output or not our_output:
            sys.exit(f"{work}: the results differ: {our_output!r} and {their_output!r}")
        times.append((our_time, their_time))
    ratio = median(our_time / their_time for our_time, their_time in times)
    row(work, *(f"{median(side) * 1000:.{unit}f} ms" for side in zip(*times)), f"{ratio:.2f}")
    return ratio


def row(*cells):
    print("| " + " | ".join(cells) + " |", flush=True)


def table(*headings):
    print()
    row(*headings)
    row("---", *["---:"] * (len(headings) - 1))


def measure_scripts():
    def ours(name):
        shutil.copy(BENCH / f"scripts/{name}.vss", "workload.vss")
        return skyvale("driver.vss")

    def lua(name):
        return run(["lua5.4", BENCH / f"scripts/{name}.lua"])

    def without_start(side, name):
        start, whole = side("nothing"), side(name)
        return whole.output, whole.cpu - start.cpu

    table("processor time", "Skyvale", "Lua 5.4", "ratio")
    ratios = [
        compare(work, lambda: without_start(ours, name), lambda: without_start(lua, name), 0)
        for name, work in SCRIPTS.items()
    ]
    row("geometric mean", "", "", f"**{geometric_mean(ratios):.2f}**")


def measure_sprites():
    def ours(*numbers):
        return skyvale("main.vss", *numbers)

    def love(*numbers):
        return run(["love", "."], *numbers)

    def per_frame(side, count, few=20, many=220):
        start, whole = side(count, few), side(count, many)
        return whole.output, (whole.wall - start.wall) / (many - few)

    table("time per frame", "Skyvale", "LÖVE", "ratio")
    for count in (2000, 10000):
        compare(f"{count:,} sprites", lambda: per_frame(ours, count), lambda: per_frame(love, count), 1)


def generated_module(lines):
    """Ten lines at a time: two globals and a function, with literals of their own."""
    return 'loadlibrary "core.std"\nint f0(int a) return a;\n' + "".join(
        f"""public int count{n} = {n};
string name{n} = "name {n}";
public int f{n}(int a) {{
    int sum = f{n - 1}(a + 1) * count{n};
    for (int i = 0; i < a; i++) sum = sum + i MOD {n + 1};
    switch (sum) {{ case {n}: {{ name{n} = "first {n}"; break; }} default: sum--; }}
    if (name{n} == "second {n}") return length(name{n} + "{n}");
    elseif (sum > {n}.5) count{n // 2 + n % 2}++;
    return sum;
}}
"""
        for n in range(1, lines // 10 + 1)
    )


def locals_module(count):
    """One function of that many int locals, each with a branch after it, where the paths meet."""
    return 'loadlibrary "core.std"\npublic int f(int x) {\n' + "".join(
        f"    int a{n} = x;\n    if (x > 0) a{n} = 1;\n" for n in range(count)
    ) + "    return a0;\n}\n"


def measure_compiler():
    modules = {
        "5,000 lines": generated_module(5000),
        "50,000 lines": generated_module(50000),
        "10,000 locals in a function": locals_module(10000),
    }
    for number, source in enumerate(modules.values()):
        Path(f"module{number}.vss").write_text(source)
    # Each run compiles the source, then loads the compiled file of the same module, whose code is checked whole, and
    # then checks that code once more on its own.
    def all_three(number):
        return [float(seconds) for seconds in run([BUILD / "bench/compile_timer", f"module{number}.vss"]).output.split()]

    rounds = [[all_three(number) for number in range(len(modules))] for _ in range(ROUNDS)]
    table("compiling", "time", "lines per second", "ratio", "loading its compiled file", "checking its code")
    for number, (work, source) in enumerate(modules.items()):
        seconds = median(times[number][0] for times in rounds)
        ratio = median(times[number][0] / times[0][0] for times in rounds)
        loading = median(times[number][1] for times in rounds)
        checking = median(times[number][2] for times in rounds)
        row(
            work,
            f"{seconds * 1000:.0f} ms",
            f"{round(source.count(chr(10)) / seconds, -3):,.0f}",
            f"{ratio:.1f}",
            f"{loading * 1000:.0f} ms",
            f"{checking * 1000:.1f} ms",
        )


def measure_preparation():
    """Compiled files of a million instructions that cost the most to prepare for the machine, each loaded in a
    process of its own: the processor time of loading and checking it, of preparing its steps alone, and of installing
    the machine, which prepares them and runs the initialisation code, and the peak memory that the process reached.
    Last, the file alone as main.vss.vsb in a game folder: the processor time and peak memory of the program until it
    finds no function to call and ends."""
    shapes = {
        "lending-globals": "half globals, then as many calls that may read them",
        "saving-all": "a million calls that save all registers",
        "saving-all-live": "the same, with all registers read at the end",
        "saving-all-apart": "the same, with a step between the calls",
        "saving-distinct": "calls that each save other registers",
    }
    table("preparing 1,000,000 instructions", "loading", "preparing", "starting", "peak memory", "the program")
    for shape, work in shapes.items():
        run([BUILD / "bench/preparation_timer", shape, "1000000", f"{shape}.vsb"])
        rounds = [run([BUILD / "bench/preparation_timer", f"{shape}.vsb"]) for _ in range(ROUNDS)]
        seconds = [[float(number) for number in result.output.split()[:3]] for result in rounds]
        program = [started_game(f"{shape}.vsb") for _ in range(ROUNDS)]
        row(
            work,
            *(f"{median(times[column] for times in seconds) * 1000:.0f} ms" for column in range(3)),
            f"{median(result.peak_mib for result in rounds):.0f} MiB",
            f"{median(result.cpu for result in program) * 1000:.0f} ms, "
            f"{median(result.peak_mib for result in program):.0f} MiB",
        )


def started_game(module):
    """Runs the program in a folder that holds nothing but the compiled file as main.vss.vsb."""
    with tempfile.TemporaryDirectory(dir=".") as folder:
        shutil.copy(module, Path(folder) / "main.vss.vsb")
        process = subprocess.Popen(
            [Path("skyvale").resolve(), "main.vss"], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, env=os.environ | {"SDL_AUDIODRIVER": "none"}
        )
        output = process.stdout.read()
        _, status, usage = os.wait4(process.pid, 0)
        if "Could not find function 'INITIALIZE'" not in output:
            sys.exit(f"{module} did not start:\n{output}")
        return Run(output, usage.ru_utime + usage.ru_stime, 0, usage.ru_maxrss / 1024)


def measure_memory():
    table("peak memory", "a fiftieth", "all", "growth")
    for script, length, work in (
        ("churn.vss", 1000000, "rounds of strings, values and sprites"),
        ("frames.vss", 2000, "frames of new text and images"),
    ):
        short, long = (skyvale(script, count).peak_mib for count in (length // 50, length))
        row(f"{length:,} {work}", f"{short:.1f} MiB", f"{long:.1f} MiB", f"{long - short:+.1f} MiB")


def picture_files(width=1024, height=768):
    """A picture of smooth shades and blocks in each format that is read; the icon is 256 x 256."""
    le, be = (lambda f, *v: struct.pack("<" + f, *v)), (lambda f, *v: struct.pack(">" + f, *v))

    def rgb(x, y):
        return x * 255 // width, y * 255 // height, (x // 16 + y // 16) % 8 * 32

    def index(x, y):
        return (x // 32 + y // 32 * 3) % 64

    palette = [(i * 53 % 256, i * 97 % 256, i * 31 % 256) for i in range(64)]
    rows = [bytes(c for x in range(width) for c in rgb(x, y)) for y in range(height)]
    ppm = b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows)
    bgr = [bytes(c for x in range(width) for c in reversed(rgb(x, y))) for y in range(height)]

    def bmp(bits, compression, colors, pixels, w=width, h=height):
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in colors)
        offset = 14 + 40 + len(table)
        return (b"BM" + le("IHHI", offset + len(pixels), 0, 0, offset) +
                le("IiiHHIIiiII", 40, w, h, 1, bits, compression, len(pixels), 2835, 2835, len(colors), 0) +
                table + pixels)

    pad = (-3 * width) % 4
    runs = b"".join(
        b"".join(bytes((32, index(x, y))) for x in range(0, width, 32)) + b"\0\0" for y in reversed(range(height))
    ) + b"\0\1"
    side = 256
    icon_pixels = b"".join(bytes(c for x in range(side) for c in (*reversed(rgb(x, y)), 255)) for y in reversed(range(side)))
    icon_bitmap = le("IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0) + icon_pixels + bytes(side // 8 * side)
    icon = le("HHH", 0, 1, 1) + bytes((0, 0, 0, 0)) + le("HHII", 1, 32, len(icon_bitmap), 22) + icon_bitmap

    def tga_runs():
        out = bytearray()
        for y in reversed(range(height)):
            x = 0
            while x < width:
                n = 1
                while x + n < width and n < 128 and rgb(x + n, y) == rgb(x, y):
                    n += 1
                out += bytes((0x80 | (n - 1), *reversed(rgb(x, y))))
                x += n
        return bytes(out)

    tga = bytes((0, 0, 10)) + le("HHBHHHHBB", 0, 0, 0, 0, 0, width, height, 24, 0) + tga_runs()

    def pcx():
        head = bytes((10, 5, 1, 8)) + le("HHHHHH", 0, 0, width - 1, height - 1, 72, 72) + bytes(48)
        head += bytes((0, 1)) + le("HH", width, 1)
        out = bytearray(head.ljust(128, b"\0"))
        for y in range(height):
            x = 0
            while x < width:
                n = 1
                while x + n < width and n < 63 and index(x + n, y) == index(x, y):
                    n += 1
                out += bytes((0xC0 | n, index(x, y)))
                x += n
        return bytes(out) + b"\x0c" + bytes(c for color in palette for c in color) + bytes(3 * 192)

    keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-"
    xpm = "/* XPM */\nstatic char *picture[] = {\n\"%d %d 64 1\",\n" % (width, height)
    xpm += "".join('"%s c #%02X%02X%02X",\n' % (keys[i], *palette[i]) for i in range(64))
    xpm += "".join('"%s",\n' % "".join(keys[index(x, y)] for x in range(width)) for y in range(height)) + "};\n"

    def chunk(kind, data):
        return be("I", len(data)) + kind + data + be("I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", be("IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows))) + chunk(b"IEND", b""))
    def gif():
        # Codes of 9 bits, a clear code before each 254 of them, so that the table never grows.
        codes, bits = [], []
        pixels = [index(x, y) for y in range(height) for x in range(width)]
        for start in range(0, len(pixels), 254):
            codes += [256] + pixels[start : start + 254]
        codes.append(257)
        value = count = 0
        data = bytearray()
        for code in codes:
            value |= code << count
            count += 9
            while count >= 8:
                data.append(value & 255)
                value >>= 8
                count -= 8
        if count:
            data.append(value)
        blocks = b"".join(bytes((len(data[i : i + 255]),)) + data[i : i + 255] for i in range(0, len(data), 255))
        table = bytes(c for color in palette + [(0, 0, 0)] * 192 for c in color)
        return (b"GIF89a" + le("HHBBB", width, height, 0xF7, 0, 0) + table + b"," + le("HHHHB", 0, 0, width, height, 0) +
                b"\x08" + blocks + b"\0;")

    def tiff():
        # The directory, then the bits of each sample, then the pixels in one strip.
        bits_at = 8 + 2 + 12 * 11 + 4
        entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, bits_at), (259, 3, 1, 1), (262, 3, 1, 2),
                   (273, 4, 1, bits_at + 6), (274, 3, 1, 1), (277, 3, 1, 3), (278, 3, 1, height),
                   (279, 4, 1, 3 * width * height), (284, 3, 1, 1)]
        directory = le("H", len(entries)) + b"".join(le("HHII", *entry) for entry in entries) + le("I", 0)
        return b"II*\0" + le("I", 8) + directory + le("HHH", 8, 8, 8) + b"".join(rows)

    Path("picture.ppm").write_bytes(ppm)
    jpeg = subprocess.run(["cjpeg", "-quality", "90", "picture.ppm"], capture_output=True, check=True).stdout
    subprocess.run(["cwebp", "-quiet", "-q", "80", "picture.ppm", "-o", "picture.webp"], check=True)
    return {
        "BMP, 24 bits": ("picture.bmp", bmp(24, 0, [], b"".join(row + bytes(pad) for row in reversed(bgr)))),
        "BMP, 8 bits in runs": ("runs.bmp", bmp(8, 1, palette, runs)),
        "ICO, 32 bits, 256 × 256": ("picture.ico", icon),
        "TGA, 24 bits in runs": ("picture.tga", tga),
        "PCX, 8 bits": ("picture.pcx", pcx()),
        "PNM, raw RGB": ("picture.ppm", ppm),
        "XPM, 64 colours": ("picture.xpm", xpm.encode()),
        "JPEG": ("picture.jpg", jpeg),
        "PNG": ("picture.png", png),
        "GIF": ("picture.gif", gif()),
        "TIFF": ("picture.tif", tiff()),
        "WebP": ("picture.webp", Path("picture.webp").read_bytes()),
    }


def measure_images():
    files = picture_files()
    for name, bytes_ in files.values():
        Path(name).write_bytes(bytes_)
    # Each in a process of its own, as what one decoder leaves in the heap slows the next one's allocations.
    def times(name):
        return [float(seconds) for seconds in run([BUILD / "bench/image_timer", name]).output.split()]

    rounds = [[times(name) for name, _ in files.values()] for _ in range(ROUNDS)]
    table("loading a picture of 1,024 × 768", "Skyvale", "SDL_image", "ratio")
    for number, work in enumerate(files):
        ours = median(times[number][0] for times in rounds)
        theirs = median(times[number][1] for times in rounds)
        ratio = median(times[number][0] / times[number][1] for times in rounds)
        row(work, f"{ours * 1000:.2f} ms", f"{theirs * 1000:.2f} ms", f"{ratio:.2f}")


def wave(name, seconds, rate, channels):
    """A tone in 16-bit samples."""
    frames = seconds * rate
    samples = bytearray()
    for i in range(frames):
        for channel in range(channels):
            samples += struct.pack("<h", int(8000 * math.sin(i * (0.05 + 0.02 * channel))))
    format = struct.pack("<HHIIHH", 1, channels, rate, rate * 2 * channels, 2 * channels, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(format)) + format + b"data" + struct.pack("<I", len(samples))
    Path(name).write_bytes(b"RIFF" + struct.pack("<I", len(body) + len(samples)) + body + samples)


def midi(name):
    """Eight notes, one after the other."""
    events = b"".join(bytes([0, 0x90, 60 + n, 100, 0x30, 0x80, 60 + n, 0]) for n in range(8)) + b"\0\xff\x2f\0"
    track = b"MTrk" + struct.pack(">I", len(events)) + events
    Path(name).write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + track)


def measure_audio():
    wave("short.wav", 1, 22050, 1)
    wave("long.wav", 10, 44100, 2)
    midi("notes.mid")
    timer = BUILD / "bench/audio_timer"

    def medians(*arguments):
        rounds = [
            [[float(number) for number in line.split()] for line in run([timer, *arguments]).output.splitlines()]
            for _ in range(ROUNDS)
        ]
        return [[median(times[file][column] for times in rounds) for column in range(2)] for file in range(len(rounds[0]))]

    sounds = {"short.wav": "1 s of mono at 22,050 Hz", "long.wav": "10 s of stereo at 44,100 Hz",
              "tone.ogg": "Ogg Vorbis, 0.2 s", "tone.mp3": "MP3, 0.2 s"}
    music = {"music.mod": "the example's module", "long.wav": "10 s of WAV", "tone.ogg": "Ogg Vorbis",
             "tone.mp3": "MP3", "notes.mid": "MIDI, with its sound font"}
    table("audio", "loading", "starting")
    for (file, work), (load, _) in zip(sounds.items(), medians("load", "sound", *sounds)):
        row(f"a sound: {work}", f"{load:.2f} ms", "")
    for (file, work), (load, start) in zip(music.items(), medians("load", "music", *music)):
        row(f"music: {work}", f"{load:.2f} ms", f"{start:.3f} ms")
    mixing = median(float(run([timer, "mix", "music.mod", "short.wav", "tone.ogg"]).output) for _ in range(ROUNDS))
    row("mixing 4,096 frames of the module and sounds", f"{mixing:.3f} ms", "")


def main():
    with tempfile.TemporaryDirectory() as stage:
        os.chdir(stage)
        sounds = [BENCH.parent / "examples/updraft/assets/music.mod", *BENCH.parent.glob("tests/framework/sounds/*")]
        for file in (BUILD / "skyvale", FONT, BENCH / "driver.vss", *BENCH.glob("sprites/*"), *BENCH.glob("soak/*"),
                     *sounds):
            shutil.copy(file, stage)
        measure_scripts()
        measure_sprites()
        measure_compiler()
        measure_preparation()
        proof_costs.measure(BUILD, run, generated_module, table, row, ROUNDS)
        measure_images()
        measure_memory()
        measure_audio()


main()
