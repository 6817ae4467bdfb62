#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/NAME/.

Each seed is a small well-formed input or one of the classic crashers of its kind of reader.
Run it again after changing it; the files it writes are committed. Beside the seeds lie inputs
the fuzzers added: a regression input of a fixed finding under a name starting with "found-",
and inputs kept for their coverage under the hash names libFuzzer gives them (merged with
-merge=1); this script writes only its own seeds and removes nothing.
"""
import os
import shutil
import struct
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(TOP, "fuzz", "corpus")
ASSETS = os.path.join(TOP, "src", "assets")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed_folder(target):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)


# ---- Bitmaps -------------------------------------------------------------------------------


def info_header(width, height, bits=8, planes=1, compression=0, colors_used=0, size=40):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, planes, bits, compression, 0, 0, 0, colors_used, 0)
    return struct.pack("<I", size) + header[4:] + b"\0" * max(0, size - 40)


def table(entries):
    return b"".join(struct.pack("<BBBB", i % 256, (i * 7) % 256, (i * 13) % 256, 0) for i in range(entries))


def rows(width, height, bits):
    stride = (width * bits + 31) // 32 * 4
    return bytes((x * 37 + y) % 256 for y in range(height) for x in range(stride))


def dib(width, height, bits=8, **options):
    entries = options.pop("entries", 1 << bits)
    pixel_rows = options.pop("pixels", None)
    header = info_header(width, height, bits, **options)
    data = rows(width, abs(height), bits) if pixel_rows is None else pixel_rows
    return header + table(entries) + data


def bmp(dib_bytes, off_bits=None):
    if off_bits is None:
        header_size = struct.unpack_from("<I", dib_bytes)[0]
        bits = struct.unpack_from("<H", dib_bytes, 14)[0]
        used = struct.unpack_from("<I", dib_bytes, 32)[0]
        entries = used if used else (1 << bits if bits <= 8 else 0)
        off_bits = 14 + header_size + 4 * entries
    return b"BM" + struct.pack("<IHHI", 14 + len(dib_bytes), 0, 0, off_bits & 0xFFFFFFFF) + dib_bytes


def dib_seeds():
    t = "dib"
    seed_folder(t)
    for name in ("A.bmp", "Tama.bmp"):
        shutil.copy(os.path.join(ASSETS, name), os.path.join(CORPUS, t, "stored-" + name))
    with open(os.path.join(ASSETS, "A.bmp"), "rb") as f:
        write(t, "stored-A-without-file-header.dib", f.read()[14:])
    write(t, "8bit-4x3.bmp", bmp(dib(4, 3)))
    write(t, "8bit-top-down.bmp", bmp(dib(5, -2)))
    write(t, "4bit-7x2.bmp", bmp(dib(7, 2, 4)))
    write(t, "1bit-33x2.bmp", bmp(dib(33, 2, 1)))
    write(t, "8bit-16-colours.dib", dib(3, 3, 8, colors_used=16, entries=16))
    write(t, "v4-header.bmp", bmp(dib(2, 2, 8, size=108)))
    write(t, "v5-header.dib", dib(2, 2, 8, size=124))
    # Icons: the stored one, and directories that point outside the file or at odd heights.
    with open(os.path.join(ASSETS, "vantorel.ico"), "rb") as f:
        icon = f.read()
    shutil.copy(os.path.join(ASSETS, "vantorel.ico"), os.path.join(CORPUS, t, "stored-vantorel.ico"))
    entry = lambda size, offset: struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, size, offset)
    write(t, "crash-icon-picture-past-the-end.ico", entry(0xFFFFFFF0, 22) + icon[22:])
    write(t, "crash-icon-offset-past-the-end.ico", entry(40, 0xFFFFFFFF) + icon[22:])
    write(t, "crash-icon-picture-too-small.ico", entry(12, 22) + icon[22:])
    odd = bytearray(icon)
    struct.pack_into("<i", odd, 22 + 8, 33)
    write(t, "crash-icon-odd-height.ico", bytes(odd))
    cut = icon[:len(icon) - 100]
    write(t, "crash-icon-mask-cut.ico", entry(len(cut) - 22, 22) + cut[22:])
    # The classic crashers.
    write(t, "crash-width-times-height-overflows-32-bits.bmp", bmp(dib(65536, 65536, 8, pixels=b"\0" * 64)))
    write(t, "crash-width-height-int-max.dib", dib(0x7FFFFFFF, 0x7FFFFFFF, 8, pixels=b"\0" * 16))
    write(t, "crash-stride-overflows.dib", dib(0x7FFFFFFF, 1, 8, pixels=b"\0" * 16))
    write(t, "crash-zero-width.dib", dib(0, 4, 8, pixels=b""))
    write(t, "crash-zero-height.dib", dib(4, 0, 8, pixels=b""))
    write(t, "crash-negative-width.dib", dib(-4, 4, 8, pixels=b"\0" * 16))
    write(t, "crash-height-int-min.dib", dib(4, -0x80000000, 8, pixels=b"\0" * 16))
    write(t, "crash-257-colours.dib", dib(2, 2, 8, colors_used=257, entries=257))
    write(t, "crash-colours-used-4g.dib", dib(2, 2, 8, colors_used=0xFFFFFFFF, entries=4))
    write(t, "crash-1bit-with-256-colours.dib", dib(8, 1, 1, colors_used=256, entries=256))
    write(t, "crash-pixels-past-the-end.bmp", bmp(dib(32, 32, 8, pixels=b"\x01" * 100)))
    write(t, "crash-table-past-the-end.dib", info_header(2, 2, 8) + table(10))
    write(t, "crash-offset-past-the-end.bmp", bmp(dib(2, 2), off_bits=0x7FFFFFF0))
    write(t, "crash-offset-4g.bmp", bmp(dib(2, 2), off_bits=0xFFFFFFFF))
    write(t, "crash-offset-inside-headers.bmp", bmp(dib(2, 2), off_bits=20))
    write(t, "crash-offset-inside-table.bmp", bmp(dib(2, 2), off_bits=14 + 40 + 8))
    write(t, "crash-header-size-zero.dib", struct.pack("<I", 0) + dib(2, 2)[4:])
    write(t, "crash-header-size-4g.dib", struct.pack("<I", 0xFFFFFFFF) + dib(2, 2)[4:])
    write(t, "crash-header-size-past-the-end.dib", struct.pack("<I", 124) + dib(1, 1)[4:48])
    write(t, "crash-truncated-header.dib", info_header(2, 2)[:17])
    write(t, "crash-3-bytes.dib", b"\x28\0\0")
    write(t, "crash-bm-only.bmp", b"BM")
    write(t, "crash-empty", b"")
    write(t, "crash-0-bits.dib", dib(2, 2, 0, entries=1, pixels=b"\0" * 8))
    write(t, "crash-24-bits.dib", dib(2, 2, 24, entries=0, pixels=b"\0" * 16))
    write(t, "crash-32-bits.dib", dib(2, 2, 32, entries=0, pixels=b"\0" * 16))
    write(t, "crash-0-planes.dib", dib(2, 2, 8, planes=0))
    write(t, "crash-rle8.dib", dib(2, 2, 8, compression=1))
    write(t, "crash-bitfields.dib", dib(2, 2, 8, compression=3))


# ---- Sounds -------------------------------------------------------------------------------


def chunk(cid, body, size=None, pad=True):
    size = len(body) if size is None else size
    out = cid + struct.pack("<I", size & 0xFFFFFFFF) + body
    if pad and len(body) % 2:
        out += b"\0"
    return out


def fmt(tag=1, channels=1, rate=11025, bits=8, block=None, extra=b""):
    block = channels * ((bits + 7) // 8) if block is None else block
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits) + extra)


def riff(*chunks, form=b"WAVE", length=None):
    body = form + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if length is None else length) + body


def wave_seeds():
    t = "wave"
    seed_folder(t)
    shutil.copy(os.path.join(ASSETS, "Hit.wav"), os.path.join(CORPUS, t, "stored-Hit.wav"))
    samples = bytes(128 + (i % 16) for i in range(64))
    write(t, "pcm8-mono.wav", riff(fmt(), chunk(b"data", samples)) + b"\0")
    write(t, "pcm16-stereo.wav", riff(fmt(channels=2, rate=22050, bits=16), chunk(b"data", samples)))
    write(t, "float32.wav", riff(fmt(tag=3, bits=32), chunk(b"data", samples)))
    write(t, "extensible.wav", riff(fmt(tag=0xFFFE, bits=16, extra=struct.pack("<H", 22) + b"\0" * 22), chunk(b"data", samples)))
    write(t, "list-chunk-first.wav", riff(chunk(b"LIST", b"INFOISFT\x05\0\0\0sox\0\0"), fmt(), chunk(b"data", samples)))
    write(t, "data-before-fmt.wav", riff(chunk(b"data", samples), fmt()))
    write(t, "odd-chunk-with-pad.wav", riff(chunk(b"junk", b"abc"), fmt(), chunk(b"data", samples[:7])))
    write(t, "odd-last-chunk-without-pad.wav", riff(fmt(), chunk(b"data", samples[:7], pad=False)))
    write(t, "riff-length-wrong.wav", riff(fmt(), chunk(b"data", samples), length=0xFFFFFFFF))
    # The classic crashers.
    write(t, "crash-zero-size-fmt.wav", riff(chunk(b"fmt ", b""), chunk(b"data", samples)))
    write(t, "crash-fmt-14-bytes.wav", riff(chunk(b"fmt ", struct.pack("<HHIIH", 1, 1, 11025, 11025, 1)), chunk(b"data", samples)))
    write(t, "crash-0-channels.wav", riff(fmt(channels=0, block=1), chunk(b"data", samples)))
    write(t, "crash-0-rate.wav", riff(fmt(rate=0), chunk(b"data", samples)))
    write(t, "crash-0-block.wav", riff(fmt(block=0), chunk(b"data", samples)))
    write(t, "crash-0-bits.wav", riff(fmt(bits=0, block=1), chunk(b"data", samples)))
    write(t, "crash-block-mismatch.wav", riff(fmt(channels=2, bits=16, block=3), chunk(b"data", samples)))
    write(t, "crash-65535-channels.wav", riff(fmt(channels=65535, bits=16, block=0xFFFE), chunk(b"data", samples)))
    write(t, "crash-data-size-4g.wav", riff(fmt(), b"data" + struct.pack("<I", 0xFFFFFFFF) + samples))
    write(t, "crash-data-size-past-the-end.wav", riff(fmt(), b"data" + struct.pack("<I", 1000) + samples))
    write(t, "crash-fmt-size-wraps.wav", riff(b"fmt " + struct.pack("<I", 0xFFFFFFF8) + fmt()[8:], chunk(b"data", samples)))
    write(t, "crash-skipped-chunk-size-wraps.wav", riff(b"junk" + struct.pack("<I", 0xFFFFFFFF), fmt(), chunk(b"data", samples)))
    write(t, "crash-two-fmt.wav", riff(fmt(), fmt(), chunk(b"data", samples)))
    write(t, "crash-two-data.wav", riff(fmt(), chunk(b"data", samples), chunk(b"data", samples)))
    write(t, "crash-no-data.wav", riff(fmt()))
    write(t, "crash-no-fmt.wav", riff(chunk(b"data", samples)))
    write(t, "crash-not-wave.wav", riff(fmt(), chunk(b"data", samples), form=b"AVI "))
    write(t, "crash-11-bytes.wav", b"RIFF\0\0\0\0WAV")
    write(t, "crash-header-only.wav", b"RIFF\x04\0\0\0WAVE")
    write(t, "crash-chunk-header-cut.wav", riff(fmt()) + b"dat")
    write(t, "crash-empty", b"")


# ---- Placement text -----------------------------------------------------------------------


def placement_seeds():
    t = "placement"
    seed_folder(t)
    seeds = {
        "stored.txt": "0,100,200,-1,-1,50,60,400,300",
        "maximized.txt": "2,-32000,-32000,-1,-1,0,0,1024,768",
        "blanks-and-commas.txt": "  1 2,3 ,  4,,6,\t7,8,9,",
        "quoted.txt": "\"0\",\"1\"\"2\",\"\",3",
        "unclosed-quote.txt": "1,\"2,3",
        "hex.txt": "$7FFFFFFF,-$80000000,$ff,$,$g,+$1,- 1, -1,$-1",
        "limits.txt": "2147483647,-2147483648,2147483648,-2147483649,$80000000,99999999999999999999",
        "ten-items.txt": "1,2,3,4,5,6,7,8,9,10",
        "eight-items.txt": "1,2,3,4,5,6,7,8",
        "nul-in-the-middle.txt": "1,2,3\x004,5,6,7,8,9",
        "only-blanks.txt": " \t\r\n\x01",
        "empty-items.txt": ",,,,,,,,",
        "empty.txt": "",
        "signs.txt": "+,-,++1,--1,+-1,1-,1+",
        "long-digits.txt": "0" * 4000 + "1",
    }
    for name, text in seeds.items():
        write(t, name, text)


# ---- INI files ----------------------------------------------------------------------------


def ini_seeds():
    t = "ini"
    seed_folder(t)
    seeds = {
        "stored.ini": "[Bounds]\r\nForm1.Bounds=0,100,200,-1,-1,50,60,400,300\r\n",
        "two-sections.ini": "[Other]\r\nx=1\r\n\r\n[Bounds]\r\nForm1.Bounds=1\r\nAfter=2\r\n",
        "quoted-value.ini": "[bounds]\nform1.bounds = \"0,1,2\" \n",
        "single-quotes.ini": "[Bounds]\nForm1.Bounds='x'\n",
        "no-section.ini": "Form1.Bounds=1\n",
        "key-without-equals.ini": "[Bounds]\nForm1.Bounds\n",
        "comments.ini": "; top\n[Bounds]\n;Form1.Bounds=no\n  ; x\nForm1.Bounds=yes\n",
        "duplicate-sections.ini": "[Bounds]\nA=1\n[Bounds]\nForm1.Bounds=2\n",
        "duplicate-keys.ini": "[Bounds]\nForm1.Bounds=1\nForm1.Bounds=2\n",
        "cr-only.ini": "[Bounds]\rForm1.Bounds=1\rX=2\r",
        "mixed-breaks.ini": "[A]\nx=1\r\n[Bounds]\rY=2",
        "last-line-without-break.ini": "[Bounds]\r\nOther=1",
        "unclosed-section.ini": "[Bounds\nForm1.Bounds=3\n[",
        "section-with-tail.ini": "[Bounds] tail\nForm1.Bounds=4\n",
        "blanks-around.ini": " \t[ Bounds ]\t\n\v Form1.Bounds \f=\t5 \n",
        "nul-bytes.ini": "[Bounds]\n\0Form1.Bounds=6\n",
        "value-too-long.ini": "[Bounds]\nForm1.Bounds=" + "9" * 2000 + "\n",
        "only-breaks.ini": "\r\n\r\n\n\r",
        "empty.ini": "",
        "equals-in-value.ini": "[Bounds]\nForm1.Bounds==a=b\n",
    }
    for name, text in seeds.items():
        write(t, name, text)


# ---- Readme text --------------------------------------------------------------------------
# The first byte chooses the reads (see fuzz_readme.cpp): 0x10 whole, 0x00-0x0F 1 to 16 bytes,
# 0x20 and above a failing read.


def readme_seeds():
    t = "readme"
    seed_folder(t)
    with open(os.path.join(TOP, "data", "Readme.txt"), "rb") as f:
        shipped = f.read()
    write(t, "shipped-whole-reads", b"\x10" + shipped)
    write(t, "shipped-3-byte-reads", b"\x02" + shipped)
    seeds = {
        "crlf": b"\x10line one\r\nline two\r\n",
        "crlf-split-across-reads": b"\x00a\r\nb\r\n\r\n",
        "cr-at-read-end": b"\x03abc\r\ndef",
        "lf-only": b"\x10one\ntwo\nthree\n",
        "cr-only": b"\x10one\rtwo\r",
        "ctrl-z-in-the-middle": b"\x10shown\r\n\x1ahidden\r\n",
        "ctrl-z-right-after-cr": b"\x01a\r\x1a\n",
        "ctrl-z-first": b"\x10\x1a",
        "empty": b"\x10",
        "only-cr": b"\x10\r",
        "shift-jis": b"\x10\x83\x51\x81\x5b\x83\x80\r\n\xb1\xb2\xb3\r\n",
        "lead-byte-cut-at-line-end": b"\x10abc\x83\r\n\x81",
        "bytes-that-start-nothing": b"\x10\x80\xa0\xfd\xfe\xff\x85\x40\r\n",
        "lead-byte-before-cr": b"\x05\x83\r\x81\n",
        "nul-bytes": b"\x10a\0b\r\n\0",
        "failing-first-read": b"\x20abc\r\n",
        "failing-third-read": b"\x60abcdef\r\nghi\r\n",
        "failing-fourth-read-one-byte": b"\xe0ab\rcd\r\n",
        "long-line": b"\x10" + b"x" * 5000 + b"\r\n",
    }
    for name, data in seeds.items():
        write(t, name, data)


# ---- Driver scripts -----------------------------------------------------------------------


def script_seeds():
    t = "script"
    seed_folder(t)
    e2e = os.path.join(TOP, "tests", "e2e")
    for name in ("typing_keys.replay", "best_store_fault.replay", "interrupt_menus.replay", "best_readonly.replay",
                 "menu_access_keys.replay", "history_typing.replay"):
        path = os.path.join(e2e, name)
        if os.path.exists(path):
            shutil.copy(path, os.path.join(CORPUS, t, "e2e-" + name))
    seeds = {
        "every-command": "write Best.dat 00000000 0000 0000\nmkdir sub\nchmod 0444 Best.dat\nhexdump Best.dat\n"
                         "list\necho hello  world\nstart\nclock 23:59:59.999\nmenu U1\nanswer yes\nkey 65\n"
                         "type ab c9\npress shift\nrepeat Shift 2\nrelease SHIFT\nlayout ru\nfocus away\n"
                         "focus back\nframe\nframe 3\nwait 400\ntick1 61\ntick2\ndump\nhistory\nmenu R1\nshot out.png\n"
                         "remove sub\n"
                         "fault open EACCES\nfault write 28 2\nfault shortwrite 3\nfault off\n",
        "crlf": "menu U1\r\nkey 32\r\n\r\n# comment\r\n",
        "blanks": "  \t menu\t U1 \t\n\t# indented comment\n",
        "bad-clock-hours": "clock 24:00:00.000\n",
        "bad-clock-shape": "clock 1:00:00.000\n",
        "bad-count-too-big": "frame 100000001\n",
        "bad-count-13-digits": "tick1 9999999999999\n",
        "bad-wait-too-long": "wait 86400001\n",
        "bad-key-too-big": "key 65536\n",
        "bad-key-negative": "key -1\n",
        "bad-key-no-such-key": "key 255\n",
        "bad-key-name": "press Hyper\n",
        "bad-layout": "layout dvorak\n",
        "bad-menu": "menu X1\n",
        "bad-type": "type a-b\n",
        "bad-type-empty": "type\n",
        "bad-write-leaves": "write ../Best.dat 00\n",
        "bad-write-absolute": "write /tmp/x 00\n",
        "bad-write-odd-hex": "write x 0\n",
        "bad-chmod": "chmod 8 x\n",
        "bad-fault-step": "fault sideways EIO\n",
        "bad-fault-nth": "fault read EIO 0\n",
        "bad-errno": "fault read 4096\n",
        "bad-start-twice": "start\nstart\n",
        "bad-start-late": "menu U1\nstart\n",
        "nul-byte": "menu U1\n\0\n",
        "no-final-newline": "dump",
        "only-newlines": "\n\n\n",
        "empty": "",
        "unknown-command": "jump\n",
    }
    for name, text in seeds.items():
        write(t, name, text)


def main():
    dib_seeds()
    wave_seeds()
    placement_seeds()
    ini_seeds()
    readme_seeds()
    script_seeds()
    return 0


if __name__ == "__main__":
    sys.exit(main())
