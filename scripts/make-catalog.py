#!/usr/bin/env python3
"""Compiles the message catalog, lang/LANG.json, one file for each language,
into the program's table (a C++ header of message names and a source of
the texts) and the page's (an ES module), and checks it.

Each file is one JSON object.  A key that begins with "@" describes the
language:

  @name        the language's own name, for the page's picker
  @dir         "ltr" or "rtl"
  @plural      the plural rule: "one-other" (1 is one), "fr" (0 and 1 are
               one) or "one-few-other" (1; 2 to 4; the rest)
  @date        the short date: d, dd, M, MM, yy and yyyy stand for the day,
               month and year
  @time        the short time: H, HH, h, mm and a (the @am / @pm mark)
  @date-time   "{date}" and "{time}" in the order and with the words between
  @am, @pm     the marks of a 12-hour time
  @group       what separates each three digits of a number
  @group-from  the least number whose digits are grouped (1000 or 10000)

Every other key is a message: a text, or for a count an object of the
forms the language's rule names ("one", "few", "other").  A text holds
{name} where a value goes in; the values a language's text may hold are
those of the English one.  Every language holds exactly the keys of the
English file, or the catalog does not compile.

A pseudo-language, "qps", is made from the English file with every
message marked (each text between "\u27e6" and "\u27e7"), so that a test
finds any word a page shows that does not come from the catalog.

  scripts/make-catalog.py --check LANGDIR
  scripts/make-catalog.py LANGDIR HEADER SOURCE MODULE
"""

import json
import pathlib
import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import c_literal  # noqa: E402

LANGUAGES = ["en", "de", "fr", "es", "sv", "cs"]
PSEUDO = "qps"
PSEUDO_OPEN = "\u27e6"
PSEUDO_CLOSE = "\u27e7"
RULES = {"one-other": ["one", "other"], "fr": ["one", "other"], "one-few-other": ["one", "few", "other"]}
META = ["@name", "@dir", "@plural", "@date", "@time", "@date-time", "@am", "@pm", "@group", "@group-from"]
PLACEHOLDER = re.compile(r"\{([a-z][a-z0-9_]*)\}")
KEY = re.compile(r"^[a-z][a-z0-9]*(?:[.-][a-z0-9]+)*$")


class CatalogError(Exception):
    pass


def load(path):
    try:
        text = path.read_text(encoding="utf-8")
    except OSError as error:
        raise CatalogError(f"{path}: {error.strerror}") from error
    try:
        pairs = json.loads(text, object_pairs_hook=lambda items: items)
    except json.JSONDecodeError as error:
        raise CatalogError(f"{path}:{error.lineno}: {error.msg}") from error
    if not isinstance(pairs, list):
        raise CatalogError(f"{path}: not a JSON object")
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise CatalogError(f"{path}: {key} is given twice")
        seen[key] = dict(value) if isinstance(value, list) else value
    return seen


def forms(value):
    return value if isinstance(value, dict) else {"other": value}


def check_language(code, catalog, english, path):
    for key in META:
        if not isinstance(catalog.get(key), str if key != "@group-from" else int):
            raise CatalogError(f"{path}: {key} is missing or not of its kind")
    if catalog["@plural"] not in RULES:
        raise CatalogError(f"{path}: @plural {catalog['@plural']!r} is not a rule this program knows")
    if catalog["@dir"] not in ("ltr", "rtl"):
        raise CatalogError(f"{path}: @dir must be ltr or rtl")
    for key in catalog:
        if not key.startswith("@") and key not in english:
            raise CatalogError(f"{path}: {key} is not in en.json")
        if key.startswith("@") and key not in META:
            raise CatalogError(f"{path}: {key} is not a key of a language")
    for key, value in english.items():
        if key.startswith("@"):
            continue
        if key not in catalog:
            raise CatalogError(f"{path}: {key} is missing")
        check_message(code, key, catalog[key], value, catalog["@plural"], path)


def check_message(code, key, value, english, rule, path):
    if not KEY.match(key):
        raise CatalogError(f"{path}: {key} is not a message name (lower case, . or - between)")
    allowed = set()
    for text in forms(english).values():
        allowed |= set(PLACEHOLDER.findall(text))
    if isinstance(english, dict) != isinstance(value, dict):
        raise CatalogError(f"{path}: {key} must be {'a count' if isinstance(english, dict) else 'a text'}")
    if isinstance(value, dict) and sorted(value) != sorted(RULES[rule]):
        raise CatalogError(f"{path}: {key} needs the forms {', '.join(RULES[rule])}")
    for form, text in forms(value).items():
        if not isinstance(text, str) or text == "":
            raise CatalogError(f"{path}: {key} ({form}) is not a text")
        unknown = set(PLACEHOLDER.findall(text)) - allowed
        if unknown:
            raise CatalogError(f"{path}: {key} holds {{{sorted(unknown)[0]}}}, which en.json does not")
        if re.search(r"[{}]", PLACEHOLDER.sub("", text)):
            raise CatalogError(f"{path}: {key} holds a brace outside a {{name}}")


def pseudo(english):
    made = {key: value for key, value in english.items() if key.startswith("@")}
    made["@name"] = "Pseudo"
    for key, value in english.items():
        if key.startswith("@"):
            continue
        if isinstance(value, dict):
            made[key] = {form: f"{PSEUDO_OPEN}{text}{PSEUDO_CLOSE}" for form, text in value.items()}
        else:
            made[key] = f"{PSEUDO_OPEN}{value}{PSEUDO_CLOSE}"
    return made


def load_catalogs(folder):
    english = load(folder / "en.json")
    catalogs = {}
    for code in LANGUAGES:
        path = folder / f"{code}.json"
        catalog = english if code == "en" else load(path)
        check_language(code, catalog, english, path)
        catalogs[code] = catalog
    extra = sorted(p.name for p in folder.glob("*.json") if p.stem not in LANGUAGES)
    if extra:
        raise CatalogError(f"{folder / extra[0]}: not a language this program ships")
    catalogs[PSEUDO] = pseudo(english)
    return catalogs


def identifier(key):
    return re.sub(r"[.-]", "_", key)


def c_string(text):
    return c_literal.c_string(text.encode("utf-8"))


def header(catalogs):
    keys = [key for key in catalogs["en"] if not key.startswith("@")]
    lines = ["// Made by scripts/make-catalog.py from lang/*.json: the names of the messages.",
             "#ifndef ROVARANK_MESSAGE_NAMES_HPP", "#define ROVARANK_MESSAGE_NAMES_HPP", "",
             "#include <cstdint>", "", "enum class Message : uint16_t {"]
    lines += [f"    {identifier(key)}," for key in keys]
    lines += ["};", "", f"constexpr int MESSAGE_COUNT = {len(keys)};",
              f"constexpr int LANGUAGE_COUNT = {len(catalogs)};", "#endif", ""]
    return "\n".join(lines)


def source(catalogs):
    keys = [key for key in catalogs["en"] if not key.startswith("@")]
    lines = ["// Made by scripts/make-catalog.py from lang/*.json: the texts of the messages.",
             '#include "messages.hpp"', "", "namespace {", ""]
    for code, catalog in catalogs.items():
        lines.append(f"const MessageForms TEXTS_{code.upper()}[MESSAGE_COUNT] = {{")
        for key in keys:
            value = forms(catalog[key])
            other = c_string(value["other"])
            one = c_string(value.get("one", value["other"]))
            few = c_string(value.get("few", value["other"]))
            lines.append(f"    {{{one}, {few}, {other}}},")
        lines += ["};", ""]
    lines += ["}  // namespace", "", "const LanguageCatalog LANGUAGE_CATALOGS[LANGUAGE_COUNT] = {"]
    for code, catalog in catalogs.items():
        meta = ", ".join(c_string(catalog[key]) for key in META if key != "@group-from")
        lines.append(f"    {{{c_string(code)}, {meta}, {catalog['@group-from']}, TEXTS_{code.upper()}}},")
    lines += ["};", ""]
    return "\n".join(lines)


def module(catalogs):
    body = json.dumps(catalogs, ensure_ascii=False, indent=1, sort_keys=False)
    return ("// Made by scripts/make-catalog.py from lang/*.json: the page's message catalog.\n"
            f"export const PSEUDO_LANGUAGE = {json.dumps(PSEUDO)};\n"
            f"export const CATALOGS = {body};\n")


def write(path, text):
    pathlib.Path(path).write_text(text, encoding="utf-8", newline="\n")


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--check":
            load_catalogs(pathlib.Path(argv[2]))
            return 0
        if len(argv) != 5:
            print("usage: make-catalog.py --check LANGDIR | LANGDIR HEADER SOURCE MODULE", file=sys.stderr)
            return 2
        catalogs = load_catalogs(pathlib.Path(argv[1]))
    except CatalogError as error:
        print(f"make-catalog.py: {error}", file=sys.stderr)
        return 1
    write(argv[2], header(catalogs))
    write(argv[3], source(catalogs))
    write(argv[4], module(catalogs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
