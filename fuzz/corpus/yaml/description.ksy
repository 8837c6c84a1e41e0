meta:
  id: sample
  endian: le
  imports:
    - /common/vlq
seq:
  - id: magic
    contents: [0x89, PNG, 13, 10]
  - id: len
    type: u4
    valid: {min: 1, max: 0x100}
  - id: body
    size: len - 4 # the rest
    type:
      switch-on: kind
      cases:
        '"IHDR"': ihdr
        chunk_type::end: end
enums:
  kind:
    0x10: sixteen
doc: |
  Literal text
  over lines.
