# Windows executables, after Microsoft's PE Format documentation: the MS-DOS header whose
# e_lfanew points at the PE signature, the COFF file header, the optional header (PE32 or
# PE32+) and the section table.
meta:
  id: pe
  file-extension: [exe, dll]
  endian: le
seq:
  - id: mz
    type: mz_header
instances:
  pe:
    pos: mz.ofs_pe
    type: pe_header
types:
  mz_header:
    seq:
      - id: magic
        contents: MZ
      - id: bytes_in_last_page
        type: u2
      - id: pages
        type: u2
      - id: relocations
        type: u2
      - id: header_paragraphs
        type: u2
      - id: min_alloc
        type: u2
      - id: max_alloc
        type: u2
      - id: initial_ss
        type: u2
      - id: initial_sp
        type: u2
      - id: checksum
        type: u2
      - id: initial_ip
        type: u2
      - id: initial_cs
        type: u2
      - id: ofs_relocations
        type: u2
      - id: overlay
        type: u2
      - id: reserved
        size: 32
      - id: ofs_pe
        type: u4
  pe_header:
    seq:
      - id: signature
        contents: ["PE", 0, 0]
      - id: coff
        type: coff_header
      - id: optional
        size: coff.optional_header_size
        type: optional_header
      - id: sections
        type: section
        repeat: expr
        repeat-expr: coff.section_count
  coff_header:
    seq:
      - id: machine
        type: u2
        enum: machine
      - id: section_count
        type: u2
      - id: timestamp
        type: u4
      - id: ofs_symbols
        type: u4
      - id: symbol_count
        type: u4
      - id: optional_header_size
        type: u2
      - id: characteristics
        type: u2
  optional_header:
    seq:
      - id: magic
        type: u2
        enum: optional_magic
      - id: linker_major
        type: u1
      - id: linker_minor
        type: u1
      - id: code_size
        type: u4
      - id: initialized_data_size
        type: u4
      - id: uninitialized_data_size
        type: u4
      - id: entry_point
        type: u4
      - id: code_base
        type: u4
      - id: data_base
        type: u4
        if: magic == optional_magic::pe32
      - id: image_base
        type:
          switch-on: magic
          cases:
            optional_magic::pe32: u4
            optional_magic::pe32_plus: u8
      - id: section_alignment
        type: u4
      - id: file_alignment
        type: u4
      - id: os_major
        type: u2
      - id: os_minor
        type: u2
      - id: image_major
        type: u2
      - id: image_minor
        type: u2
      - id: subsystem_major
        type: u2
      - id: subsystem_minor
        type: u2
      - id: win32_version
        type: u4
      - id: image_size
        type: u4
      - id: headers_size
        type: u4
      - id: checksum
        type: u4
      - id: subsystem
        type: u2
        enum: subsystem
      - id: dll_characteristics
        type: u2
      - id: stack_reserve
        type:
          switch-on: magic
          cases:
            optional_magic::pe32: u4
            optional_magic::pe32_plus: u8
      - id: stack_commit
        type:
          switch-on: magic
          cases:
            optional_magic::pe32: u4
            optional_magic::pe32_plus: u8
      - id: heap_reserve
        type:
          switch-on: magic
          cases:
            optional_magic::pe32: u4
            optional_magic::pe32_plus: u8
      - id: heap_commit
        type:
          switch-on: magic
          cases:
            optional_magic::pe32: u4
            optional_magic::pe32_plus: u8
      - id: loader_flags
        type: u4
      - id: directory_count
        type: u4
      - id: directories
        type: data_directory
        repeat: expr
        repeat-expr: directory_count
  data_directory:
    seq:
      - id: rva
        type: u4
      - id: size
        type: u4
  section:
    seq:
      - id: name
        type: str
        size: 8
        pad-right: 0
        encoding: UTF-8
      - id: virtual_size
        type: u4
      - id: virtual_address
        type: u4
      - id: raw_size
        type: u4
      - id: ofs_raw
        type: u4
      - id: ofs_relocations
        type: u4
      - id: ofs_line_numbers
        type: u4
      - id: relocation_count
        type: u2
      - id: line_number_count
        type: u2
      - id: characteristics
        type: u4
    instances:
      is_code:
        value: (characteristics & 0x20) != 0
enums:
  machine:
    0x0: unknown
    0x14c: i386
    0x1c4: armnt
    0x8664: amd64
    0xaa64: arm64
  optional_magic:
    0x10b: pe32
    0x20b: pe32_plus
  subsystem:
    1: native
    2: windows_gui
    3: windows_cui
    10: efi_application
