# The replay fuzzer's seeds, written from the layout in docs/replay.md alone (not by the
# game's own writer), so that reading them checks the document too:
#   python3 tests/fuzz/replay-corpus.py
import struct, zlib
def varint(v):
    out=b''
    while v>=0x80:
        out+=bytes([v&0x7f|0x80]); v>>=7
    return out+bytes([v])
def body(ticks, inputs, score, misses, ending):
    start=struct.pack('<IQhhIhHBHHhhHhhI', 4000, 4000//120+5*40, 120, 121, (-5000)&0xffffffff, 20, 0, 0, 2, 0, 150, 160, 7, -12, 180, 0xC0FFEE01)
    end=struct.pack('<IiiBI', ticks, score, misses, ending, len(inputs))
    hashes=b''.join(struct.pack('<I', 0x1000*i+7) for i in range(ticks//20+1))
    return start+end+inputs+hashes
def file(b, version=b'1.0'):
    packed=zlib.compress(b,9)
    head=b'SNOWRUN\x1a'+struct.pack('<H',1)+version.ljust(16,b'\0')+bytes(8)+struct.pack('<HqII',50,1797517920,len(b),len(packed))
    f=head+packed
    return f+struct.pack('<I', zlib.crc32(f))
inputs=varint(0<<2|3)+varint(40<<2|1)+varint(1<<2|2)+varint(49<<2|0)+varint(1<<2|3)+varint(40<<2|2)+varint(0<<2|3)
b=body(130, inputs, 1200, 5, 0)
open('tests/fuzz/replay-corpus/game-over.snowtrek-replay','wb').write(file(b))
open('tests/fuzz/replay-corpus/game-over-body','wb').write(b)
open('tests/fuzz/replay-corpus/quit-at-once-body','wb').write(body(0, b'', 0, 0, 1))
