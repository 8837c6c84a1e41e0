meta:
  id: point
  endian: le
  imports:
    - coord
seq:
  - id: x
    type: coord
  - id: y
    type: coord
  - id: label
    type: u2be
