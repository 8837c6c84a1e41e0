# A GUID partition table on a disk of 512-byte sectors, as UEFI lays it out
# (chapter 5): the protective MBR in sector 0, the GPT header in sector 1, and the array of
# partition entries it points at.
meta:
  id: gpt
  endian: le
seq:
  - id: mbr
    type: protective_mbr
instances:
  sector_size:
    value: 512
  header:
    pos: sector_size
    type: header
  backup_header:
    pos: header.backup_lba * sector_size
    type: header
types:
  protective_mbr:
    seq:
      - id: boot_code
        size: 446
      - id: partitions
        type: mbr_partition
        repeat: expr
        repeat-expr: 4
      - id: boot_signature
        contents: [0x55, 0xaa]
  mbr_partition:
    seq:
      - id: status
        type: u1
      - id: chs_first
        size: 3
      - id: partition_type
        type: u1
      - id: chs_last
        size: 3
      - id: first_lba
        type: u4
      - id: sector_count
        type: u4
  header:
    seq:
      - id: signature
        contents: "EFI PART"
      - id: revision
        type: u4
      - id: header_size
        type: u4
        valid:
          min: 92
          max: 512
      - id: header_crc32
        type: u4
      - id: reserved
        type: u4
      - id: current_lba
        type: u8
      - id: backup_lba
        type: u8
      - id: first_usable_lba
        type: u8
      - id: last_usable_lba
        type: u8
      - id: disk_guid
        size: 16
      - id: entries_lba
        type: u8
      - id: entry_count
        type: u4
      - id: entry_size
        type: u4
        valid:
          expr: _ >= 128 and _ % 8 == 0
      - id: entries_crc32
        type: u4
    instances:
      entries:
        io: _root._io
        pos: entries_lba * _root.sector_size
        size: entry_size
        type: partition_entry
        repeat: expr
        repeat-expr: entry_count
  partition_entry:
    seq:
      - id: type_guid
        size: 16
      - id: guid
        size: 16
      - id: first_lba
        type: u8
      - id: last_lba
        type: u8
      - id: attributes
        type: u8
      - id: name
        type: str
        size: 72
        encoding: UTF-16LE
    instances:
      used:
        value: type_guid != [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
      sector_count:
        value: 'used ? last_lba - first_lba + 1 : 0'
