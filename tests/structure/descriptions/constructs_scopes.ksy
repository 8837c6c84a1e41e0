# Names found by scope: nested types and enums of the same name at two levels, types and enums
# reached by path (outer::inner), _parent chains; bit fields before a nested type (which starts on a whole byte);
# UTF-16 strz with its two-byte terminator; an enum over signed and wide values (the widest
# is 2^53: js-yaml reads keys as doubles, and the compiler refuses 2^63 and above).
meta:
  id: constructs_scopes
  endian: be
seq:
  - id: high_nibble
    type: b4
  - id: low_half
    type: half
  - id: tagged
    type: outer
  - id: other
    type: outer::flag
  - id: code
    type: u1
    enum: outer::color
  - id: name16
    type: strz
    encoding: UTF-16LE
  - id: after_name
    type: u1
  - id: signed_kind
    type: s2
    enum: signed_kind
  - id: wide_kind
    type: u8
    enum: wide_kind
types:
  half:
    seq:
      - id: low_nibble
        type: b4
      - id: byte
        type: u1
  outer:
    seq:
      - id: item
        type: item
      - id: color
        type: u1
        enum: color
    types:
      flag:
        seq:
          - id: set
            type: u1
          - id: kind
            type: u1
            enum: color
      item:
        seq:
          - id: kind
            type: u1
            enum: color
          - id: inner
            type: deeper
        types:
          deeper:
            seq:
              - id: v
                type: u1
            instances:
              grand_color:
                value: _parent._parent.color.to_i
              root_code:
                value: _root.code.to_i
    enums:
      color:
        1: red
        2: green
        3: blue
  item:
    seq:
      - id: never_used
        type: u1
enums:
  color:
    1: top_level_red
  signed_kind:
    -2: minus_two
    0x7fff: largest
  wide_kind:
    0x20000000000000: bit_53
    1: one
