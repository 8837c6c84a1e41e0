"""Fixtures of the construct descriptions (constructs_*.ksy), byte by byte."""
import math
import struct
import zlib


def numbers(ranged=5):
    out = bytes([0xFF]) + struct.pack("<H", 0x1234) + struct.pack(">H", 0xABCD)
    out += struct.pack("<I", 0xDEADBEEF) + struct.pack(">I", 0x01020304)
    out += struct.pack("<Q", 0xFEDCBA9876543210) + struct.pack(">Q", 0x0000000100000002)
    out += struct.pack("<b", -128) + struct.pack("<h", -2) + struct.pack(">h", -300)
    out += struct.pack("<i", -2147483648) + struct.pack(">i", 123456)
    out += struct.pack("<q", -9223372036854775808) + struct.pack(">q", -5)
    out += struct.pack("<f", 1.1) + struct.pack(">f", -2.5)
    out += struct.pack("<d", math.pi) + struct.pack(">d", 1e-300)
    out += struct.pack("<ddd", math.nan, math.inf, -math.inf)
    out += bytes([0b10110011, 0xAB, 0xCD]) + struct.pack(">I", 0xDEADBEEF) + bytes([0x12, 0x34, 0x56])
    out += struct.pack(">Q", 0xFEDCBA9876543210) + bytes([0xB5, 0xA5, 0xF0, 0xF0, 0xC3, 0xC3])  # b64; b3 + b45
    out += bytes([0x42])
    out += bytes([0xA5, 0x3C]) + bytes([0xF1, 0x23, 0x45, 0x67, 0x89]) + bytes([0x99])
    out += bytes([1, 0x7F, 9])
    out += bytes([0xCA, 0xFE, 7, ranged, 4, 6])
    out += struct.pack("<bbb", -1, 5, -7) + bytes([200, 3])
    return out


def text_bytes():
    out = b"KSY" + b"\x01\x02ab" + b"ABCDE" + "h\u00e9llo".encode("utf-8")
    out += "hi\u044f".encode("utf-16-le") + "hi\u044f".encode("utf-16-be") + "\u00e9\u00b1\u00ff".encode("latin-1")
    # Single-byte code pages in their upper halves. Node's TextDecoder reads windows-1252 as
    # Latin-1 (0x80 to 0x9F become control characters), so its bytes stay above 0x9F here.
    out += bytes([0xE9, 0xF1, 0x41]) + bytes([0xC0, 0xC1, 0xC2]) + bytes([0xA4, 0x41])
    out += b"zero\x00" + b"incl;" + b"keep,"
    out += b"pad     " + b"ab\x00cdefg" + b"abcd"
    out += bytes([3, 0x10, 0x20, 0x30])
    out += bytes(c ^ 0x55 for c in b"test")
    out += bytes(c ^ k for c, k in zip(b"wxyz", [1, 2, 1, 2]))
    out += bytes([0x81, 0x0F]) + bytes([0x81, 0x0F])
    packed = zlib.compress(struct.pack("<4H", 1, 2, 3, 0x4142))
    out += struct.pack("<H", len(packed)) + packed
    out += bytes([3]) + struct.pack("<3H", 10, 20, 30)
    out += bytes([5, 6, 0]) + bytes([9])
    out += bytes([1, 2, 3, 4, 5, 6])
    out += bytes([0xDE, 0xAD, 0xBE, 0xEF])
    return out


def expressions():
    out = bytes([7]) + struct.pack("<b", -3) + struct.pack("<I", 1000) + b"hello" + b"123" + b"ABCD"
    out += bytes([3, 1, 4, 1]) + struct.pack("<d", 2.5) + bytes([2]) + bytes([10, 20])
    out += bytes([3]) + b"xyz"
    return out


def imports(order):
    e = "<" if order == b"II" else ">"
    out = order + struct.pack(e + "H", 2)
    out += struct.pack(">H", 0x0102) + b"TAG1" + struct.pack(">H", 5)
    out += struct.pack("<hh", -1, 300) + struct.pack(">H", 0xBEEF)
    out += struct.pack("<hh", 7, -8) + struct.pack(">H", 1)
    out += struct.pack(e + "I", 0x11223344) + b"ENDS" + struct.pack(">H", 7)
    return out


def scopes():
    out = bytes([0xA5, 0x4F, 0x42])              # b4; a nested type starts on the next byte
    out += bytes([2, 7, 3])                      # outer: item (kind, inner.v), color
    out += bytes([1, 9])                         # outer::item at the top
    out += bytes([3])                            # code: outer::color
    out += "h\u00e9".encode("utf-16-le") + b"\x00\x00" + bytes([0x5A])
    out += struct.pack(">h", -2) + struct.pack(">Q", 1 << 53)
    return out


def make_constructs(put):
    put("constructs_numbers", "values.bin", numbers())
    put("constructs_numbers", "invalid_range.bin", numbers(ranged=11))
    put("constructs_bytes", "values.bin", text_bytes())
    put("constructs_expr", "values.bin", expressions())
    put("constructs_imports", "little.bin", imports(b"II"))
    put("constructs_imports", "big.bin", imports(b"MM"))
    put("constructs_scopes", "values.bin", scopes())
