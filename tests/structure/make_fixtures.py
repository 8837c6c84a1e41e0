#!/usr/bin/env python3
"""Writes the fixture files of the structure descriptions into OUT/<description>/.

    make_fixtures.py OUT

Files come from the real tools where they exist (python's zlib, zipfile and wave modules,
gcc, the MinGW compiler, ImageMagick), else from the format's own layout written here.
Each is small. A tool that is missing skips its fixture with a note, never fails the run.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import uuid
import wave
import zipfile
import zlib

OUT = sys.argv[1] if len(sys.argv) > 1 else "fixtures"
HELLO_C = '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n'


def put(desc, name, data):
    folder = os.path.join(OUT, desc)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def note(text):
    print("make_fixtures: " + text, file=sys.stderr)


def tool_output(tool, args, output, source=None):
    """Runs tool with args in a scratch folder (holding hello.c when source is given) and
    returns the bytes of the file it wrote there, or None when the tool is missing or fails."""
    path = shutil.which(tool)
    if not path:
        return None
    work = tempfile.mkdtemp()
    try:
        if source is not None:
            with open(os.path.join(work, "hello.c"), "w") as f:
                f.write(source)
        subprocess.run([path] + args, cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(work, output), "rb") as f:
            return f.read()
    except (OSError, subprocess.CalledProcessError):
        return None
    finally:
        shutil.rmtree(work)


# ---- PNG -------------------------------------------------------------------------------------

def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, color_type, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def make_png():
    rgb = [b"".join(bytes([x * 60, y * 80, 200]) for x in range(4)) for y in range(3)]
    extra = png_chunk(b"gAMA", struct.pack(">I", 45455)) + png_chunk(b"tEXt", b"Comment\x00made for a test")
    put("png", "truecolor.png", png(4, 3, 2, rgb, extra))
    palette = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
    put("png", "indexed.png", png(3, 2, 3, [bytes([0, 1, 2]), bytes([2, 1, 0])], palette))
    data = convert(["-size", "4x2", "gradient:white-black", "-strip", "-define", "png:include-chunk=gAMA"], "m.png")
    if data: put("png", "imagemagick.png", data)


# ---- ZIP -------------------------------------------------------------------------------------

def make_zip():
    path = os.path.join(tempfile.mkdtemp(), "a.zip")
    with zipfile.ZipFile(path, "w") as z:
        z.comment = b"test archive"
        info = zipfile.ZipInfo("readme.txt", date_time=(2024, 5, 17, 13, 45, 30))
        z.writestr(info, "stored text\n", compress_type=zipfile.ZIP_STORED)
        info = zipfile.ZipInfo("dir/data.bin", date_time=(2020, 1, 2, 3, 4, 6))
        z.writestr(info, bytes(range(256)) * 4, compress_type=zipfile.ZIP_DEFLATED)
    with open(path, "rb") as f:
        put("zip", "two_files.zip", f.read())
    shutil.rmtree(os.path.dirname(path))


# ---- ELF and PE (real compilers) ---------------------------------------------------------------

def compile_with(compiler, args, output):
    return tool_output(compiler, args + ["hello.c", "-o", output], output, HELLO_C)


def make_elf():
    data = compile_with("gcc", ["-c", "-Os"], "hello.o")
    if data: put("elf", "hello.o", data)
    else: note("gcc missing: no ELF object")
    data = compile_with("gcc", ["-Os", "-s"], "hello")
    if data: put("elf", "hello.elf", data)
    # A big-endian 32-bit header by hand: the switch of byte order and word size.
    ident = b"\x7fELF" + bytes([1, 2, 1, 0, 0]) + bytes(7)
    header = struct.pack(">HHIIIIIHHHHHH", 2, 8, 1, 0x400100, 52, 84, 0, 52, 32, 1, 40, 2, 1)
    phdr = struct.pack(">IIIIIIII", 1, 0, 0x400000, 0x400000, 164, 164, 5, 0x1000)
    names = b"\x00.shstrtab\x00"
    sh_null = bytes(40)
    sh_names = struct.pack(">IIIIIIIIII", 1, 3, 0, 0, 164, len(names), 0, 0, 1, 0)
    put("elf", "mips_be32.elf", ident + header + phdr + sh_null + sh_names + names)


def make_pe():
    data = compile_with("x86_64-w64-mingw32-gcc", ["-Os", "-s", "-Wl,--no-insert-timestamp"], "hello.exe")
    if data: put("pe", "hello64.exe", data)
    else: note("MinGW gcc missing: no PE32+ executable")
    data = compile_with("i686-w64-mingw32-gcc", ["-Os", "-s", "-Wl,--no-insert-timestamp"], "hello.exe")
    if data: put("pe", "hello32.exe", data)


# ---- GIF and BMP (ImageMagick, else written here) --------------------------------------------

def convert(args, name):
    return tool_output("convert", args + [name], name)


def make_gif():
    data = convert(["-size", "5x3", "gradient:red-blue", "-colors", "4", "-comment", "test"], "g.gif")
    if data: put("gif", "gradient.gif", data)
    else: note("ImageMagick missing: only the hand-written GIF")
    # GIF89a, 2x2, a global table of 2 colours, a graphic control extension and one image.
    screen = struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    control = bytes([0x21, 0xF9, 4, 0x05, 10, 0, 1, 0])
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + bytes([2, 2, 0x44, 0x01, 0])
    put("gif", "tiny.gif", b"GIF89a" + screen + control + image + b"\x3b")


def make_bmp():
    data = convert(["-size", "3x2", "xc:#123456", "-define", "bmp:format=bmp3", "-type", "truecolor"], "b.bmp")
    if data: put("bmp", "truecolor.bmp", data)
    data = convert(["-size", "3x2", "xc:#abcdef"], "b.bmp")
    if data: put("bmp", "v5.bmp", data)
    # 2x2, 24 bits, bottom-up, rows padded to 4 bytes.
    pixels = (bytes([0, 0, 255, 0, 255, 0]) + b"\x00\x00") + (bytes([255, 0, 0, 255, 255, 255]) + b"\x00\x00")
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    put("bmp", "tiny.bmp", header + info + pixels)


# ---- WAV (python's wave module) ----------------------------------------------------------------

def make_wav():
    work = tempfile.mkdtemp()
    path = os.path.join(work, "a.wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<hh", i * 100, -i * 100) for i in range(25)))
    with open(path, "rb") as f:
        pcm = f.read()
    put("wav", "stereo16.wav", pcm)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(11025)
        w.writeframes(bytes(range(0, 255, 16)))  # an odd length: the data chunk gets a pad byte
    with open(path, "rb") as f:
        mono = f.read()
    info = b"INFO" + b"INAM" + struct.pack("<I", 5) + b"tone\x00\x00"
    listed = mono + b"LIST" + struct.pack("<I", len(info)) + info
    listed = listed[:4] + struct.pack("<I", len(listed) - 8) + listed[8:]
    put("wav", "mono8_list.wav", listed)
    shutil.rmtree(work)


# ---- GPT (written here, as a partitioning tool would) --------------------------------------------

def make_gpt():
    sector, sectors, count, entry_size = 512, 128, 128, 128
    entries_sectors = count * entry_size // sector
    disk = bytearray(sector * sectors)
    mbr = struct.pack("<B3sB3sII", 0, b"\x00\x02\x00", 0xEE, b"\xff\xff\xff", 1, sectors - 1)
    disk[446:462] = mbr
    disk[510:512] = b"\x55\xaa"
    linux = uuid.UUID("0FC63DAF-8483-4772-8E79-3D69D8477DE4").bytes_le
    efi = uuid.UUID("C12A7328-F81F-11D2-BA4B-00A0C93EC93B").bytes_le
    first, last = 2 + entries_sectors, sectors - 2 - entries_sectors
    parts = [(efi, 1, first, first + 15, 0, "EFI system"), (linux, 2, first + 16, last, 1 << 63 | 4, "root")]
    table = bytearray(count * entry_size)
    for i, (kind, n, lo, hi, attrs, name) in enumerate(parts):
        guid = uuid.UUID(int=0x1234 + n).bytes_le
        table[i * entry_size:i * entry_size + 128] = (
            kind + guid + struct.pack("<QQQ", lo, hi, attrs) + name.encode("utf-16-le").ljust(72, b"\x00"))

    def header(current, backup, entries_lba):
        h = bytearray(struct.pack("<8sIIIIQQQQ16sQIII", b"EFI PART", 0x10000, 92, 0, 0, current, backup,
                                  first, last, uuid.UUID(int=0xABCDEF).bytes_le, entries_lba, count,
                                  entry_size, zlib.crc32(table)))
        h[16:20] = struct.pack("<I", zlib.crc32(bytes(h)))
        return bytes(h)

    disk[sector:sector + 92] = header(1, sectors - 1, 2)
    disk[2 * sector:2 * sector + len(table)] = table
    backup_entries = sectors - 1 - entries_sectors
    disk[backup_entries * sector:backup_entries * sector + len(table)] = table
    disk[(sectors - 1) * sector:(sectors - 1) * sector + 92] = header(sectors - 1, 1, backup_entries)
    put("gpt", "two_partitions.img", bytes(disk))


def make_truncated():
    """Files cut short: the field that runs past the end is an error, the ones before it stay."""
    for desc, name, keep in (("png", "truecolor.png", 60), ("zip", "two_files.zip", 300),
                             ("gif", "tiny.gif", 30), ("elf", "hello.o", 600),
                             ("wav", "stereo16.wav", 30), ("pe", "hello64.exe", 300),
                             ("constructs_bytes", "values.bin", 112)):
        path = os.path.join(OUT, desc, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                put(desc, "truncated_" + name, f.read()[:keep])


def main():
    from constructs_fixtures import make_constructs
    for make in (make_png, make_zip, make_elf, make_pe, make_gif, make_bmp, make_wav, make_gpt,
                 lambda: make_constructs(put), make_truncated):
        make()


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
