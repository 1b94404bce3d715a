#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets, fuzz/corpus/<target>/seed-NN, from the rows of
the table tests (tests/server/*Test.cpp, tests/system/*Test.cpp, tests/core/StringTokenizerTest.cpp).
Run it again after adding a row here; the files it writes are committed.
A new target gets one entry in SEEDS: its name and its inputs as bytes."""
import os
import shutil
import struct

HEAD = [  # RequestTargetTest: the request line and the fields
    b"GET /a.txt HTTP/1.0\r\n\r\n",
    b"GET,/a,b.txt HTTP/1.0\r\n\r\n",
    b"GET\t/a.txt\tHTTP/1.0\r\n\r\n",
    b'GET "/sp ace.txt" HTTP/1.0\r\n\r\n',
    b"GET\r\n",
    b'"GET"\t/x HTTP/1.0\r\n\r\n',
    b"HEAD /x HTTP/1.0\r\nRange: bytes=0-9\r\nif-range:  Sun, 06 Nov 1994 08:49:37 GMT \r\n"
    b"IF-MODIFIED-SINCE:x\r\nX-Range: no\r\nRangefinder: no\r\n\r\n",
    b"GET /x HTTP/1.0\r\nRange: bytes=0-1\r\nRange: bytes=5-\r\n\r\n",
    b"GET /x HTTP/1.0\r\nRange:\r\n\r\n",
    b"GET /a%0D%0AThu,%2001%20Jan HTTP/1.0\r\n\r\n",
    b"GET /x HTTP/1.0\r\nRange: bytes=2-3\0junk\r\nX-Note: \0GET\r\n\r\n",
    b"GET /a.txt\0/../outside/secret.txt HTTP/1.0\r\n\r\n",
    b"\0GET /a.txt HTTP/1.0\r\nRange: bytes=0-1\r\n\r\n",
]

TARGETS = [  # RequestTargetTest: Decodings and the targets asked on the wire
    b"/a.txt", b"/my%20report.txt", b"/%e6%97%A5", b"/c%23sharp.txt", b"/100%25.txt",
    b"/a+b&c,d.txt", b"/css/style.css?v=2", b"/x?a=%zz#frag", b"/x#frag?not-a-query",
    b"/sub%2F..%2fx", b"", b"/a%", b"/a%4", b"/a%zz", b"/a%4g", b"/a%%41", b"/a%00b", b"/a%4?x",
    b"%", b"/%E6%97%A5%E6%9C%AC%E8%AA%9E.txt", b"/secret.txt%00.html", b"/%2e%2e/secret.txt",
    b"/css%2F..%5Csecret.txt", b"/secret.txt%3a%3aDATA", b"/CON%2Etxt", b"/secret.txt%2E",
]

PATHS = [  # RequestPathTest: Paths and Mapping
    b"/index.html", b"\\a.txt", b"\\dir\\b.html", b"\\.hidden", b"\\a..b.txt", b"\\dir\\",
    b"\\\\x", b"\\cond\\x", b"\\con.d\\x", b"\\COM10", b"\\LPT", b"\\consul.txt", b"\\com1a",
    b"\\caf\xe9.txt", b"\\..\\secret.txt", b"\\a\\..\\..\\x", b"\\...\\x", b"\\. .\\x",
    b"\\.. \\x", b"/..\\x", b"\\a.txt.", b"\\a.txt ", b"\\C:\\x", b"\\a.txt::$DATA",
    b"\\a\tb", b"\\a\x7f", b"\\CON", b"\\Con.txt", b"\\NUL.tar.gz", b"\\com9.log",
    b"\\CON .txt", b"\\COM\xb9", b"\\lpt\xb2.txt", b"\\COM\xc2\xb9", b"\\LPT\xc2\xb3.x",
    b"index.html", b"/", b"/a/b.html", b"/dir/", b"//", b"/dir", b"x",
]

TOKENS = [  # StringTokenizerTest, with the first byte 0: the request line's delimiters
    b"GET /index.html HTTP/1.0\r\n", b'say "a b",c', b'x ""y', b" \t, ", b'"a b"', b'"ab"cd',
    b"GET\t/a,b", b"a  b", b'"a', b'a"', b'"', b'""', b"GET", b"", b'"a""b"', b'"a" "b c"',
]

CONTENT = [  # ContentTypeTest
    b"/index.html", b"\\a.txt", b"\\p.jpg", b"\\A.HTML", b"\\a.tar.gz", b"\\a.html.txt",
    b"\\a.htm", b"\\s.css", b"\\d.json", b"\\f.woff2", b"\\x.html.bak", b"\\dir.png\\file",
    b"\\a.unknown", b"\\noextension", b"\\dir.css\\file", b"\\trailing.", b"",
]

PORTS = [  # ServerSettingsCheckTest: both checks' rows
    b"8080", b"65535", b"65536", b"0", b"", b"-1", b" 42abc", b"+7", b"abc", b"4294967376",
    b"99999999999999999999999", b"0080", b"000000000000000000080", b"80abc", b" 80", b"80 ",
    b"+80", b"-0", b"0x50", b"8\n",
]

GEOMETRY = [  # ProfileTest: ProfileGeometry
    b"100 50 640 480", b"10 20 300", b"-8 -8 1040 784", b"  1\t2\n3   4 trailing",
    b"1 2 3 4 5", b"10,20 30 40", b"x 1 2 3", b"", b"1 - 2 3", b"1 99999999999 3 4",
    b"-2147483648 2147483647 0 0", struct.pack("<4i", -8, -8, 1032, 776),
]

VALUES = [  # RegistryStoreTest: a careful hand edit and the damaged values
    b"REG_SZ 5\n/srv1\n", b"REG_DWORD\n-0081\n", b"REG_SZ 5\nab\0cd\n", b"REG_SZ 0\n\n",
    b"REG_SZ 8\n/srv/www\n", b"REG_DWORD\n8080\n", b"", b"REG_SZ 8\n/srv/w",
    b"REG_SZ 8\n/srv/www", b"REG_SZ 8", b"REG_SZ 4\n/srv/www\n", b"REG_SZ 9\n/srv/www\n",
    b"REG_SZ 99999999999999999999\n/srv\n", b"REG_SZ -4\n/srv\n", b"REG_SZ \n\n",
    b"REG_DWORD\n80", b"REG_DWORD\n\n", b"REG_DWORD\n2147483648\n", b"REG_DWORD\n-2147483649\n",
    b"REG_DWORD\n8O80\n", b"REG_DWORD\n 80\n", b"REG_DWORD\n80\n81\n", b"reg_dword\n80\n",
    b"REG_BINARY 2\n80\n", b"\xff\xfe\x00\x01garbage\n",
]

RANGES = [
    b"bytes=0-9", b"bytes=5-", b"bytes=-3", b"bytes=0-0", b"bytes=999-", b"bytes=1000-",
    b"bytes=-0", b"BYTES=1-2", b"bytes=5-3", b"bytes=0-1,5-6", b"bytes = 0-1", b"bytes=-",
    b"items=0-1", b"bytes=99999999999999999999-", b"bytes=0-99999999999999999999", b"bytes=+1-2",
]

DATES = [
    b"Sun, 06 Nov 1994 08:49:37 GMT", b"Sunday, 06-Nov-94 08:49:37 GMT", b"Sun Nov  6 08:49:37 1994",
    b"Sun, 06 Nov 1994 08:49:37 GMT  ", b"Thu, 31 Apr 2026 00:00:00 GMT", b"Mon, 29 Feb 1900 00:00:00 GMT",
    b"Sun, 06 Nov 1994 24:00:00 GMT", b"Sun, 06 Nov 1994 08:49:37", b"Fri, 31 Dec 9999 23:59:59 GMT",
    b"Sun, 06 Nov 1994 08:49:37 GMT\x00",
]

SEEDS = {
    "request_head": HEAD,
    "head_reader": HEAD + [b"GET /" + b"p" * 1100 + b" HTTP/1.0\r\n\r\n"],
    "tokenizer": [b"\0" + t for t in TOKENS] + [b"\x31," + t for t in TOKENS[:4]],
    "decode_target": TARGETS,
    # The first byte is the root's length: ten characters, as in RequestPathTest.
    "request_path": [b"\x0a" + p for p in PATHS] + [b"\xf0\\a.txt", b"\xfa\\a.txt"],
    "escape_for_log": HEAD[:6] + [b"/a\r\nThu, 01 Jan", b"\x1b[31mred\x7f\x00",
                                  b"GET /\x9b2J \xc2\x9b2J", b"/\xe6\x97\xa5\xe6\x9c\xac.txt",
                                  b"rtl\xe2\x80\xaetxt.exe \xe6\x97\x1b \xe0\x82\x9b"],
    "content_type": CONTENT,
    "port_check": PORTS,
    "geometry": GEOMETRY,
    # The first byte is the reader's buffer size less one: 260 bytes do not fit, so 63 and 4.
    "registry_value": [b"\x3f" + v for v in VALUES] + [b"\x04REG_SZ 4\n/srv\n",
                                                      b"\x03REG_SZ 4\n/srv\n"],
    # The first eight bytes are the file's size (little-endian): 1000 bytes.
    "range_header": [(1000).to_bytes(8, "little") + r for r in RANGES],
    "http_date": DATES,
}


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for target, inputs in SEEDS.items():
        folder = os.path.join(corpus, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for number, data in enumerate(inputs):
            with open(os.path.join(folder, "seed-%02d" % number), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
