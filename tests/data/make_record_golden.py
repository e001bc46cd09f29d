#!/usr/bin/env python3
"""Writes record_golden.txt: the ranking record of a fixed set of best-time tables, computed
independently of the game's code. The game's test builds the same tables and compares.

Tables: every row the default row (machines 0,2,1,4,3,5..14; race 32400 frames, boosts 3, laps 3;
lap 10800 frames), except
  all time,  course 4: machine 3 moved to race position 0 with 20000 frames, correction 7,
             stamp 1700000000, boosts 2, laps 5 (the others shift down one place);
  this week, course 3: lap entry of machine 10 with 5000 frames (it moves to the top; the record
             looks entries up by machine, so its position does not show),
             correction 0x12345 (only the low 16 bits are kept), stamp 123.
Player name "ZEMBRA".
"""
import struct

ALPHABET = "q7hw3ncxbfmr0ukvt8ja2pgdzs5ilye6"
ORDER = [0, 2, 1, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]
COURSES = [4, 9, 10, 8, 2, 7, 6, 5, 3]


def crc_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0x28240882 if c & 1 else c >> 1
        table.append(c)
    return table


TABLE = crc_table()


def crc(data):
    c = 0
    for b in data:
        c = TABLE[(c ^ b) & 0xFF] ^ (c >> 8)
    return c


def default_row():
    race = [dict(machine=m, frames=32400, corr=0, stamp=0, boosts=3, laps=3) for m in ORDER]
    lap = [dict(machine=m, frames=10800, corr=0, stamp=0) for m in ORDER]
    return race, lap


def default_table():
    return [default_row() for _ in range(12)]


alltime, thisweek, lastweek = default_table(), default_table(), default_table()
race, _ = alltime[4]
moved = race.pop(ORDER.index(3))
moved.update(frames=20000, corr=7, stamp=1700000000, boosts=2, laps=5)
race.insert(0, moved)
_, lap = thisweek[3]
lap[ORDER.index(10)].update(frames=5000, corr=0x12345, stamp=123)


def flatten(table):
    race_items, lap_items = [], []
    for course in COURSES:
        race, lap = table[course]
        for m in range(11):
            e = next(e for e in race if e["machine"] == m)
            race_items.append(((e["frames"] << 16 | (e["corr"] & 0xFFFF)) & 0xFFFFFFFF, e["stamp"], e["laps"], e["boosts"]))
            e = next(e for e in lap if e["machine"] == m)
            lap_items.append(((e["frames"] << 16 | (e["corr"] & 0xFFFF)) & 0xFFFFFFFF, e["stamp"], 0, 0))
    return race_items + lap_items


blob = bytearray(b"ZEMBRA".ljust(9, b"\0"))
blob += bytes([0xFF, 0xFF, 10]) + struct.pack("<I", 0)
for table in (alltime, thisweek, lastweek):
    for time_word, stamp, laps, boosts in flatten(table):
        blob += struct.pack("<II", time_word, stamp) + bytes([(laps & 15) << 4 | (boosts & 15)])
    blob += b"\0\0"
assert len(blob) == 5368

c = crc(blob)
key = ((c << 16) | (c >> 16)) & 0xFFFFFFFF
sealed = bytearray(struct.pack(">I", c))
for i in range(0, len(blob), 4):
    sealed += struct.pack("<I", struct.unpack("<I", blob[i:i + 4])[0] ^ key)

bits = "".join(f"{b:08b}" for b in sealed)
bits += "0" * (-len(bits) % 5)
text = "".join(ALPHABET[int(bits[i:i + 5], 2)] for i in range(0, len(bits), 5))
assert len(text) == 8596
import os
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "record_golden.txt"), "w") as f:
    f.write(text)
