#!/usr/bin/env python3
"""Writes the hostile archives of this folder (run it here; the README says what each one tries)."""
import struct


def crc16(data: bytes) -> int:
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def level2(method: bytes, data: bytes, extensions, os=b"U") -> bytes:
    """A level-2 member with the given extensions (type, bytes)."""
    h = bytearray(struct.pack("<H", 0) + method + struct.pack("<III", len(data), len(data), 1700000000))
    h += bytes([0x20, 2]) + struct.pack("<H", crc16(data)) + os
    h += struct.pack("<H", 5) + bytes([0])
    crc_at = len(h)
    h += struct.pack("<H", 0)
    for kind, body in extensions:
        h += struct.pack("<H", 3 + len(body)) + bytes([kind]) + body
    h += struct.pack("<H", 0)
    h[0:2] = struct.pack("<H", len(h))
    h[crc_at:crc_at + 2] = struct.pack("<H", crc16(bytes(h)))
    return bytes(h) + data


def stored(name: bytes, data: bytes, crc=None) -> bytes:
    member = level2(b"-lh0-", data, [(0x01, name)])
    if crc is None:
        return member
    # The same member with another data CRC (and its header CRC made to match again).
    h = bytearray(member[:len(member) - len(data)])
    h[21:23] = struct.pack("<H", crc)
    crc_at = 27  # the header CRC, after the common extension's size and type
    h[crc_at:crc_at + 2] = b"\0\0"
    h[crc_at:crc_at + 2] = struct.pack("<H", crc16(bytes(h)))
    return bytes(h) + data


def old_level(level: int, name: bytes, data: bytes, extension_name: bytes = b"") -> bytes:
    """A stored level-0 or level-1 member; at level 1 the name may be given again in an extension."""
    extensions = b""
    if level == 1 and extension_name:
        extensions = bytes([0x01]) + extension_name + struct.pack("<H", 0)
    h = b"-lh0-" + struct.pack("<HHHHHH", (len(data) + len(extensions)) & 0xFFFF, 0, len(data), 0, 0, 0x4A21)
    h += bytes([0x20, level, len(name)]) + name + struct.pack("<H", crc16(data))
    if level == 1:
        h += b"U" + struct.pack("<H", len(extensions))
    return bytes([len(h), sum(h) & 0xFF]) + h + extensions + data


OK = stored(b"ok.htm", b"fine")
LINK_MODE = b"\xff\xa1"  # a symbolic link, rwxrwxrwx

ARCHIVES = {
    "dotdot-slash.lzh": stored(b"../x", b"up one"),
    "absolute-name.lzh": stored(b"/abs", b"absolute"),
    "backslash-dotdot-inside.lzh": stored(b"a\\..\\b", b"backslashes"),
    "backslash-dotdot-up.lzh": stored(b"..\\..\\c", b"backslashes up"),
    "dotdot-only.lzh": stored(b"..", b"dots"),
    "symlink-out.lzh": level2(b"-lhd-", b"", [(0x50, LINK_MODE), (0x02, b"lnk|..\xff..\xffoutside")]),
    "directory.lzh": level2(b"-lhd-", b"", [(0x02, b"sub\xff")]),
    "nul-in-name.lzh": stored(b"nul\0name", b"nul"),
    "level0-backslash-up.lzh": old_level(0, b"..\\up0", b"level 0"),
    "level1-nul-in-extension-name.lzh": old_level(1, b"base1", b"level 1 nul", b"ext\0name"),
    "level1-extension-name.lzh": old_level(1, b"base2", b"level 1", b"ext2"),
    "crc-mismatch.lzh": stored(b"bad.htm", b"the data does not match its CRC", crc=0x1234),
}

for file_name, member in ARCHIVES.items():
    with open(file_name, "wb") as out:
        out.write(member + OK + b"\0")
with open("not-an-archive.lzh", "wb") as out:
    out.write(b"this is not an archive")
with open("cut-off.lzh", "wb") as out:
    whole = stored(b"long.htm", b"a page cut off in the middle of its data " * 20) + b"\0"
    out.write(OK + whole[: len(whole) // 2])
