# GIF, as the GIF89a format lays it out: a header, the logical screen descriptor with an optional
# global colour table, then blocks (extensions and images) until the trailer.
meta:
  id: gif
  file-extension: gif
  endian: le
  bit-endian: be
seq:
  - id: magic
    contents: GIF
  - id: version
    type: str
    size: 3
    encoding: ASCII
    valid:
      any-of: ['"87a"', '"89a"']
  - id: screen
    type: logical_screen
  - id: global_colors
    type: color_table(screen.color_table_size)
    if: screen.has_color_table
  - id: blocks
    type: block
    repeat: until
    repeat-until: _.kind == block_kind::trailer or _io.eof
types:
  logical_screen:
    seq:
      - id: width
        type: u2
      - id: height
        type: u2
      - id: has_color_table
        type: b1
      - id: color_resolution
        type: b3
      - id: sorted
        type: b1
      - id: table_size_code
        type: b3
      - id: background_color
        type: u1
      - id: aspect_ratio
        type: u1
    instances:
      color_table_size:
        value: 2 << table_size_code
  color_table:
    params:
      - id: count
        type: u2
    seq:
      - id: colors
        type: color
        repeat: expr
        repeat-expr: count
  color:
    seq:
      - id: red
        type: u1
      - id: green
        type: u1
      - id: blue
        type: u1
  block:
    seq:
      - id: kind
        type: u1
        enum: block_kind
      - id: body
        type:
          switch-on: kind
          cases:
            block_kind::extension: extension
            block_kind::image: image
  extension:
    seq:
      - id: label
        type: u1
        enum: extension_label
      - id: control
        type: graphic_control
        if: label == extension_label::graphic_control
      - id: data
        type: sub_blocks
        if: label != extension_label::graphic_control
  graphic_control:
    seq:
      - id: block_size
        contents: [4]
      - id: reserved
        type: b3
      - id: disposal
        type: b3
      - id: user_input
        type: b1
      - id: has_transparent_color
        type: b1
      - id: delay
        type: u2
      - id: transparent_color
        type: u1
      - id: terminator
        contents: [0]
  image:
    seq:
      - id: left
        type: u2
      - id: top
        type: u2
      - id: width
        type: u2
      - id: height
        type: u2
      - id: has_color_table
        type: b1
      - id: interlaced
        type: b1
      - id: sorted
        type: b1
      - id: reserved
        type: b2
      - id: table_size_code
        type: b3
      - id: local_colors
        type: color_table(2 << table_size_code)
        if: has_color_table
      - id: lzw_min_code_size
        type: u1
      - id: data
        type: sub_blocks
  sub_blocks:
    seq:
      - id: blocks
        type: sub_block
        repeat: until
        repeat-until: _.len == 0
  sub_block:
    seq:
      - id: len
        type: u1
      - id: bytes
        size: len
enums:
  block_kind:
    0x21: extension
    0x2c: image
    0x3b: trailer
  extension_label:
    0x01: plain_text
    0xf9: graphic_control
    0xfe: comment
    0xff: application
