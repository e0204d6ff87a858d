"""Word numbers and ranges, held to a list of the same words sorted here:
len, number_of, word_at and indexing (slices too), the walks from a word,
after one and to one, the count of words below a node, and a cursor again
from its index."""

import random
import unittest

import dictconv


def encoded(word):
    return word.encode("utf-8", "surrogateescape")


def reference_words():
    """Words of varied shapes (shared beginnings, one letter, long, bytes
    outside a-z), as the sorted, folded, unique list a dictionary holds."""
    chooser = random.Random(22)
    words = {"a", "qu", "quay", "queen", "quiz", "qv", "zz" * 40, "caf\xe9".encode("latin-1"), b"\xff\xfe"}
    while len(words) < 3000:
        length = chooser.randint(1, 9)
        words.add("".join(chooser.choice("abcdeqruvz") for _ in range(length)))
    as_bytes = {w if isinstance(w, bytes) else w.encode() for w in words}
    return sorted({w.lower() for w in as_bytes}), list(words)


class WordNumberTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.expected, words = reference_words()
        cls.dictionary = dictconv.Dictionary.from_bytes(dictconv.build(words), name="words.DAW")

    def words(self, found):
        return [encoded(w) for w in found]

    def test_every_word_has_its_place_in_byte_order(self):
        d = self.dictionary
        self.assertEqual(len(d), len(self.expected))
        self.assertEqual(self.words(d), self.expected)
        for number, word in enumerate(self.expected):
            self.assertEqual(encoded(d.word_at(number)), word)
            self.assertEqual(d.number_of(word), number)
        self.assertEqual(encoded(d[-1]), self.expected[-1])
        self.assertEqual(encoded(d[-len(d)]), self.expected[0])
        self.assertEqual(d.number_of("QUEEN"), self.expected.index(b"queen"), "capitals are folded")
        for absent in ["", "f", "quf", "z" * 81, b"\x00"]:
            with self.subTest(absent=absent):
                self.assertNotIn(absent if isinstance(absent, bytes) else encoded(absent), self.expected)
                self.assertIsNone(d.number_of(absent))
        for number in [len(d), len(d) + 1, 2 ** 63]:
            with self.subTest(number=number), self.assertRaises(IndexError):
                d.word_at(number)
        for index in [len(d), -len(d) - 1]:
            with self.subTest(index=index), self.assertRaises(IndexError):
                d[index]
        with self.assertRaises(TypeError):
            d.word_at(-1)

    def test_a_slice_gives_the_words_of_its_numbers(self):
        n = len(self.expected)
        for piece in [slice(None), slice(10, 20), slice(-5, None), slice(None, 3), slice(5, 5), slice(20, 10),
                      slice(0, n, 7), slice(None, None, -1), slice(-1, -10, -3), slice(n - 2, n + 50)]:
            with self.subTest(piece=piece):
                self.assertEqual(self.words(self.dictionary[piece]), self.expected[piece])

    def test_a_range_gives_the_words_between_its_bounds(self):
        cases = [
            ("qu", "qv"), ("qu", "qu"), ("qv", "qu"), ("", None), (None, "b"), ("QU", "QUIZ"), ("que", "quiz"),
            ("zz", None), ("\xff", None), (b"caf", b"cag"), ("queens", "r"),
        ]
        for start, stop in cases:
            with self.subTest(start=start, stop=stop):
                low = None if start is None else encoded(start) if isinstance(start, str) else start
                high = None if stop is None else encoded(stop) if isinstance(stop, str) else stop
                low, high = (low.lower() if low is not None else None), (high.lower() if high is not None else None)
                wanted = [w for w in self.expected if (low is None or w >= low) and (high is None or w < high)]
                self.assertEqual(self.words(self.dictionary.words(start, stop)), wanted)
        for after in ["quay", "quaz", "", "zzzz", "a"]:
            with self.subTest(after=after):
                wanted = [w for w in self.expected if w > encoded(after)]
                self.assertEqual(self.words(self.dictionary.words(after=after)), wanted)
        self.assertEqual(self.words(self.dictionary.words(stop="qv", after="qu")),
                         [w for w in self.expected if b"qu" < w < b"qv"])
        with self.assertRaises(ValueError):
            self.dictionary.words("a", after="b")

    def test_a_node_counts_the_words_that_end_at_or_below_it(self):
        d = self.dictionary
        self.assertEqual(sum(node.word_count for node in d.root), len(d))
        for prefix in ["q", "qu", "que", "a", "zz", "caf"]:
            with self.subTest(prefix=prefix):
                node = d.root.follow(prefix)
                self.assertEqual(node.word_count, sum(1 for w in self.expected if w.startswith(encoded(prefix))))
        self.assertEqual(d.root.follow("qx").word_count, 0)

    def test_a_cursor_comes_back_from_its_index(self):
        d = self.dictionary
        node = d.root.follow("que")
        again = d.cursor_at(node.index)
        self.assertEqual(again, node)
        self.assertEqual(self.words(again.child().words("que")), [w for w in self.expected if w.startswith(b"que")
                                                                   and w != b"que"])
        for index in [0, d.record_count + 1, 2 ** 32 - 1]:
            with self.subTest(index=index):
                self.assertFalse(d.cursor_at(index))


class UncheckedRangeTest(unittest.TestCase):
    def test_a_range_on_a_cycle_ends_with_a_format_error(self):
        import struct
        data = struct.pack(">3I", 0x300, 2 << 10 | 1 << 9 | 1 << 8 | ord("a"), 1 << 10 | 1 << 9 | 1 << 8 | ord("b"))
        dictionary = dictconv.Dictionary.from_bytes(data, checked=False, name="cycle.DAW")
        for how, words in [("start", lambda: list(dictionary.words("ba"))),
                           ("after", lambda: list(dictionary.words(after="ba")))]:
            with self.subTest(how=how), self.assertRaises(dictconv.FormatError) as raised:
                words()
            self.assertEqual(raised.exception.file_name, "cycle.DAW")


if __name__ == "__main__":
    unittest.main()
