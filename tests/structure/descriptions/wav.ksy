# WAVE audio in a RIFF container, after Microsoft's RIFF and WAVE format documentation: a RIFF
# header, then chunks of a four-character id, a length and data padded to an even size.
meta:
  id: wav
  file-extension: wav
  endian: le
seq:
  - id: riff
    contents: RIFF
  - id: riff_size
    type: u4
  - id: wave
    contents: WAVE
  - id: chunks
    type: chunk
    repeat: eos
types:
  chunk:
    seq:
      - id: id
        type: str
        size: 4
        encoding: ASCII
      - id: len
        type: u4
      - id: body
        size: len
        type:
          switch-on: id
          cases:
            '"fmt "': format
            '"LIST"': list
      - id: pad
        size: len % 2
  format:
    seq:
      - id: audio_format
        type: u2
        enum: audio_format
      - id: channels
        type: u2
      - id: sample_rate
        type: u4
      - id: byte_rate
        type: u4
      - id: block_align
        type: u2
      - id: bits_per_sample
        type: u2
    instances:
      expected_byte_rate:
        value: sample_rate * channels * bits_per_sample / 8
      is_consistent:
        value: expected_byte_rate == byte_rate
  list:
    seq:
      - id: list_type
        type: str
        size: 4
        encoding: ASCII
      - id: items
        type: info
        repeat: eos
  info:
    seq:
      - id: id
        type: str
        size: 4
        encoding: ASCII
      - id: len
        type: u4
      - id: text
        type: strz
        encoding: UTF-8
        size: len
      - id: pad
        size: len % 2
enums:
  audio_format:
    1: pcm
    3: ieee_float
    6: alaw
    7: mulaw
    0xfffe: extensible
