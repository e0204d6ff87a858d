"""A dictionary's life: closed by close() or a with block, after which what
reads it raises ValueError (its cursors and iterators too) and its file is
no longer mapped; copied by pickle through its bytes; equal to another with
the same bytes."""

import copy
import os
import pathlib
import pickle
import tempfile
import time
import unittest

import dictconv

WORDS = ["cat", "cats", "act", "dog", "dogs", "do", "tac", "cot"]
MANY = ["w%05d" % i for i in range(20000)]


def mapped(path):
    """Whether the file is mapped into this process."""
    with open("/proc/self/maps") as maps:
        return any(line.rstrip("\n").endswith(str(path)) for line in maps)


def wait_for(condition, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


class ClosingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        cls.path = pathlib.Path(cls.folder.name) / "words.DAW"
        cls.path.write_bytes(dictconv.build(WORDS))
        cls.many = pathlib.Path(cls.folder.name) / "many.DAW"
        cls.many.write_bytes(dictconv.build(MANY))

    def test_what_reads_a_closed_dictionary_raises_value_error(self):
        dictionary = dictconv.Dictionary.open(self.path)
        dictionary.close()
        calls = {
            "has": lambda: dictionary.has("cat"),
            "in": lambda: "cat" in dictionary,
            "iter": lambda: iter(dictionary),
            "words": dictionary.words,
            "with_prefix": lambda: dictionary.with_prefix("c"),
            "anagrams": lambda: dictionary.anagrams("tac"),
            "matches": lambda: dictionary.matches("*"),
            "root": lambda: dictionary.root,
            "record_count": lambda: dictionary.record_count,
            "bytes": lambda: bytes(dictionary),
            "pickle": lambda: pickle.dumps(dictionary),
            "hash": lambda: hash(dictionary),
            "len": lambda: len(dictionary),
            "number_of": lambda: dictionary.number_of("cat"),
            "word_at": lambda: dictionary.word_at(0),
            "index": lambda: dictionary[0],
            "slice": lambda: dictionary[1:3],
            "range": lambda: dictionary.words("c", "d"),
            "cursor_at": lambda: dictionary.cursor_at(1),
        }
        for name, call in calls.items():
            with self.subTest(call=name), self.assertRaises(ValueError) as raised:
                call()
            self.assertIn("closed", str(raised.exception))
            self.assertIn("words.DAW", str(raised.exception))
        self.assertTrue(dictionary.closed)
        self.assertEqual(dictionary.name, str(self.path))
        self.assertIn("closed", repr(dictionary))
        dictionary.close()

    def test_a_with_block_closes_the_dictionary_and_lets_the_file_go(self):
        with dictconv.Dictionary.open(self.path) as dictionary:
            self.assertFalse(dictionary.closed)
            self.assertTrue(mapped(self.path))
            self.assertIn("cat", dictionary)
        self.assertTrue(dictionary.closed)
        self.assertFalse(mapped(self.path))
        with self.assertRaises(KeyError), dictconv.Dictionary.open(self.path) as dictionary:
            raise KeyError("an error inside the block")
        self.assertTrue(dictionary.closed)

    def test_cursors_and_iterators_of_a_closed_dictionary_raise_value_error(self):
        dictionary = dictconv.Dictionary.open(self.path)
        node = dictionary.root.follow("ca")
        walk, search = dictionary.words(), dictionary.anagrams("tac")
        self.assertEqual((next(walk), next(search)), ("act", "act"))
        dictionary.close()
        calls = {
            "letter": lambda: node.letter,
            "ends_word": lambda: node.ends_word,
            "is_last": lambda: node.is_last,
            "has_children": lambda: node.has_children,
            "child": node.child,
            "next": node.next,
            "find": lambda: node.find("t"),
            "follow": lambda: node.follow("t"),
            "nodes": node.nodes,
            "iter": lambda: iter(node),
            "cursor words": node.words,
            "word_count": lambda: node.word_count,
            "next of a walk": lambda: next(walk),
            "next of a search": lambda: next(search),
        }
        for name, call in calls.items():
            with self.subTest(call=name), self.assertRaises(ValueError):
                call()
        # What a cursor knows without reading the dictionary.
        self.assertTrue(node)
        self.assertGreater(node.index, 0)
        self.assertIn("closed", repr(node))

    def test_a_search_under_way_lets_the_file_go_once_closed(self):
        dictionary = dictconv.Dictionary.open(self.many)
        search = dictionary.matches("*")  # its thread waits to hand over more
        self.assertEqual(next(search), MANY[0])
        dictionary.close()
        self.assertTrue(wait_for(lambda: not mapped(self.many)), "the search's thread still maps the file")
        with self.assertRaises(ValueError):
            next(search)


class PicklingTest(unittest.TestCase):
    def test_pickle_gives_an_equal_dictionary(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "words.DAW")
            with open(path, "wb") as out:
                out.write(dictconv.build(WORDS))
            dictionaries = {
                "open": dictconv.Dictionary.open(path),
                "open unchecked": dictconv.Dictionary.open(path, checked=False),
                "from_words": dictconv.Dictionary.from_words(WORDS),
                "empty": dictconv.Dictionary.from_bytes(dictconv.build([]), name="empty"),
            }
            for how, dictionary in dictionaries.items():
                for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
                    with self.subTest(how=how, protocol=protocol):
                        copied = pickle.loads(pickle.dumps(dictionary, protocol))
                        self.assertEqual(copied, dictionary)
                        self.assertEqual(hash(copied), hash(dictionary))
                        self.assertEqual(list(copied), list(dictionary))
                        self.assertEqual((copied.name, copied.is_checked), (dictionary.name, dictionary.is_checked))
                        self.assertFalse(copied.is_mapped)
            self.assertEqual(copy.deepcopy(dictionaries["open"]), dictionaries["open"])
            node = dictionaries["open"].root.follow("ca")
            self.assertEqual((copy.copy(node), copy.deepcopy(node)), (node, node))

    def test_pickled_bytes_that_are_no_dictionary_fail_as_bytes_do(self):
        data = pickle.dumps(dictconv.Dictionary.from_bytes(dictconv.build(WORDS), name="mem"))
        good = dictconv.build(WORDS)
        broken = data.replace(good, good[:-4] + b"\x00\x00\x08\x00")
        self.assertNotEqual(broken, data)
        with self.assertRaises(dictconv.FormatError) as raised:
            pickle.loads(broken)
        self.assertEqual(raised.exception.file_name, "mem")

    def test_what_holds_no_dictionary_of_its_own_refuses_to_be_pickled(self):
        # pickle's protocols 0 and 1 used to make such an object without
        # building it, which ended the interpreter.
        with tempfile.TemporaryDirectory() as folder:
            stats = dictconv.build_file(WORDS, os.path.join(folder, "words.DAW"))
        dictionary = dictconv.Dictionary.from_words(WORDS)
        for what in [dictionary.root, dictionary.words(), dictionary.anagrams("tac"), stats]:
            for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
                with self.subTest(what=type(what).__name__, protocol=protocol), self.assertRaises(TypeError):
                    pickle.dumps(what, protocol)

    def test_dictionaries_are_equal_when_their_bytes_are(self):
        a = dictconv.Dictionary.from_words(WORDS)
        b = dictconv.Dictionary.from_bytes(dictconv.build(reversed(WORDS)))
        other = dictconv.Dictionary.from_words(WORDS + ["cow"])
        self.assertEqual(a, b)
        self.assertEqual(len({a, b, other}), 2)
        self.assertNotEqual(a, other)
        self.assertNotEqual(a, bytes(a))
        self.assertEqual(a, a)
        b.close()
        self.assertNotEqual(a, b, "a closed dictionary equals itself alone")
        self.assertEqual(b, b)


if __name__ == "__main__":
    unittest.main()
