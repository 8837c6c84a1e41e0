# The expression language: integer, float, bitwise, comparison, logical and ternary operators,
# literals (decimal, hex, binary, octal, underscores, strings, byte arrays, enums), methods on
# integers, floats, strings, byte arrays and arrays, casts, and _root, _parent, _io, _index, _.
meta:
  id: constructs_expr
  endian: le
seq:
  - {id: a, type: u1}
  - {id: b, type: s1}
  - {id: c, type: u4}
  - {id: name, type: str, size: 5, encoding: ASCII}
  - {id: digits, type: str, size: 3, encoding: ASCII}
  - {id: raw, size: 4}
  - {id: list, type: u1, repeat: expr, repeat-expr: 4}
  - {id: f, type: f8}
  - {id: k, type: u1, enum: kind}
  - id: children
    type: child(_index)
    repeat: expr
    repeat-expr: 2
  - id: rest_len
    type: u1
    valid:
      expr: _ == _io.size - _io.pos
  - id: rest
    size: _io.size - _io.pos
instances:
  add: {value: a + c}
  sub: {value: a - c}
  mul: {value: a * b}
  div: {value: c / a}
  div_negative: {value: b / 2}
  mod: {value: c % 7}
  mod_negative: {value: b % 5}
  precedence: {value: 2 + 3 * 4 - (10 - 4) / 2}
  shl: {value: a << 4}
  shr: {value: c >> 3}
  band: {value: c & 0xff}
  bor: {value: a | 0b1000}
  bxor: {value: a ^ 0o17}
  bnot: {value: ~a}
  lt: {value: a < c}
  ge: {value: a >= 7}
  eq: {value: a == 7}
  ne: {value: a != 8}
  logic: {value: a > 1 and not (b > 0) or false}
  ternary: {value: 'a > 5 ? "big" : "small"'}
  float_mul: {value: f * 2}
  float_div: {value: f / 4}
  int_plus_float: {value: a + 0.5}
  float_cmp: {value: f > 2.4}
  underscores: {value: 1_000_000 + 0xff_ff}
  concat: {value: 'name + " world"'}
  str_length: {value: name.length}
  str_reverse: {value: name.reverse}
  str_substring: {value: 'name.substring(1, 3)'}
  str_to_i: {value: digits.to_i}
  str_to_i_hex: {value: '"ff".to_i(16)'}
  str_eq: {value: name == "hello"}
  str_lt: {value: name < "help"}
  int_to_s: {value: c.to_s}
  float_to_i: {value: f.to_i}
  bytes_length: {value: raw.length}
  bytes_first: {value: raw.first}
  bytes_last: {value: raw.last}
  bytes_min: {value: raw.min}
  bytes_max: {value: raw.max}
  bytes_to_s: {value: raw.to_s("ASCII")}
  bytes_literal_eq: {value: 'raw == [0x41, 0x42, 0x43, 0x44]'}
  bytes_index: {value: 'raw[1]'}
  list_first: {value: list.first}
  list_last: {value: list.last}
  list_size: {value: list.size}
  list_min: {value: list.min}
  list_max: {value: list.max}
  list_index: {value: 'list[2]'}
  enum_to_i: {value: k.to_i}
  enum_eq: {value: k == kind::two}
  enum_value:
    value: 3
    enum: kind
  cast_int: {value: (c + 1).as<u4>}
  enum_copy: {value: k}
  children_copy: {value: children}
  first_child: {value: 'children[0]'}
  list_literal: {value: '[1, 2, 3]'}
  child_sum: {value: 'children[0].doubled + children[1].doubled'}
  io_size: {value: _io.size}
  io_eof: {value: _io.eof}
  root_from_child: {value: 'children[1].root_c'}
types:
  child:
    params:
      - id: idx
        type: s4
    seq:
      - id: v
        type: u1
    instances:
      doubled:
        value: v * 2 + idx
      parent_a:
        value: _parent.a
      root_c:
        value: _root.c
enums:
  kind:
    1: one
    2: two
    3: three
