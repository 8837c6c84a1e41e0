# Every integer and float type in both byte orders, bit fields in both bit orders, enums (with
# a missing label and the id/doc form), params, and each kind of valid.
meta:
  id: constructs_numbers
  endian: le
  bit-endian: be
seq:
  - {id: u1v, type: u1}
  - {id: u2l, type: u2}
  - {id: u2b, type: u2be}
  - {id: u4l, type: u4le}
  - {id: u4b, type: u4be}
  - {id: u8l, type: u8}
  - {id: u8b, type: u8be}
  - {id: s1v, type: s1}
  - {id: s2l, type: s2}
  - {id: s2b, type: s2be}
  - {id: s4l, type: s4}
  - {id: s4b, type: s4be}
  - {id: s8l, type: s8}
  - {id: s8b, type: s8be}
  - {id: f4l, type: f4}
  - {id: f4b, type: f4be}
  - {id: f8l, type: f8}
  - {id: f8b, type: f8be}
  - id: specials
    type: f8
    repeat: expr
    repeat-expr: 3
  - id: bits_be
    type: bits_be
  - id: bits_le
    type: bits_le
  - id: kinds
    type: u1
    enum: kind
    repeat: expr
    repeat-expr: 3
  - id: checked
    type: checked
  - id: with_params
    type: values(3, true)
  - id: unsigned_params
    type: values(2, false)
types:
  bits_be:
    seq:
      - {id: flag, type: b1}
      - {id: two, type: b2}
      - {id: five, type: b5}
      - {id: twelve, type: b12}
      - {id: four, type: b4}
      - {id: wide, type: b32}
      - {id: three_bytes, type: b24}
      - {id: wide64, type: b64}
      - {id: odd, type: b3}
      - {id: wide45, type: b45}
      - {id: after, type: u1}
  bits_le:
    meta:
      bit-endian: le
    seq:
      - {id: flag, type: b1}
      - {id: three, type: b3}
      - {id: nine, type: b9}
      - {id: three_more, type: b3}
      - {id: wide40, type: b40}
      - {id: after, type: u1}
  checked:
    seq:
      - id: magic
        type: u2be
        valid: 0xcafe
      - id: exact
        type: u1
        valid:
          eq: 7
      - id: ranged
        type: u1
        valid:
          min: 1
          max: 10
      - id: listed
        type: u1
        valid:
          any-of: [2, 4, 8]
      - id: even
        type: u1
        valid:
          expr: _ % 2 == 0
  values:
    params:
      - id: count
        type: u1
      - id: signed
        type: bool
    seq:
      - id: items
        type:
          switch-on: signed
          cases:
            true: s1
            false: u1
        repeat: expr
        repeat-expr: count
    instances:
      first_plus_last:
        value: items.first + items.last
enums:
  kind:
    1: one
    2: two
    0x7f:
      id: largest
      doc: the largest small value
