"""The module's queries at their limits: racks of every size up to
MAX_RACK_LENGTH, patterns too long for a dictionary, and dictionaries taken
unchecked whose lists form a cycle."""

import struct
import unittest

import dictconv


def distinct_letters(count, without=""):
    """Printable bytes from "!" on, without "?" and the capitals."""
    letters = [chr(c) for c in range(ord("!"), 127) if chr(c) != "?" and not "A" <= chr(c) <= "Z" and chr(c) not in without]
    return "".join(letters[:count])


def records(*values):
    """The bytes of a dictionary file: the header and the records."""
    return struct.pack(">%dI" % (len(values) + 1), 0x300, *values)


def node(letter, child, last, end_of_word):
    return child << 10 | last << 9 | end_of_word << 8 | ord(letter)


class RackTest(unittest.TestCase):
    def test_every_rack_up_to_the_limit_is_answered(self):
        self.assertEqual(dictconv.MAX_RACK_LENGTH, 64)
        cases = [
            (["ab", "zz", "hello"], distinct_letters(64), 1, ["ab"]),
            (["abxx", "bac"], distinct_letters(63, "x") + "?", 1, ["bac"]),
            ([distinct_letters(64), "ab"], distinct_letters(64)[::-1], None, [distinct_letters(64)]),
            (["ab", "q" * 64], "?" * 64, 1, ["ab", "q" * 64]),
        ]
        for words, rack, least, expected in cases:
            with self.subTest(rack=rack):
                dictionary = dictconv.Dictionary.from_words(words)
                self.assertEqual(list(dictionary.anagrams(rack, least)), expected)
        with self.assertRaises(dictconv.QueryError):
            dictconv.Dictionary.from_words(["a"]).anagrams(distinct_letters(65), 1)


class PatternTest(unittest.TestCase):
    def test_a_pattern_too_long_for_the_dictionary_is_refused(self):
        dictionary = dictconv.Dictionary.from_words(["ab", "abc"])
        positions = dictconv.MAX_MATCH_STATES // dictionary.record_count
        self.assertEqual(list(dictionary.matches("a" + "*" * 100000 + "?" * (positions - 3))), [])
        with self.assertRaises(dictconv.QueryError) as raised:
            dictionary.matches("?" * positions)
        self.assertIn("the pattern is too long for this dictionary", str(raised.exception))


class UncheckedTest(unittest.TestCase):
    def test_walks_of_a_cycle_end_with_a_format_error(self):
        # b <-> a, a word at each: b, ba, bab, ... as long as no valid file
        # of two records holds.
        data = records(node("a", 2, 1, 1), node("b", 1, 1, 1))
        dictionary = dictconv.Dictionary.from_bytes(data, checked=False, name="cycle.DAW")
        calls = [
            lambda: list(dictionary.words()),
            lambda: list(dictionary),
            lambda: list(dictionary.with_prefix("b")),
            lambda: list(dictionary.matches("*")),
            lambda: list(dictionary.anagrams("????", 1)),
            lambda: list(dictionary.root.words()),
        ]
        for number, call in enumerate(calls):
            with self.subTest(call=number), self.assertRaises(dictconv.FormatError) as raised:
                call()
            self.assertEqual(raised.exception.file_name, "cycle.DAW")
            self.assertIn("its lists form a cycle", str(raised.exception))
        self.assertFalse(dictionary.has("b" * 100))


if __name__ == "__main__":
    unittest.main()
