#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/: the shapes the tests build
their fixtures from (replies, datagrams, streams, drive files, settings
files, small PNG and JPEG scans). Run again after changing it; the files are
kept in the tree so that the replay needs no Python."""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def reply(code, ack, *tail):
    body = bytearray(b"DARO" + bytes(9) + bytes([code, ack]) + bytes(tail))
    return bytes(body[:32].ljust(32, b"\0"))


# board_reply: a code selector (index into the command list), then the reply.
codes = [1, 3, 4, 6, 7, 8, 9]
put("board_reply", "show_password", bytes([0]) + reply(1, 6))
put("board_reply", "feed", bytes([1]) + reply(3, 6))
put("board_reply", "cancel_short", bytes([2]) + reply(4, 6)[:14])
put("board_reply", "capture_busy", bytes([3]) + reply(6, 2))
put("board_reply", "model", bytes([4]) + reply(7, 6, *b"R-57W\0"))
put("board_reply", "model_unterminated", bytes([4]) + reply(7, 6, *b"R-57S-EXTRA-LONG-NAME"))
put("board_reply", "status", bytes([5]) + reply(8, 6, 0x09, 75))
put("board_reply", "information", bytes([6]) + reply(9, 6, 1, 2, 3, 4, 5, 6, 7, 8))

# discovery: sender, length, bytes.
probe = b"HELLODARO2011"
put("discovery", "one_board", bytes([127, 0, 0, 2, len(probe)]) + probe)
put("discovery", "mixed",
    bytes([127, 0, 0, 2, 5]) + b"HELLO" + bytes([10, 0, 0, 7, 15]) + probe + b"\0x" +
    bytes([127, 0, 0, 3, len(probe)]) + probe)

# image_stream: flags, count of piece lengths, lengths (x16), stream.
stream = bytes([0xEE] * 15) + bytes(range(256)) * 2
put("image_stream", "pieces", bytes([0, 3, 1, 2, 4]) + stream)
put("image_stream", "abandoned", bytes([3, 1, 1]) + stream)
put("image_stream", "closed_early", bytes([1, 2, 1, 0]) + stream)

# usb_response: 0 progress.bin, 1 result.bin, 2 both; then the file.
result = bytes([0x01, 0x23, 0x45, 0x67, 0, 0]) + struct.pack(">6H", 1, 2, 3, 4, 5, 6) + b"W"
put("usb_response", "result_ok", bytes([1]) + result)
put("usb_response", "result_failed", bytes([1]) + result[:4] + bytes([3, 17]) + result[6:])
put("usb_response", "progress", bytes([0]) + bytes(42))
put("usb_response", "both", bytes([2]) + result[:10])

# settings: files as users leave them.
put("settings", "usual",
    b"[General]\r\nVersion=3.0.2.0\r\nLanguage=English\r\nConnectMethod=2\r\n"
    b"BoardIP=192.168.0.20\r\nEditPortNum=60001\r\n\r\n[Filters]\r\nFilter0=1\r\nFilterDiv=16\r\n")
put("settings", "bom_lf_quotes",
    b"\xef\xbb\xbf; comment\n[general]\n  boardip = \"10.0.0.5\"  \nconnectmethod\n[General]\nEditPortNum=1")
put("settings", "no_general", b"[MenuText]\rMenuFile=File\r[Filters]\rFilter4=8")
put("settings", "empty", b"")


# board_image: strip flag, footer height, then the file.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, colour, depth, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = rows if isinstance(rows, bytes) else b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


put("board_image", "rgb.png", bytes([0, 0]) + png(4, 3, 2, 8, [bytes(range(12))] * 3))
put("board_image", "palette.png",
    bytes([0, 0]) + png(3, 2, 3, 8, [bytes([0, 1, 2])] * 2,
                        extra=chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))))
put("board_image", "grey_alpha16.png", bytes([0, 0]) + png(2, 2, 4, 16, [bytes(8)] * 2))
put("board_image", "interlaced.png", bytes([0, 0]) + png(9, 9, 0, 8, bytes(100), 1))  # 7 passes
put("board_image", "strip.png", bytes([1, 16]) + png(1, 1760, 0, 8, [b"\x80"] * 1760))
# The PNG fast path (8-bit, not interlaced): every filter type, each layout,
# an ancillary chunk and the image data split over two chunks.
filtered = b"".join(bytes([f]) + bytes((f * 37 + i * 11) & 255 for i in range(15))
                    for f in range(5))
put("board_image", "rgb_filters.png", bytes([0, 0]) + png(5, 5, 2, 8, filtered))
put("board_image", "rgba_filters.png", bytes([0, 0]) + png(4, 5, 6, 8, b"".join(
    bytes([f]) + bytes((f * 29 + i * 7) & 255 for i in range(16)) for f in range(5))))
put("board_image", "grey_alpha.png",
    bytes([0, 0]) + png(3, 2, 4, 8, [bytes([9, 200, 40, 128, 255, 0])] * 2))
split = zlib.compress(filtered)
put("board_image", "rgb_split.png", bytes([0, 0]) + b"\x89PNG\r\n\x1a\n" +
    chunk(b"IHDR", struct.pack(">IIBBBBB", 5, 5, 8, 2, 0, 0, 0)) +
    chunk(b"tEXt", b"Software\0board") + chunk(b"IDAT", split[:20]) + chunk(b"IDAT", split[20:]) +
    chunk(b"IEND", b""))
jpeg = shutil.which("convert-im6.q16") or shutil.which("convert-im6")
if jpeg:
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "scan.jpg")
        subprocess.run([jpeg, "-size", "16x8", "gradient:red-blue", "-quality", "80", out],
                       check=True)
        with open(out, "rb") as f:
            put("board_image", "scan.jpg", bytes([0, 0]) + f.read())


# handle_input: image 1200 x 900, screenshot 1024 x 768, the projection at
# (100, 200)..(500, 500) at scale 1, then events of a kind and a point.
def handle_setup(strips=0):
    corners = bytes([21, 57, 106, 57, 106, 142, 21, 142])
    return struct.pack("<HHHH", 1136, 836, 1023, 767) + corners + bytes([0, strips])


def event(kind, x=0, y=0):
    return struct.pack("<BHH", kind, x + 150, y + 112)


PRESS, MOVE, RELEASE, LEAVE, KEY, UNDO, REDO, RESET, RESCALE = range(9)
show = event(PRESS, 300, 300) + event(RELEASE, 300, 300)
put("handle_input", "corner_drag_key_undo",
    handle_setup() + show + event(PRESS, 107, 207) + event(MOVE, 130, 230) +
    event(RELEASE, 130, 230) + event(KEY, 1 - 150) + event(UNDO) + event(REDO) + event(RESET))
put("handle_input", "move_edge_rescale",
    handle_setup(0x21) + show + event(PRESS, 300, 300) + event(MOVE, 600, 500) +
    event(RELEASE, 600, 500) + event(RESCALE, 9 - 150) + event(PRESS, 700, 510) +
    event(MOVE, 700, 480) + event(RELEASE, 700, 480) + event(KEY, 6 - 150) + event(LEAVE))


# portal_reply: odd first byte: a reply (code, count, key kind, value kind,
# bytes); even: monitors (count; left, scale, top, scale, width, height),
# the index, own-size flag, the picture's size.
def text(data):
    return bytes([len(data)]) + data


put("portal_reply", "done", bytes([1, 0, 1, 0, 0]) + text(b"/tmp/Screenshot.png"))
put("portal_reply", "refused", bytes([1, 1, 1, 0, 2]) + text(b"file:///tmp/x.png"))
put("portal_reply", "two_monitors_own_size",
    bytes([0, 2]) + struct.pack("<hBhBHH", 0, 0, 0, 0, 1920, 1080) +
    struct.pack("<hBhBHH", 1920, 0, 0, 0, 1280, 1024) + bytes([3, 1]))
put("portal_reply", "two_monitors_scaled",
    bytes([0, 2]) + struct.pack("<hBhBHH", 0, 0, 0, 0, 1920, 1080) +
    struct.pack("<hBhBHH", 1920, 0, 0, 0, 1280, 1024) + bytes([3, 0]) +
    struct.pack("<II", 6402, 2050))


# command_line: a byte choosing the program (0 r57cli, 1 r57cli without
# print, 2 r57software; 0x40 parses twice), then the arguments split on NUL.
def argv(program, *args):
    return bytes([program]) + b"\0".join(a.encode() for a in args)


put("command_line", "status", argv(0x40, "status", "--board", "192.168.0.20", "--password", "42"))
put("command_line", "capture",
    argv(0, "capture", "--connect", "usb", "--screenshot", "shot.png", "--mark-colour", "2",
         "-o", "out.pdf", "--raw", "scan.png"))
put("command_line", "compose", argv(1, "compose", "scan.png", "shot.png", "-o", "x.jpg", "--wide"))
put("command_line", "print", argv(0x40, "print", "x.png", "--copies", "3"))
put("command_line", "bad_range", argv(0, "detect", "scan.png", "--mark-colour", "9"))
put("command_line", "open_scan", argv(2, "--open", "scan.png", "--screenshot=shot.png"))
put("command_line", "open_scan_help", argv(2, "--help"))
