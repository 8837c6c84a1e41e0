#!/usr/bin/env python3
"""Writes the seed corpus of grid_events_fuzz: one file per scenario of ordinary use.

The fuzz target reads its input with FuzzedDataProvider, which takes integers from the end
of the data, most significant byte first; Seed records the values in the order the target
consumes them and writes the bytes back to front. Run from the repository root:
    fuzz/grid_events_seeds.py fuzz/corpus/grid_events
"""
import os
import sys

KEY_DOWN, KEY_UP, CHAR, PRESS, MOVE, RELEASE, DBLCLK, CAPTURE_LOST, TICK, SCROLL, \
    VIEW_MODE, WINDOW_HEIGHT, RESIZE, BOOKMARK, COMMAND = range(15)
KEYS = [0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2E, 0x10, 0x11, 0x41]


class Seed:
    def __init__(self, length, client=340, ascii_pane=True):
        self.consumed = []
        self.value(length, 0, 4096)
        self.flag(ascii_pane)
        self.value(client, 0, 1200)

    def value(self, v, lo, hi):
        r, span, out = v - lo, hi - lo, []
        while span > 0:
            out.append(r & 0xFF)
            r >>= 8
            span >>= 8
        self.consumed += reversed(out)  # most significant byte first
        return self

    def flag(self, b):
        return self.value(1 if b else 0, 0, 255)

    def event(self, e):
        return self.value(e, 0, 14)

    def key(self, vk, shift=False, ctrl=False, up=False):
        self.event(KEY_UP if up else KEY_DOWN).flag(shift).flag(ctrl).flag(True)
        return self.value(KEYS.index(vk), 0, len(KEYS) - 1)

    def chars(self, text, shift=False):
        for c in text:
            self.event(CHAR).flag(shift).value(c if isinstance(c, int) else ord(c), 0, 255)
        return self

    def mouse(self, e, x, y, button=True):
        self.event(e).value(x, -32768, 32767).value(y, -32768, 32767)
        return self.flag(button) if e == MOVE else self

    def release(self, shift=False):
        return self.event(RELEASE).flag(shift)

    def scroll(self, code, track=0):
        return self.event(SCROLL).value(track, 0, 65535).flag(True).value(code, 0, 9)

    def view(self, mode, columns=None, char_width=8, text_height=15):
        self.event(VIEW_MODE).value(mode, 0, 3).flag(columns is not None)
        if columns is not None:
            self.value(columns, 1, 64)
        return self.value(char_width, 1, 40).value(text_height, 1, 60)

    def bytes(self):
        return bytes(reversed(self.consumed))


def seeds():
    yield "type_hex", Seed(64).chars("4b").chars("4\x1b").chars("\r").key(0x27).chars("4").key(0x27).chars("\x1b")
    yield "type_dec_bin_char", (Seed(64).view(1).chars("3199").view(2).chars("10100000")
                                .view(3).chars(["A", 0xE9]))
    yield "ascii_pane", Seed(64).mouse(PRESS, 470, 5).release().chars([13, 8, 27, 0xE9, "A"])
    yield "row_drag", (Seed(4096).mouse(PRESS, 10, 22).mouse(MOVE, 10, 73).mouse(MOVE, 130, 73)
                       .release().mouse(PRESS, 10, 22).release().mouse(DBLCLK, 10, 22).release())
    yield "autoscroll_down", (Seed(805).mouse(PRESS, 130, 90).mouse(MOVE, 130, 360)
                              .event(TICK).event(TICK).event(TICK).mouse(MOVE, 130, 175).release())
    yield "autoscroll_up", (Seed(4096).scroll(4, 50).mouse(PRESS, 130, 90).mouse(MOVE, 130, 0)
                            .event(TICK).mouse(MOVE, 130, -100).event(TICK).event(CAPTURE_LOST))
    yield "keys", (Seed(300).key(0x27, shift=True).key(0x27, shift=True).key(0x25, shift=True)
                   .key(0x25, shift=True).key(0x25, shift=True).key(0x10, up=True).key(0x22)
                   .key(0x22, ctrl=True).key(0x24).key(0x23, shift=True).key(0x25, ctrl=True)
                   .key(0x21, shift=True, ctrl=True).event(COMMAND).flag(True).key(0x27, shift=True))
    yield "bookmarks", (Seed(4096).event(BOOKMARK).value(0, 0, 4).key(0x28).event(BOOKMARK).value(0, 0, 4)
                        .key(0x26, ctrl=True).key(0x28, ctrl=True).mouse(PRESS, 250, 40).release()
                        .mouse(DBLCLK, 250, 40).release().key(0x2E, ctrl=True).event(BOOKMARK).value(4, 0, 4))
    s = Seed(32768 // 8)
    for code in range(10):
        s.scroll(code, 100)
    yield "scroll_codes", s.event(SCROLL).value(0, 0, 65535).flag(False).value(0xFFFF, 0, 65535)
    yield "empty", (Seed(0).chars("4\r\x1b").key(0x22).key(0x27, shift=True).mouse(PRESS, 10, 10)
                    .mouse(MOVE, 10, 900).event(TICK).release().mouse(DBLCLK, 200, 5).event(BOOKMARK)
                    .value(0, 0, 4).event(COMMAND).flag(True))
    yield "resize", (Seed(4096).view(1).key(0x22, ctrl=True).chars("1").event(RESIZE).value(100, 0, 4096)
                     .chars("\x1b").event(WINDOW_HEIGHT).value(60, 0, 1200).key(0x22))
    yield "low_window", (Seed(4096, client=5).scroll(3).key(0x28).key(0x22).event(WINDOW_HEIGHT)
                         .value(340, 0, 1200).view(2, columns=5, char_width=13, text_height=30).key(0x22))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, seed in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(seed.bytes())


if __name__ == "__main__":
    main()
