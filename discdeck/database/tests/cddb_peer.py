#!/usr/bin/env python3
"""An independent reader and writer of the CD player's disc database, from its byte layout.

build OUT SPEC   writes the database SPEC (JSON) describes:
                 {"checksum": "sum" | number, "records": [record...], "tail": "hex"},
                 or {"raw_file": "hex"} for a file of exactly these bytes
                 record: {"title", "id", "program": [..], "tracks": [[m, s, f, "text"], ..],
                          "deleted": bool, "flag": number, "raw": "hex" (replaces the record),
                          "length": number (stored instead of the record's own length)}
dump DB          prints the file as JSON: stored and computed checksum, signature, and every
                 record up to the first one whose length cannot be right.
query DB EXPR    prints the value of the Python expression EXPR over that dump (named d).
"""
import json
import struct
import sys

FIXED = 408
ENTRY = 68


def record_bytes(spec):
    if 'raw' in spec:
        return bytes.fromhex(spec['raw'])
    tracks = spec.get('tracks', [])
    flag = spec.get('flag', 0xFF if spec.get('deleted') else 0)
    title = spec.get('title_hex')
    title = bytes.fromhex(title) if title else spec.get('title', '').encode('cp1252')
    r = struct.pack('<HBB', spec.get('length', FIXED + ENTRY * len(tracks)), flag, 0)
    r += title.ljust(256, b'\0')[:256]
    r += spec.get('id', '').encode('cp1252').ljust(45, b'\0')[:45]
    r += bytes(spec.get('program', [])).ljust(99, b'\0')[:99]
    for m, s, f, text in tracks:
        r += bytes([m, s, f, 0]) + text.encode('cp1252').ljust(64, b'\0')[:64]
    return r + b'\0\0\0\0'


def build(out, spec):
    if 'raw_file' in spec:
        with open(out, 'wb') as f:
            f.write(bytes.fromhex(spec['raw_file']))
        return
    body = b''.join(record_bytes(r) for r in spec.get('records', []))
    body += bytes.fromhex(spec.get('tail', ''))
    checksum = spec.get('checksum', 'sum')
    if checksum == 'sum':
        checksum = sum(body) & 0xFFFF
    with open(out, 'wb') as f:
        f.write(struct.pack('<HHH', checksum, 0, 0xECEC) + body)


def text(raw):
    return raw.split(b'\0', 1)[0].decode('cp1252')


def read(path):
    data = open(path, 'rb').read()
    result = {'size': len(data), 'records': []}
    if len(data) >= 6:
        stored, reserved, signature = struct.unpack_from('<HHH', data, 0)
        result.update(stored=stored, computed=sum(data[6:]) & 0xFFFF, signature=signature)
    offset = 6
    while offset + 3 <= len(data):
        length, flag = struct.unpack_from('<HB', data, offset)
        n, rest = divmod(length - FIXED, ENTRY)
        if length < FIXED or rest or n > 99 or offset + length > len(data):
            break
        title, disc_id, program = struct.unpack_from('<256s45s99s', data, offset + 4)
        tracks = []
        for t in range(n):
            m, s, f, _, desc = struct.unpack_from('<BBBB64s', data, offset + 404 + ENTRY * t)
            tracks.append([m, s, f, text(desc)])
        result['records'].append({
            'offset': offset, 'flag': flag, 'deleted': flag == 0xFF, 'title': text(title),
            'id': text(disc_id), 'program': list(program.split(b'\0', 1)[0]), 'tracks': tracks,
            'terminator': struct.unpack_from('<I', data, offset + 404 + ENTRY * n)[0]})
        offset += length
    result['end'] = offset
    return result


if __name__ == '__main__':
    if sys.argv[1] == 'build':
        build(sys.argv[2], json.load(open(sys.argv[3])))
    elif sys.argv[1] == 'dump':
        print(json.dumps(read(sys.argv[2])))
    else:
        print(eval(sys.argv[3], {'d': read(sys.argv[2])}))
