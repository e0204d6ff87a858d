"""The dictconv module: dictionaries opened from a file and from bytes, the
cursor, the queries and the builds, checked against makedawg's own files."""

import os
import pathlib
import pickle
import subprocess
import tempfile
import unittest

import dictconv

WORDS = ["cat", "cats", "act", "dog", "dogs", "Do", "tac", "cot"]
FOLDED = sorted({w.lower() for w in WORDS})


class DictionaryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        cls.path = pathlib.Path(cls.folder.name) / "words.DAW"
        cls.path.write_bytes(dictconv.build(WORDS))

    def dictionaries(self):
        """The same words opened every way."""
        return {
            "open": dictconv.Dictionary.open(self.path),
            "open str, unchecked": dictconv.Dictionary.open(str(self.path), checked=False),
            "from_bytes": dictconv.Dictionary.from_bytes(self.path.read_bytes()),
            "from_bytes memoryview": dictconv.Dictionary.from_bytes(memoryview(bytearray(self.path.read_bytes()))),
            "from_words": dictconv.Dictionary.from_words(iter(WORDS)),
        }

    def test_queries_give_the_folded_words_in_byte_order(self):
        cases = [
            (lambda d: list(d.words()), FOLDED),
            (lambda d: list(d), FOLDED),
            (lambda d: list(d.with_prefix("DO")), ["do", "dog", "dogs"]),
            (lambda d: list(d.with_prefix("x")), []),
            (lambda d: list(d.anagrams("tac")), ["act", "cat", "tac"]),
            (lambda d: list(d.anagrams("stac", min_length=4)), ["cats"]),
            (lambda d: list(d.anagrams("to?", min_length=3)), ["cot"]),
            (lambda d: list(d.anagrams("dogs", 2)), ["do", "dog", "dogs"]),
            (lambda d: list(d.matches("*s")), ["cats", "dogs"]),
            (lambda d: list(d.matches("c?t")), ["cat", "cot"]),
            (lambda d: [w for w in ["cat", "CATS", b"dog", "ca", "x", ""] if d.has(w)], ["cat", "CATS", b"dog"]),
            (lambda d: [w for w in ["do", "d", "dogsx"] if w in d], ["do"]),
        ]
        for how, dictionary in self.dictionaries().items():
            for number, (query, expected) in enumerate(cases):
                with self.subTest(how=how, case=number):
                    self.assertEqual(query(dictionary), expected)

    def test_open_tells_how_the_dictionary_was_opened(self):
        opened = dictconv.Dictionary.open(self.path)
        self.assertTrue(opened.is_checked)
        self.assertTrue(opened.is_mapped)
        self.assertEqual(opened.name, str(self.path))
        self.assertEqual(bytes(opened), self.path.read_bytes())
        self.assertEqual(opened.record_count, len(self.path.read_bytes()) // 4 - 1)
        self.assertFalse(dictconv.Dictionary.open(self.path, checked=False).is_checked)
        self.assertFalse(dictconv.Dictionary.from_bytes(self.path.read_bytes()).is_mapped)

    def test_the_cursor_walks_the_graph(self):
        dictionary = dictconv.Dictionary.open(self.path)
        root = dictionary.root
        self.assertEqual(bytes(node.letter for node in root), b"acdt")
        self.assertEqual([node.letter for node in root.nodes()], list(b"acdt"))
        self.assertTrue(list(root)[-1].is_last)
        c = root.find("c")
        self.assertEqual(c, root.find(ord("c")))
        self.assertEqual(c, root.follow(b"c"))
        self.assertEqual(hash(c), hash(root.find(b"c")))
        self.assertEqual(list(c.child().words("c")), ["cat", "cats", "cot"])
        self.assertEqual(list(root.words()), FOLDED)
        self.assertEqual(root.next(), c)
        self.assertTrue(root.follow("cat").ends_word)
        self.assertFalse(root.follow("ca").ends_word)
        self.assertTrue(root.follow("ca").has_children)
        self.assertFalse(root.follow("cats").has_children)
        self.assertFalse(root.follow("cow"))
        self.assertFalse(root.find("C"), "find compares the letter as it is")
        none = root.follow("cow")
        self.assertEqual((none.index, none.letter, none.ends_word), (0, 0, False))
        self.assertFalse(none.child() or none.next())
        self.assertEqual(list(none.words()), [])
        for letter in (256, -1, "ab", ""):
            with self.subTest(letter=letter), self.assertRaises(ValueError):
                root.find(letter)

    def test_a_cursor_keeps_its_dictionary(self):
        cursor = dictconv.Dictionary.from_bytes(self.path.read_bytes()).root.follow("do")
        import gc

        gc.collect()
        self.assertEqual(list(cursor.child().words("do")), ["dog", "dogs"])

    def test_an_empty_list_gives_a_dictionary_without_words(self):
        empty = dictconv.Dictionary.from_bytes(dictconv.build([]))
        self.assertFalse(empty.root)
        self.assertEqual(list(empty.words()), [])
        self.assertEqual(list(empty.anagrams("abc", 1)), [])

    def test_anagrams_use_the_whole_rack_by_default(self):
        dictionary = dictconv.Dictionary.from_words(WORDS)
        self.assertEqual(list(dictionary.anagrams("dogs")), ["dogs"])
        self.assertEqual(list(dictionary.anagrams("sgod?")), [])
        self.assertEqual(list(dictionary.anagrams("sgo?")), ["dogs"])
        self.assertEqual(list(dictionary.anagrams("dogs", None)), ["dogs"])
        self.assertEqual(list(dictionary.anagrams("dogs", min_length=3)), ["dog", "dogs"])

    def test_the_empty_word_is_never_there(self):
        for words in (["a"], ["a", "b", "ab"], ["A", "zz"]):
            with self.subTest(words=words):
                dictionary = dictconv.Dictionary.from_words(words)
                self.assertTrue(dictionary.root.ends_word)
                self.assertTrue(dictionary.has(words[0]))
                self.assertFalse(dictionary.has(""))
                self.assertFalse(b"" in dictionary)

    def test_only_contiguous_bytes_are_taken(self):
        data = self.path.read_bytes()
        spread = bytearray(2 * len(data))
        spread[::2] = data
        strided = memoryview(spread)[::2]
        self.assertEqual(bytes(strided), data)
        with self.assertRaises(TypeError):
            dictconv.Dictionary.from_bytes(strided)
        with self.assertRaises(TypeError):
            dictconv.convert(memoryview(bytearray(b"a\nb\nc\n" * 2))[::2])
        words = memoryview(bytearray(b"ab\n")).cast("B", shape=[1, 3])
        with self.assertRaises(TypeError):
            dictconv.convert(words)
        with self.assertRaises(TypeError):
            dictconv.Dictionary.from_bytes(memoryview(data).cast("I"))
        self.assertEqual(list(dictconv.Dictionary.from_bytes(bytes(strided)).words()), FOLDED)


class BytesTest(unittest.TestCase):
    def test_words_outside_utf8_go_back_to_their_bytes(self):
        dictionary = dictconv.Dictionary.from_words([b"caf\xe9", "café", b"\xff"])
        words = list(dictionary.words())
        self.assertEqual([w.encode("utf-8", "surrogateescape") for w in words], sorted([b"caf\xe9", "café".encode(), b"\xff"]))
        self.assertIn("café", words)
        for word in words:
            self.assertTrue(dictionary.has(word))
        self.assertTrue(dictionary.has(b"caf\xe9"))
        self.assertEqual(list(dictionary.anagrams("caf??", 5)), ["café"], "a two-byte letter takes two blanks")

    def test_bytearray_words_are_taken_as_bytes(self):
        dictionary = dictconv.Dictionary.from_words([bytearray(b"caf\xe9"), bytearray(b"Dog")])
        self.assertEqual(list(dictionary.words()), ["caf\udce9", "dog"])
        self.assertTrue(dictionary.has(bytearray(b"DOG")))
        self.assertIn(bytearray(b"caf\xe9"), dictionary)
        self.assertEqual(list(dictionary.with_prefix(bytearray(b"d"))), ["dog"])
        self.assertEqual(list(dictionary.anagrams(bytearray(b"god"))), ["dog"])
        self.assertEqual(list(dictionary.matches(bytearray(b"d?g"))), ["dog"])
        self.assertEqual(dictionary.root.follow(bytearray(b"do")).letter, ord("o"))
        self.assertEqual(dictionary.root.find(bytearray(b"c")).letter, ord("c"))
        self.assertEqual(dictconv.build([bytearray(b"Dog"), b"caf\xe9"]), dictconv.build([b"caf\xe9", "dog"]))

    def test_build_and_convert_give_makedawgs_bytes(self):
        makedawg = os.environ.get("DICTCONV_MAKEDAWG")
        if not makedawg:
            self.skipTest("DICTCONV_MAKEDAWG names no makedawg")
        text = b"\xef\xbb\xbfZebra\r\nant\n\nant\rBee\x1aignored\n"
        with tempfile.TemporaryDirectory() as folder:
            word_list = pathlib.Path(folder) / "list.txt"
            word_list.write_bytes(text)
            subprocess.run([makedawg, "-q", str(word_list), str(pathlib.Path(folder) / "tool.DAW")], check=True)
            expected = (pathlib.Path(folder) / "tool.DAW").read_bytes()
            self.assertEqual(dictconv.convert(text), expected)
            self.assertEqual(dictconv.convert(text, threads=3), expected)
            self.assertEqual(dictconv.build(["Zebra", "ant", "", "ant", "Bee"]), expected)
            self.assertEqual(dictconv.build(iter([b"zebra", "BEE", "ant"]), threads=2), expected)

            stats = dictconv.convert_file(word_list, pathlib.Path(folder) / "module.DAW")
            self.assertEqual((pathlib.Path(folder) / "module.DAW").read_bytes(), expected)
            self.assertEqual((stats.lines_read, stats.empty_lines, stats.words_added, stats.duplicate_words),
                             (5, 1, 4, 1))
            self.assertEqual(stats.bytes_written, len(expected))
            stats = dictconv.build_file(["ant", "bee", "zebra", "Zebra"], str(pathlib.Path(folder) / "words.DAW"))
            self.assertEqual((pathlib.Path(folder) / "words.DAW").read_bytes(), expected)
            self.assertEqual((stats.words_added, stats.duplicate_words, stats.records), (4, 1, len(expected) // 4 - 1))

    def test_letters_keep_the_words_makedawg_keeps(self):
        makedawg = os.environ.get("DICTCONV_MAKEDAWG")
        if not makedawg:
            self.skipTest("DICTCONV_MAKEDAWG names no makedawg")
        text = "cat\nCaf\u00e9\nd\u00e9j\u00e0\nx-ray\ndog\n\ncab\n".encode()
        with tempfile.TemporaryDirectory() as folder:
            word_list = pathlib.Path(folder) / "list.txt"
            word_list.write_bytes(text)
            for letters in ["a-f", "a-z\u00e9", b"a-z-", "\u00e0\u00e9a-z"]:
                with self.subTest(letters=letters):
                    option = letters if isinstance(letters, str) else os.fsdecode(letters)
                    tool = pathlib.Path(folder) / "tool.DAW"
                    subprocess.run([makedawg, "-q", "--letters=" + option, str(word_list), str(tool)], check=True)
                    expected = tool.read_bytes()
                    self.assertEqual(dictconv.convert(text, letters=letters), expected)
                    self.assertEqual(dictconv.build(text.decode().splitlines(), threads=2, letters=letters), expected)
                    stats = dictconv.convert_file(word_list, pathlib.Path(folder) / "module.DAW", letters=letters)
                    self.assertEqual((pathlib.Path(folder) / "module.DAW").read_bytes(), expected)
                    kept = len(list(dictconv.Dictionary.from_bytes(expected)))
                    self.assertEqual((stats.words_added, stats.left_out_words), (kept, 6 - kept))
            stats = dictconv.build_file(["cat", "dog"], pathlib.Path(folder) / "all.DAW")
            self.assertEqual(stats.left_out_words, 0)
            for refused in ["", "z-a"]:
                with self.subTest(refused=refused), self.assertRaisesRegex(ValueError, "letters"):
                    dictconv.build(["cat"], letters=refused)
            self.assertFalse((pathlib.Path(folder) / "never.DAW").exists())
            with self.assertRaises(ValueError):
                dictconv.build_file(["cat"], pathlib.Path(folder) / "never.DAW", letters="z-a")
            self.assertFalse((pathlib.Path(folder) / "never.DAW").exists())


class ErrorTest(unittest.TestCase):
    def test_each_failure_raises_its_error(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "missing.DAW")
            bad = os.path.join(folder, "bad.DAW")
            with open(bad, "wb") as out:
                out.write(b"\x00\x00\x03\x00\x00\x00\x08\x00")
            cases = [
                (lambda: dictconv.Dictionary.open(missing), dictconv.IoError, {"code": 2, "file_name": missing}),
                (lambda: dictconv.Dictionary.open(bad), dictconv.FormatError, {"file_name": bad}),
                (lambda: dictconv.Dictionary.from_bytes(b"abc", name="mem"), dictconv.FormatError, {"file_name": "mem"}),
                (lambda: dictconv.build(["ok", "tab\there"]), dictconv.BuildError, {}),
                (lambda: dictconv.build(["line\nend"]), dictconv.BuildError, {}),
                (lambda: dictconv.convert(b"a\nb\x01\n"), dictconv.BuildError, {}),
                (lambda: dictconv.convert_file(missing, os.path.join(folder, "out.DAW")), dictconv.IoError,
                 {"code": 2}),
                (lambda: dictconv.build_file(["a"], os.path.join(folder, "no", "such", "x.DAW")), dictconv.IoError, {}),
                (lambda: dictconv.Dictionary.from_words(["a"]).anagrams("a" * (dictconv.MAX_RACK_LENGTH + 1), 1),
                 dictconv.QueryError, {}),
                (lambda: dictconv.Dictionary.from_words(["a"]).matches("a\\"), dictconv.QueryError, {}),
                (lambda: dictconv.build(["a", 3]), TypeError, {}),
            ]
            for number, (call, error, attributes) in enumerate(cases):
                with self.subTest(case=number), self.assertRaises(error) as raised:
                    call()
                for name, value in attributes.items():
                    self.assertEqual(getattr(raised.exception, name), value)
            self.assertFalse(os.path.exists(os.path.join(folder, "out.DAW")))
        self.assertTrue(issubclass(dictconv.IoError, dictconv.Error))

    def test_a_file_that_cannot_be_read_raises_the_oserror_python_raises(self):
        with tempfile.TemporaryDirectory() as folder:
            plain = os.path.join(folder, "plain.txt")
            with open(plain, "wb") as out:
                out.write(b"cat\n")
            cases = [
                ("missing", os.path.join(folder, "missing.DAW"), FileNotFoundError),
                ("below a file", os.path.join(plain, "words.DAW"), NotADirectoryError),
                ("a folder", folder, IsADirectoryError),
                ("a name too long", os.path.join(folder, "w" * 300), OSError),
            ]
            for name, path, kind in cases:
                with self.subTest(case=name):
                    with self.assertRaises(OSError) as own:
                        open(path, "rb")
                    self.assertIs(type(own.exception), kind)
                    with self.assertRaises(kind) as raised:
                        dictconv.Dictionary.open(path)
                    error = raised.exception
                    self.assertIsInstance(error, dictconv.IoError)
                    self.assertIsInstance(error, dictconv.Error)
                    self.assertIs(type(error), dictconv.IoError if kind is OSError else getattr(dictconv.IoError, kind.__name__))
                    self.assertEqual((error.errno, error.filename, error.file_name), (own.exception.errno, path, path))
                    self.assertEqual(str(error), "[Errno %d] %s: %r" % (error.errno, error.strerror, path))
                    copied = pickle.loads(pickle.dumps(error))
                    self.assertIs(type(copied), type(error))
                    self.assertEqual((copied.errno, copied.filename, copied.code), (error.errno, path, error.code))
            try:
                dictconv.convert_file(os.path.join(folder, "missing.txt"), os.path.join(folder, "out.DAW"))
                self.fail("a missing word list was converted")
            except FileNotFoundError as error:
                self.assertEqual(error.filename, os.path.join(folder, "missing.txt"))

    def test_bytes_are_checked_in_full_unless_asked_not_to(self):
        # A dictionary whose last record is sound but whose first names a
        # child list past the end: only the full check finds it.
        bad = b"\x00\x00\x03\x00" + (5 << 10 | 0x200 | ord("a")).to_bytes(4, "big") + (0x300 | ord("b")).to_bytes(4, "big")
        with self.assertRaises(dictconv.FormatError):
            dictconv.Dictionary.from_bytes(bad)
        with self.assertRaises(dictconv.FormatError):
            dictconv.Dictionary.from_bytes(bad, True)
        unchecked = dictconv.Dictionary.from_bytes(bad, checked=False)
        self.assertFalse(unchecked.is_checked)
        self.assertTrue(dictconv.Dictionary.from_bytes(dictconv.build(["a"])).is_checked)

    def test_names_outside_utf8_are_no_error(self):
        with tempfile.TemporaryDirectory() as folder:
            name = os.path.join(os.fsencode(folder), b"w\xf6rter.DAW")
            with self.assertRaises(dictconv.IoError) as raised:
                dictconv.Dictionary.open(name)
            self.assertEqual(raised.exception.file_name, os.fsdecode(name))
            with open(name, "wb") as out:
                out.write(dictconv.build(["a"]))
            dictionary = dictconv.Dictionary.open(os.fsdecode(name))
            self.assertEqual(dictionary.name, os.fsdecode(name))
            self.assertIn("rter.DAW", repr(dictionary))
            with open(name, "ab") as out:
                out.write(b"\x00")
            with self.assertRaises(dictconv.FormatError) as raised:
                dictconv.Dictionary.open(name)
            self.assertIn(os.fsdecode(name), str(raised.exception))
        self.assertTrue(issubclass(dictconv.QueryError, ValueError))
        try:
            dictconv.build(["x\x01"])
        except dictconv.BuildError as error:
            self.assertIn("Word 0", str(error))
        try:
            dictconv.Dictionary.from_bytes(b"\x00\x00\x03\x00\x00\x00\x08\x00")
        except dictconv.FormatError as error:
            self.assertTrue(error.reason)
            self.assertIn(error.reason, str(error))


class VersionTest(unittest.TestCase):
    def test_the_module_names_the_librarys_version(self):
        self.assertRegex(dictconv.__version__, r"^\d+\.\d+\.\d+$")


if __name__ == "__main__":
    unittest.main()
