meta:
  id: coord
  endian: le
seq:
  - id: value
    type: s2
