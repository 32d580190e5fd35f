"""A C string literal of any bytes, for the generators that compile data
into the program (make-catalog.py, make-style.py)."""


def c_string(data, break_lines=False):
    """The literal of data (bytes): printable ASCII as it stands but for
    quote, backslash and "?" (no trigraphs), every other byte in octal; with
    break_lines, each line feed also ends the literal's line, the next
    part on a line of its own."""
    out = ['"']
    for byte in data:
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif byte == 10 and break_lines:
            out.append('\\n"\n    "')
        elif 32 <= byte < 127 and char != "?":
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    out.append('"')
    return "".join(out)
