#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/,
from the examples the tests use. The targets read their input front to back
(Input.h): a choice in a range takes 1, 2 or 4 little-endian bytes by the
size of the range, a sized byte string its length first.
Run it again after changing how a target reads its input."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def u64(v): return struct.pack('<Q', v & 0xFFFFFFFFFFFFFFFF)


def sized(data, limit):
    """A length in 0..limit (1, 2 or 4 bytes by the range), then the bytes."""
    width = 1 if limit < 0x100 else 2 if limit < 0x10000 else 4
    return len(data).to_bytes(width, 'little') + data


def frame(command, params, data=b''):
    body = bytes([command, len(params)]) + b''.join(u32(p) for p in params) + data
    return b'\xEF\xBE' + u32(len(body)) + u32(zlib.crc32(body)) + body


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def pattern(n, seed):
    return bytes((seed + 7 * i) & 0xFF for i in range(n))


# --- fuzz_reply: mode, then the call, then one answer per request ---------
RAW, RIGHT = 0x70, 0x01  # raw bytes with magic, length and CRC put right; the right answer


def raw_reply(data):
    return u8(RAW) + sized(data, 2100)


def raw_read(first, count, reply):
    return u8(0) + u32(first) + u8(count) + u8(1) + reply


write('reply', 'read_255_data_bytes', raw_read(0, 1, raw_reply(frame(0xC2, [1], pattern(255, 1)))))
write('reply', 'status_reply_to_a_read', raw_read(0, 1, raw_reply(frame(0xAC, [0]))))
good = frame(0xC2, [1], pattern(256, 2))
write('reply', 'length_one_more', raw_read(5, 1, u8(0x00) + sized(good[:2] + u32(len(good) - 9) + good[6:], 2100)))
# Reading 16 records from slot 32 (one request for 4 blocks); 20 from slot 0 (two requests).
write('reply', 'read_16_from_slot_32', u8(1) + u16(5) + u8(12) + u8(32) + u8(16) + u8(RIGHT) + pattern(1024, 3))
write('reply', 'read_20_from_slot_0', u8(1) + u16(5) + u8(12) + u8(0) + u8(20)
      + u8(RIGHT) + pattern(1024, 4) + u8(RIGHT) + pattern(256, 5))
# Writing 7 records from slot 16; 2 from slot 1 (read-modify-write).
write('reply', 'write_7_from_slot_16', u8(2) + u16(32) + u8(12) + u8(16) + u8(7) + pattern(7 * 64, 6)
      + u8(RIGHT) + u8(RIGHT) + pattern(256, 7) + u8(RIGHT))
write('reply', 'write_2_from_slot_1', u8(2) + u16(32) + u8(12) + u8(1) + u8(2) + pattern(2 * 64, 8)
      + u8(RIGHT) + pattern(256, 9) + u8(RIGHT))
# Network record read; limits written back into the config block.
write('reply', 'read_network', u8(3) + u8(0) + u8(0) + u16(1) + u8(16) + pattern(16, 10) + u8(RIGHT) + pattern(256, 11))
write('reply', 'write_limits', u8(3) + u8(2) + u8(1) + u16(1) + u8(16) + pattern(38, 12)
      + u8(RIGHT) + pattern(256, 13) + u8(RIGHT))
# Service: a key, the key log.
write('reply', 'send_key', u8(4) + u8(1) + u16(32) + u8(1) + u8(0) + u32(0x108) + sized(b'', 300) + u8(RIGHT))
write('reply', 'key_log', u8(4) + u8(1) + u16(32) + u8(1) + u8(4) + u32(0) + sized(b'', 300) + u8(RIGHT) + pattern(2000, 14))
# Session open: settings at 1 (16 blocks), goods as type 0x8005 at 32 (10 blocks).
info = bytearray(256)
info[4:6] = u16(0x0101)
info[6:14] = u16(2) + u16(1) + u16(16) + u16(0)
info[14:22] = u16(0x8005) + u16(32) + u16(10) + u16(0)
write('reply', 'open_info_block', u8(5) + u8(1) + u8(0) + bytes(info))

# --- fuzz_emulator: layout, piece size, then the stream ---------------------
def layout(piece=0):
    return u8(1) + u8(4) + u8(5) + u8(4) + u8(12) + u8(piece)


def raw(data):
    return u8(0) + sized(data, 300)


def known(index, params, data=b''):
    """A sealed frame of a known command (COMMANDS[index]), small parameters, sized data."""
    return u8(1) + u8(index) + u8(len(params)) + b''.join(u8(p) for p in params) + sized(data, 600)


read_5_to_8 = bytes.fromhex('EFBE0A0000005F07B476C2020500000004000000')
write('emulator', 'read_blocks_5_to_8', layout() + raw(read_5_to_8))
write('emulator', 'write_read_erase', layout() + known(1, [6, 2], pattern(512, 1)) + known(0, [6, 2])
      + known(2, [7, 1]) + known(0, [5, 4]))
write('emulator', 'split_in_pieces', layout(3) + known(1, [1, 1], pattern(256, 2)) + known(0, [1, 1]))
write('emulator', 'bad_magic_then_read', layout(7) + raw(b'\xEE\xBE' + read_5_to_8[2:]) + raw(read_5_to_8))
write('emulator', 'service', layout() + known(3, [0x08, 0x01]) + known(4, [3], b'abc') + known(5, [9])
      + known(6, [0]) + known(7, [0]))
write('emulator', 'refused', layout() + known(0, [11, 5]) + known(1, [0, 1], b'x') + known(8, [0]) + raw(b'\xEF\xBE\x01'))

# --- fuzz_records: kind, then the packed record -----------------------------
goods = bytearray(64)
goods[0:2] = u16(1)
goods[2] = 2
goods[3:9] = b'99999\0'
goods[9:16] = bytes.fromhex('F4600000000001')
goods[16:20] = b'Milk'
goods[48:56] = u64(123400)
goods[63] = 0
for b in goods[:63]:
    goods[63] ^= b
write('records', 'goods', u8(0) + bytes(goods))
write('records', 'goods_empty_slot', u8(0) + b'\xFF' * 64)
goods8 = bytearray(goods)
goods8[9:16] = bytes.fromhex('FFFFFF12345678')
goods8[48:56] = u64(123500)
write('records', 'goods_8_digit_barcode', u8(0) + bytes(goods8))
user = bytearray(32)
user[0] = 1
user[2:8] = bytes.fromhex('460000000000')
user[8] = 4
user[10:15] = b'Anna\0'
write('records', 'cashier', u8(1) + bytes(user))
write('records', 'cashier_erased', u8(1) + b'\xFF' * 32)
write('records', 'department', u8(2) + bytes([0x10]) + 'Молоко'.encode('cp1251').ljust(12, b'\0') + b'\0' + bytes([1, 2]))
write('records', 'tax', u8(3) + bytes([0]) + b'VAT 20%'.ljust(20, b'\0') + u16(2000) + bytes([1]))
write('records', 'limits', u8(4) + bytes([16, 1]) + u64(9999999900) + u64(0) + u64(5000000) + u64(10000) + u32(3))
write('records', 'network', u8(6) + bytes([192, 168, 0, 115, 255, 255, 255, 0, 192, 168, 0, 1, 8, 8, 8, 8]))

# --- fuzz_csv: a first byte (even: a file; odd: rows), then the rest --------
header = 'INTCODE,NAME,BARCODE,DEPT,PRICE\r\n'
saved = (header + '1,"Молоко, 3.2%",4600000000001,2,12.34\r\n'
         '2,"Сыр ""Российский""",,16,0.0001\r\n'
         '-5,"Две\r\nстроки"," 12 ",-1,-1.50\r\n'
         ',,,,\r\n'
         '100000,Ёлка,12345678,0,999999.99\r\n')
write('csv', 'saved_file', u8(0) + saved.encode('cp1251'))
write('csv', 'header_only', u8(0) + header.encode())
write('csv', 'blank_lines_and_letter_case', u8(0) + b'intcode, Name ,BARCODE,dept,PRICE\n\n  \n7,a,,1,1e3\n')
write('csv', 'long_name', u8(0) + (header + '1,' + 'x' * 40 + ',,1,"12,5"\r\n').encode())
write('csv', 'unclosed_quote', u8(0) + (header + '1,a,,1,1\r\n2,"open,,1,1\r\n').encode())
write('csv', 'semicolons', u8(0) + b'INTCODE;NAME;BARCODE;DEPT;PRICE\r\n1;a;;1;1\r\n')
# Rows: each number is followed by whether the field holds it.
write('csv', 'rows', u8(1) + u8(2) + u32(1) + u8(1) + sized('Молоко, 3.2%'.encode('cp1251'), 40)
      + sized(b'4600000000001', 16) + u32(2) + u8(1) + u64(123400) + u8(1)
      + u32(0) + u8(0) + sized(b' "x" ', 40) + sized(b'', 16) + u32(0) + u8(0) + u64(-15000) + u8(1))

# --- fuzz_ini: section, key, integer?, number, value, then the file ---------
def ini(section, key, integer, number, value, text):
    return u8(section) + u8(key) + u8(integer) + u32(number) + sized(value, 40) + text


write('ini', 'first_start', ini(0, 0, 0, 0, b'192.168.0.115', b''))
write('ini', 'plain', ini(0, 1, 1, 9000, b'', b'[device]\r\naddress=10.0.0.5\r\nport=9000\r\n'))
write('ini', 'only_two_keys_change', ini(0, 0, 0, 0, b'10.9.8.7',
      b'; settings\n[other]\nkey=v\n[Device]\nPORT=1\nextra=\xE4\x98\n\n[tail]\nz=1'))
write('ini', 'section_missing', ini(0, 1, 1, 1234, b'', b'[other]\nkey=v'))
write('ini', 'blanks_quotes_hex', ini(1, 2, 0, 0, b'10.0.0.8',
      b'[device]\n  address = "10.0.0.8"  \n port = 0x2328 \n[x]\naddress=1.2.3.4\n'))
write('ini', 'first_key_wins', ini(0, 1, 1, 70000, b'', b'[device]\nport=1\nport=2\n;port=3\n'))

# --- fuzz_macro: the key refused (63: none), then the memo's text -----------
for name, text, refuse in [
        ('keys_and_digits', '[ВВОД]\n12.50 руб\n[ПАУЗА]1\n[ввод]', 63),
        ('first_bracket_wins', '12[ВВОД]34\n[ВВОД][ОПЛАТА]\n]x[\n[12\n', 63),
        ('refused_third_key', '12345\n[ОПЛАТА]\n', 2),
        ('every_key', '\n'.join('[%s]' % k for k in ['ВВОД', 'ОПЛАТА', 'ВВЕРХ', 'ВНИЗ', 'ТОВАР', 'РЕЖИМ',
                                                    'СТОРНО', 'ПРОЦЕНТ', 'КОЛИЧ', '<--', 'СБРОС', 'ESC']), 63),
        ('bad_pause', '1\n[ПАУЗА] 75 \n[ПАУЗА]x\n2', 63)]:
    write('macro', name, u8(refuse) + text.encode('utf-8'))

# --- fuzz_inaddr: a record's 4-byte field, then the text --------------------
for name, field, text in [
        ('dotted', bytes([192, 168, 0, 115]), b'192.168.0.115'),
        ('short_forms', bytes([10, 0, 0, 1]), b'10.1'),
        ('octal_hex', bytes([0, 0, 0, 0]), b'0xC0.0250.0.0X73'),
        ('all_ones', b'\xFF' * 4, b'255.255.255.255'),
        ('trailing_blanks', bytes([1, 2, 3, 4]), b'1.2.3.4 \t'),
        ('too_big', bytes([1, 2, 3, 4]), b'1.16777216')]:
    write('inaddr', name, field + text)

# --- fuzz_numbers: a register count, then the typed text --------------------
for name, count, text in [
        ('comma', 123400, '12,34'), ('point', 9999999900, '12.34'),
        ('negative', 15000, '-1.5'), ('largest', 2 ** 50 - 1, '922337203685477.5807'),
        ('exponent', 1, '1.5E-2'), ('blanks', 0, ' 5 '), ('rounding', 5, '0,00005'),
        ('integer', 0, '-2147483648')]:
    write('numbers', name, u64(count) + text.encode('utf-8'))

# --- fuzz_goodsrows: a record count, then the packed records ----------------
def goods_record(number, intcode, name, barcode_bcd, dept, price):
    r = bytearray(64)
    r[0:2] = u16(number)
    r[2] = dept
    r[3:9] = (str(intcode).encode() + b'\0').ljust(6, b'\0')
    r[9:16] = barcode_bcd
    r[16:16 + len(name)] = name
    r[48:56] = u64(price)
    for b in r[:63]:
        r[63] ^= b
    return bytes(r)


sample = [goods_record(1, 1, 'Молоко 3.2%'.encode('cp1251'), bytes.fromhex('F4600000000001'), 2, 123400),
          goods_record(2, 99999, b'Bread', bytes.fromhex('FFFFFF12345670'), 16, 50000),
          goods_record(3, 7, 'Сыр \x98'.encode('cp1251', 'replace'), b'\xFF' * 7, 1, 123456)]
write('goodsrows', 'download', u8(5) + sample[0] + b'\xFF' * 64 + sample[1] + sample[2] + bytes(64))
write('goodsrows', 'one_record', u8(1) + sample[0])
write('goodsrows', 'invalid_fields', u8(2) + goods_record(4, 100000, b' ', b'\xFF' * 7, 17, 0)
      + goods_record(5, 5, b'x', bytes.fromhex('FFFFFF12345678'), 1, 10000000000))
