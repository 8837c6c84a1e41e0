meta:
  id: records
  endian: le
seq:
  - id: records
    type: record
    repeat: eos
types:
  record:
    seq:
      - id: id
        type: u4
      - id: kind
        type: u1
      - id: flags
        type: u1
      - id: length
        type: u2
      - id: value
        type: u8
      - id: payload
        size: 84
