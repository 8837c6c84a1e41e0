# ZIP archives, after PKWARE's APPNOTE.TXT: the file is a sequence of records, each starting
# with "PK" and a two-byte kind: local file headers with their data, central directory
# entries, and the end of central directory record.
meta:
  id: zip
  file-extension: zip
  endian: le
  encoding: UTF-8
seq:
  - id: records
    type: record
    repeat: eos
types:
  record:
    seq:
      - id: magic
        contents: PK
      - id: kind
        type: u2
        enum: record_kind
      - id: body
        type:
          switch-on: kind
          cases:
            record_kind::local_file: local_file
            record_kind::central_entry: central_entry
            record_kind::end_of_central_dir: end_of_central_dir
  dos_time:
    seq:
      - id: time
        type: u2
      - id: date
        type: u2
    instances:
      second:
        value: (time & 0x1f) * 2
      minute:
        value: (time >> 5) & 0x3f
      hour:
        value: time >> 11
      day:
        value: date & 0x1f
      month:
        value: (date >> 5) & 0xf
      year:
        value: 1980 + (date >> 9)
  local_file:
    seq:
      - id: version_needed
        type: u2
      - id: flags
        type: u2
      - id: compression
        type: u2
        enum: compression
      - id: modified
        type: dos_time
      - id: crc32
        type: u4
      - id: compressed_size
        type: u4
      - id: uncompressed_size
        type: u4
      - id: name_len
        type: u2
      - id: extra_len
        type: u2
      - id: name
        type: str
        size: name_len
      - id: extra
        size: extra_len
      - id: data
        size: compressed_size
  central_entry:
    seq:
      - id: version_made_by
        type: u2
      - id: version_needed
        type: u2
      - id: flags
        type: u2
      - id: compression
        type: u2
        enum: compression
      - id: modified
        type: dos_time
      - id: crc32
        type: u4
      - id: compressed_size
        type: u4
      - id: uncompressed_size
        type: u4
      - id: name_len
        type: u2
      - id: extra_len
        type: u2
      - id: comment_len
        type: u2
      - id: disk_start
        type: u2
      - id: internal_attributes
        type: u2
      - id: external_attributes
        type: u4
      - id: ofs_local_header
        type: s4
      - id: name
        type: str
        size: name_len
      - id: extra
        size: extra_len
      - id: comment
        type: str
        size: comment_len
    instances:
      local_header:
        pos: ofs_local_header
        io: _root._io
        type: record
  end_of_central_dir:
    seq:
      - id: disk
        type: u2
      - id: disk_of_central_dir
        type: u2
      - id: entries_on_disk
        type: u2
      - id: entries_total
        type: u2
      - id: central_dir_size
        type: u4
      - id: ofs_central_dir
        type: u4
      - id: comment_len
        type: u2
      - id: comment
        type: str
        size: comment_len
enums:
  record_kind:
    0x0403: local_file
    0x0201: central_entry
    0x0605: end_of_central_dir
  compression:
    0: stored
    8: deflated
    12: bzip2
    14: lzma
