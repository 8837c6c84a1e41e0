# ELF object files, after the System V ABI (gABI) chapter on object files: e_ident, then a
# header whose byte order and word size come from e_ident, with program and section headers
# found through the header's offsets.
meta:
  id: elf
  file-extension: [o, so, elf]
seq:
  - id: magic
    contents: [0x7f, ELF]
  - id: bits
    type: u1
    enum: bits
  - id: data
    type: u1
    enum: data_encoding
  - id: ident_version
    type: u1
  - id: os_abi
    type: u1
    enum: os_abi
  - id: abi_version
    type: u1
  - id: ident_pad
    size: 7
  - id: header
    type: header
types:
  header:
    meta:
      endian:
        switch-on: _root.data
        cases:
          data_encoding::lsb: le
          data_encoding::msb: be
    seq:
      - id: object_type
        type: u2
        enum: object_type
      - id: machine
        type: u2
        enum: machine
      - id: version
        type: u4
      - id: entry
        type: word
      - id: ofs_program_headers
        type: word
      - id: ofs_section_headers
        type: word
      - id: flags
        type: u4
      - id: header_size
        type: u2
      - id: program_header_size
        type: u2
      - id: program_header_count
        type: u2
      - id: section_header_size
        type: u2
      - id: section_header_count
        type: u2
      - id: section_names_index
        type: u2
    instances:
      program_headers:
        pos: ofs_program_headers.value
        size: program_header_size
        type: program_header
        repeat: expr
        repeat-expr: program_header_count
      section_headers:
        pos: ofs_section_headers.value
        size: section_header_size
        type: section_header
        repeat: expr
        repeat-expr: section_header_count
      section_names:
        value: section_headers[section_names_index]
        if: section_names_index < section_header_count
    types:
      word:
        seq:
          - id: raw
            type:
              switch-on: _root.bits
              cases:
                bits::b32: u4
                bits::b64: u8
        instances:
          value:
            value: raw
      program_header:
        seq:
          - id: kind
            type: u4
            enum: segment_kind
          - id: flags64
            type: u4
            if: _root.bits == bits::b64
          - id: offset
            type: word
          - id: vaddr
            type: word
          - id: paddr
            type: word
          - id: file_size
            type: word
          - id: memory_size
            type: word
          - id: flags32
            type: u4
            if: _root.bits == bits::b32
          - id: align
            type: word
      section_header:
        seq:
          - id: ofs_name
            type: u4
          - id: kind
            type: u4
            enum: section_kind
          - id: flags
            type: word
          - id: addr
            type: word
          - id: offset
            type: word
          - id: size
            type: word
          - id: link
            type: u4
          - id: info
            type: u4
          - id: align
            type: word
          - id: entry_size
            type: word
        instances:
          name:
            io: _root._io
            pos: _parent.section_headers[_parent.section_names_index].offset.value + ofs_name
            type: strz
            encoding: ASCII
            if: _parent.section_names_index < _parent.section_header_count
          body:
            io: _root._io
            pos: offset.value
            size: size.value
            if: kind != section_kind::nobits and kind != section_kind::null_section
enums:
  bits:
    1: b32
    2: b64
  data_encoding:
    1: lsb
    2: msb
  os_abi:
    0: system_v
    3: linux
    9: freebsd
  object_type:
    0: none
    1: relocatable
    2: executable
    3: shared
    4: core
  machine:
    0x03: x86
    0x08: mips
    0x14: powerpc
    0x28: arm
    0x3e: x86_64
    0xb7: aarch64
    0xf3: riscv
  segment_kind:
    0: null_segment
    1: load
    2: dynamic
    3: interp
    4: note
    6: phdr
    7: tls
    0x6474e550: gnu_eh_frame
    0x6474e551: gnu_stack
    0x6474e552: gnu_relro
    0x6474e553: gnu_property
  section_kind:
    0: null_section
    1: progbits
    2: symtab
    3: strtab
    4: rela
    5: hash
    6: dynamic
    7: note
    8: nobits
    9: rel
    11: dynsym
    14: init_array
    15: fini_array
    0x6ffffff6: gnu_hash
    0x6ffffffe: verneed
    0x6fffffff: versym
