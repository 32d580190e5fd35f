#!/usr/bin/env python3
"""The message catalog compiles only whole: every language holds every
message of the English file, each count in the forms of its language's
rule, and no value the English text does not have.

  tests/catalog_test.py LANGDIR GENERATOR
"""

import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

LANG = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else None
GENERATOR = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else None


def check(folder):
    done = subprocess.run([sys.executable, str(GENERATOR), "--check", str(folder)],
                          capture_output=True, text=True)
    return done.returncode, done.stderr


class Catalog(unittest.TestCase):
    def setUp(self):
        self.scratch = pathlib.Path(tempfile.mkdtemp())
        self.folder = self.scratch / "lang"
        shutil.copytree(LANG, self.folder)

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def edit(self, code, change):
        path = self.folder / f"{code}.json"
        catalog = json.loads(path.read_text(encoding="utf-8"))
        change(catalog)
        path.write_text(json.dumps(catalog, ensure_ascii=False), encoding="utf-8")

    def test_the_shipped_catalog_is_whole(self):
        self.assertEqual(check(self.folder), (0, ""))

    def test_each_fault_stops_the_build_naming_its_file_and_message(self):
        english = json.loads((LANG / "en.json").read_text(encoding="utf-8"))
        text_key = next(k for k, v in english.items() if not k.startswith("@") and isinstance(v, str))
        cases = [
            ("de", lambda c: c.pop(text_key), f"de.json: {text_key} is missing"),
            ("sv", lambda c: c.update({"no.such-message": "x"}), "sv.json: no.such-message is not in en.json"),
            ("fr", lambda c: c.update({text_key: c[text_key] + " {club}"}), "{club}, which en.json does not"),
            ("cs", lambda c: c.update({text_key: {"one": "a", "few": "b", "other": "c"}}), "must be a text"),
            ("es", lambda c: c.pop("@plural"), "es.json: @plural is missing"),
            ("de", lambda c: c.update({text_key: ""}), f"de.json: {text_key} (other) is not a text"),
        ]
        for code, change, message in cases:
            with self.subTest(message=message):
                self.tearDown()
                self.setUp()
                self.edit(code, change)
                status, said = check(self.folder)
                self.assertEqual(status, 1)
                self.assertIn(message, said)

    def test_a_count_needs_the_forms_of_its_languages_rule(self):
        for code, catalog in [("en", "one-other"), ("cs", "one-few-other")]:
            path = self.folder / f"{code}.json"
            data = json.loads(path.read_text(encoding="utf-8"))
            self.assertEqual(data["@plural"], catalog)
        english = json.loads((LANG / "en.json").read_text(encoding="utf-8"))
        english["test.files"] = {"one": "{count} file", "other": "{count} files"}
        (self.folder / "en.json").write_text(json.dumps(english), encoding="utf-8")
        for code in ["de", "fr", "es", "sv", "cs"]:
            self.edit(code, lambda c: c.update({"test.files": {"one": "1", "other": "{count}"}}))
        status, said = check(self.folder)
        self.assertEqual(status, 1)
        self.assertIn("cs.json: test.files needs the forms one, few, other", said)
        self.edit("cs", lambda c: c.update({"test.files": {"one": "1", "few": "{count}", "other": "{count}"}}))
        self.assertEqual(check(self.folder), (0, ""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
