# PNG, as the W3C PNG format lays it out: the signature, then chunks of
# length, type, data and CRC until IEND.
meta:
  id: png
  title: Portable Network Graphics
  application: image viewers
  file-extension: png
  xref:
    mime: image/png
    rfc: 2083
  license: CC0-1.0
  ks-version: 0.9
  endian: be
doc: |
  The keys that only document (doc, doc-ref, xref, -webide-representation, -orig-id) are
  read and left alone by an evaluator.
doc-ref: https://www.w3.org/TR/png-3/
seq:
  - id: signature
    contents: [0x89, PNG, 0x0d, 0x0a, 0x1a, 0x0a]
  - id: chunks
    type: chunk
    repeat: until
    repeat-until: _.chunk_type == "IEND" or _io.eof
types:
  chunk:
    seq:
      - id: len
        type: u4
      - id: chunk_type
        type: str
        size: 4
        encoding: ASCII
      - id: body
        size: len
        type:
          switch-on: chunk_type
          cases:
            '"IHDR"': ihdr
            '"PLTE"': plte
            '"gAMA"': gama
            '"tEXt"': text
            '"IDAT"': idat
      - id: crc
        type: u4
  ihdr:
    -webide-representation: '{width:dec}x{height:dec}'
    doc: The image header, always the first chunk.
    seq:
      - id: width
        -orig-id: Width
        doc: Width in pixels; zero is not allowed.
        type: u4
        valid:
          min: 1
      - id: height
        type: u4
      - id: bit_depth
        type: u1
        valid:
          any-of: [1, 2, 4, 8, 16]
      - id: color_type
        type: u1
        enum: color_type
      - id: compression_method
        type: u1
        valid: 0
      - id: filter_method
        type: u1
      - id: interlace_method
        type: u1
    instances:
      bits_per_pixel:
        value: 'color_type == color_type::truecolor ? bit_depth * 3 : color_type == color_type::truecolor_alpha ? bit_depth * 4 : bit_depth'
  plte:
    seq:
      - id: entries
        type: rgb
        repeat: eos
  rgb:
    seq:
      - id: r
        type: u1
      - id: g
        type: u1
      - id: b
        type: u1
  gama:
    seq:
      - id: gamma_int
        type: u4
    instances:
      gamma:
        value: gamma_int / 100000.0
  text:
    seq:
      - id: keyword
        type: strz
        encoding: ISO-8859-1
      - id: text
        type: str
        size-eos: true
        encoding: ISO-8859-1
  idat:
    seq:
      - id: scanlines
        size-eos: true
        process: zlib
enums:
  color_type:
    0: greyscale
    2: truecolor
    3: indexed
    4: greyscale_alpha
    6: truecolor_alpha
