# Imports, relative (lib/point, which imports lib/coord beside it) and absolute
# (/common/tagged_header, found in the nearest folder above that holds it), and an endianness
# chosen per file by switch-on.
meta:
  id: constructs_imports
  imports:
    - lib/point
    - /common/tagged_header
seq:
  - id: order
    type: str
    size: 2
    encoding: ASCII
  - id: body
    type: body
types:
  body:
    meta:
      endian:
        switch-on: _root.order
        cases:
          '"II"': le
          '"MM"': be
    seq:
      - id: count
        type: u2
      - id: header
        type: tagged_header
      - id: points
        type: point
        repeat: expr
        repeat-expr: count
      - id: trailer
        type: u4
      - id: tag
        type: tagged_header::tag
