meta:
  id: tagged_header
  endian: be
seq:
  - id: version
    type: u2
  - id: tag
    type: tag
types:
  tag:
    seq:
      - id: code
        type: str
        size: 4
        encoding: ASCII
      - id: length
        type: u2
