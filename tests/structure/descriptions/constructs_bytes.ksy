# Strings in several encodings, terminators and padding, contents, process (xor, rol, ror,
# zlib), the three repeats, if, sized user types, size-eos, and instances with pos, io and size.
meta:
  id: constructs_bytes
  endian: le
  encoding: UTF-8
seq:
  - id: magic_text
    contents: KSY
  - id: magic_mixed
    contents: [0x01, 0x02, ab]
  - id: ascii
    type: str
    size: 5
    encoding: ASCII
  - id: utf8
    type: str
    size: 6
  - id: utf16le
    type: str
    size: 6
    encoding: UTF-16LE
  - id: utf16be
    type: str
    size: 6
    encoding: UTF-16BE
  - id: latin1
    type: str
    size: 3
    encoding: ISO-8859-1
  - id: cp1252
    type: str
    size: 3
    encoding: windows-1252
  - id: cp1251
    type: str
    size: 3
    encoding: windows-1251
  - id: latin9
    type: str
    size: 2
    encoding: ISO-8859-15
  - id: zstr
    type: strz
  - id: term_included
    type: str
    terminator: 0x3b
    include: true
  - id: term_not_consumed
    type: str
    terminator: 0x2c
    consume: false
  - id: the_comma
    type: u1
  - id: padded
    type: str
    size: 8
    pad-right: 0x20
  - id: terminated_in_size
    size: 8
    terminator: 0
  - id: unterminated_in_size
    type: str
    size: 4
    terminator: 0x7e
    eos-error: false
  - id: blob_len
    type: u1
  - id: blob
    size: blob_len
  - id: xored
    size: 4
    process: xor(0x55)
  - id: xored_key
    size: 4
    process: xor([0x01, 0x02])
  - id: rotated_left
    size: 2
    process: rol(3)
  - id: rotated_right
    size: 2
    process: ror(3)
  - id: packed_len
    type: u2
  - id: packed
    size: packed_len
    process: zlib
    type: words
  - id: count
    type: u1
  - id: by_expr
    type: u2
    repeat: expr
    repeat-expr: count
  - id: until_zero
    type: u1
    repeat: until
    repeat-until: _ == 0
  - id: present
    type: u1
    if: count > 1
  - id: absent
    type: u4
    if: count > 100
  - id: records
    type: record
    size: 3
    repeat: expr
    repeat-expr: 2
  - id: tail
    type: tail
    size-eos: true
instances:
  at_start:
    pos: 0
    size: 3
    type: str
    encoding: ASCII
  in_packed:
    io: packed._io
    pos: 2
    type: u2
  last_byte:
    pos: _io.size - 1
    type: u1
  second_record:
    io: records[1]._io
    pos: 1
    type: u1
  records_sum:
    value: records[0].a + records[1].a
types:
  words:
    seq:
      - id: words
        type: u2
        repeat: eos
  record:
    seq:
      - id: a
        type: u1
      - id: b
        type: u1
  tail:
    seq:
      - id: items
        type: u1
        repeat: eos
