#!/usr/bin/env python3
"""Checks the resources built into rovarank.exe, as windres reads them back:
the version resource with the project's version, the icon in its five
sizes, and an application manifest that is well-formed XML (Windows will not
start a program whose manifest is not) naming the supported Windows
versions, long paths and UTF-8 for the ANSI code page.

usage: windows_resources_test.py WINDRES EXE VERSION
"""

import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ICON_SIZES = [16, 24, 32, 48, 256]
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"


def read_id(data, at):
    """A type or name of a .res header: a number, or a string."""
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def resources(windres, exe):
    """(type, name) -> data of every resource of exe."""
    with tempfile.NamedTemporaryFile(suffix=".res") as res:
        subprocess.run([windres, "-i", exe, "-O", "res", "-o", res.name], check=True)
        data = res.read()
    found, at = {}, 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, after = read_id(data, at + 8)
        name, _ = read_id(data, after)
        found[(kind, name)] = data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    return found


def main():
    windres, exe, version = sys.argv[1:]
    found = resources(windres, exe)
    failures = []

    # Each string of the version resource: its key, padding to 32 bits, its value.
    version_info = found.get((RT_VERSION, 1), b"")
    key = version_info.find("FileVersion\0".encode("utf-16-le"))
    if key < 0 or (version + "\0").encode("utf-16-le") not in version_info[key:key + 40]:
        failures.append(f"no version resource with FileVersion {version}")

    group = found.get((RT_GROUP_ICON, 1), b"\0" * 6)
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = sorted((group[6 + 14 * i] or 256) for i in range(count))
    icons = [key for key in found if key[0] == RT_ICON]
    if sizes != ICON_SIZES or len(icons) != len(ICON_SIZES):
        failures.append(f"icon sizes {sizes} with {len(icons)} images, not {ICON_SIZES}")

    try:
        manifest = ElementTree.fromstring(found.get((RT_MANIFEST, 1), b""))
    except ElementTree.ParseError as error:
        failures.append(f"no manifest of well-formed XML: {error}")
    else:
        identity = manifest.find(ASM_V1 + "assemblyIdentity")
        if identity is None or identity.get("version") != version + ".0":
            failures.append("the manifest's assemblyIdentity lacks the version")
        supported = [e.get("Id") for e in manifest.iter(COMPATIBILITY + "supportedOS")]
        if WINDOWS_10 not in supported:
            failures.append(f"Windows 10 is not among the supported systems {supported}")
        settings = manifest.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
        values = {} if settings is None else {e.tag: (e.text or "").strip() for e in settings}
        if values.get(SETTINGS_2016 + "longPathAware") != "true":
            failures.append("the manifest does not say longPathAware")
        if values.get(SETTINGS_2019 + "activeCodePage") != "UTF-8":
            failures.append("the manifest does not ask for the UTF-8 code page")

    for failure in failures:
        print(f"{exe}: {failure}")
    if not failures:
        print(f"{exe}: version {version}, icon of {len(sizes)} sizes, manifest")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
