#!/usr/bin/env python3
"""Writes the golden device files that pin the container format and the key
byte of every file kind. It builds them independently of the C++ code, so a
changed key or layout in the library shows up as a failing test.

Run from anywhere: python3 tests/common.wx/golden/generate_encoded.py
"""
import io
import pathlib
import zipfile

SIGNATURE = b"lmXDPV1"

# (file name, header text, type value, key byte). Files in the field were
# written with these keys: they never change.
KINDS = [
    ("device.bin", "*HD*", "Dravon", 0x3C),
    ("motor.bin", "*HM*", "DravonMotorParameter", 0x6B),
    ("update.bin", "*U2*", "DravonParameterUpdate", 0x9E),
    ("scope.bin", "*HS*", "DravonScope", 0xD1),
    ("solmara.bin", "*HL*", "Solmara", 0x47),
    ("default.bin", "", "Unknown", 0xA5),
]


def document(type_value):
    return ('<Device type="%s">\n'
            ' <p id="#00020001" unit="\u00b0C" note="\U0001F600 &#34;x&#34;">1.5</p>\n'
            '</Device>\n' % type_value)


def container(header, type_value, key):
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as zf:
        entry = zipfile.ZipInfo("file.xml", date_time=(2024, 1, 2, 3, 4, 6))
        entry.compress_type = zipfile.ZIP_DEFLATED
        zf.writestr(entry, b"\xff\xfe" + document(type_value).encode("utf-16-le"))
        zf.comment = b"file.xml"
    payload = bytes(b ^ key for b in archive.getvalue())
    return SIGNATURE + header.encode("ascii") + payload


def main():
    folder = pathlib.Path(__file__).resolve().parent
    for name, header, type_value, key in KINDS:
        (folder / name).write_bytes(container(header, type_value, key))


if __name__ == "__main__":
    main()
