# Windows bitmap, after the BITMAPFILEHEADER and BITMAPINFOHEADER structures in Microsoft's
# documentation. The later V4/V5 headers begin with the same fields.
meta:
  id: bmp
  file-extension: bmp
  endian: le
seq:
  - id: file_header
    type: file_header
  - id: dib_len
    type: u4
  - id: dib_header
    size: dib_len - 4
    type:
      switch-on: dib_len
      cases:
        12: core_header
        _: info_header
instances:
  pixels:
    pos: file_header.ofs_bits
    size: _io.size - file_header.ofs_bits
  rows:
    pos: file_header.ofs_bits
    type: row
    repeat: expr
    repeat-expr: 'dib_len == 12 ? 0 : dib_header.as<info_header>.rows'
types:
  file_header:
    seq:
      - id: magic
        contents: BM
      - id: file_size
        type: u4
      - id: reserved1
        type: u2
      - id: reserved2
        type: u2
      - id: ofs_bits
        type: u4
  core_header:
    seq:
      - id: width
        type: u2
      - id: height
        type: u2
      - id: planes
        type: u2
      - id: bits_per_pixel
        type: u2
  info_header:
    seq:
      - id: width
        type: s4
      - id: height
        type: s4
      - id: planes
        type: u2
        valid: 1
      - id: bits_per_pixel
        type: u2
      - id: compression
        type: u4
        enum: compression
      - id: image_size
        type: u4
      - id: x_pixels_per_meter
        type: s4
      - id: y_pixels_per_meter
        type: s4
      - id: colors_used
        type: u4
      - id: colors_important
        type: u4
    instances:
      top_down:
        value: height < 0
      rows:
        value: 'top_down ? -height : height'
      row_size:
        value: ((bits_per_pixel * width + 31) / 32) * 4
  row:
    seq:
      - id: data
        size: _root.dib_header.as<info_header>.row_size
enums:
  compression:
    0: rgb
    1: rle8
    2: rle4
    3: bitfields
    4: jpeg
    5: png
    6: alpha_bitfields
