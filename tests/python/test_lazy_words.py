"""The queries as iterators: walks that give a word at a time, searches whose
answer passes one batch and then comes from a thread of their own, errors
raised after the words found before them, iterators ended early, and
iterators used from several threads and across a fork."""

import concurrent.futures
import os
import struct
import threading
import time
import unittest

import dictconv

# More words than one batch holds (4096 words or 64 KiB), so that the
# searches hand most of them over from their thread.
MANY = ["w%05d" % i for i in range(20000)]


def records_of(data):
    return list(struct.unpack(">%dI" % (len(data) // 4), data))[1:]


def pack(records):
    return struct.pack(">%dI" % (len(records) + 1), 0x300, *records)


def node(letter, child, last, end_of_word):
    return child << 10 | last << 9 | end_of_word << 8 | ord(letter)


def with_cycle_after(words):
    """The bytes of a dictionary of words (all beginning with one letter),
    with a top-level list that then leads into a cycle: z, x, y, x, ... A
    walk gives every word, then z's words until its path is longer than the
    records, then fails."""
    records = records_of(dictconv.build(words))
    top = records[-1]
    assert top >> 9 & 1, "the words begin with one letter"
    n = len(records)
    x, y = n + 1, n + 2
    records += [node("x", y, 1, 1), node("y", x, 1, 1), top & ~(1 << 9), node("z", x, 1, 0)]
    return pack(records)


class LazyWalkTest(unittest.TestCase):
    def test_a_walk_gives_its_first_words_before_what_breaks_later(self):
        # b <-> a, a word at each: b, ba, then a path longer than the two
        # records. A walk that listed every word first would fail at once.
        data = pack([node("a", 2, 1, 1), node("b", 1, 1, 1)])
        dictionary = dictconv.Dictionary.from_bytes(data, checked=False, name="cycle.DAW")
        for how, words in [("iter", lambda: iter(dictionary)), ("words", dictionary.words),
                           ("with_prefix", lambda: dictionary.with_prefix("b")),
                           ("root.words", lambda: dictionary.root.words())]:
            with self.subTest(how=how):
                walk = words()
                self.assertEqual((next(walk), next(walk)), ("b", "ba"))
                with self.assertRaises(dictconv.FormatError) as raised:
                    list(walk)
                self.assertEqual(raised.exception.file_name, "cycle.DAW")
                with self.assertRaises(StopIteration):
                    next(walk)

    def test_iterators_are_their_own_and_independent(self):
        dictionary = dictconv.Dictionary.from_words(MANY)
        first, second = iter(dictionary), dictionary.words()
        self.assertIs(iter(first), first)
        self.assertIsInstance(first, dictconv.WordIterator)
        self.assertEqual(next(first), MANY[0])
        self.assertEqual([next(second) for _ in range(3)], MANY[:3])
        self.assertEqual(next(first), MANY[1])
        self.assertEqual(list(first), MANY[2:])


class SearchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dictionary = dictconv.Dictionary.from_words(MANY)

    def test_an_answer_of_many_batches_comes_whole_and_in_order(self):
        cases = [
            ("matches *", lambda d: d.matches("*")),
            ("matches w?????", lambda d: d.matches("w?????")),
            ("anagrams of blanks", lambda d: d.anagrams("??????", 1)),
        ]
        for name, query in cases:
            with self.subTest(query=name):
                self.assertEqual(list(query(self.dictionary)), MANY)
        # Against the words that a rack spells, counted here.
        rack = "w0123?"
        spelt = [w for w in MANY if spells(rack, w)]
        self.assertGreater(len(spelt), 0)
        self.assertEqual(list(self.dictionary.anagrams(rack, 6)), spelt)

    def test_an_error_after_many_words_comes_after_them(self):
        data = with_cycle_after(MANY)
        dictionary = dictconv.Dictionary.from_bytes(data, checked=False, name="cycle.DAW")
        for name, query in [("matches", lambda: dictionary.matches("*")), ("words", dictionary.words)]:
            with self.subTest(query=name):
                words = query()
                found = []
                with self.assertRaises(dictconv.FormatError) as raised:
                    for word in words:
                        found.append(word)
                self.assertIn("its lists form a cycle", str(raised.exception))
                self.assertEqual(raised.exception.file_name, "cycle.DAW")
                self.assertEqual(found[:len(MANY)], MANY)
                self.assertEqual(found[len(MANY):3 + len(MANY)], ["zx", "zxy", "zxyx"])
                self.assertEqual(list(words), [], "an iterator ends with its error")

    def test_an_error_before_the_first_word_fails_the_call(self):
        cases = [
            (lambda d: d.anagrams("a" * (dictconv.MAX_RACK_LENGTH + 1), 1), dictconv.QueryError),
            (lambda d: d.matches("w\\"), dictconv.QueryError),
        ]
        for number, (query, error) in enumerate(cases):
            with self.subTest(case=number), self.assertRaises(error):
                query(self.dictionary)

    def test_an_iterator_ended_early_gives_no_more_words(self):
        for name, query in [("matches", lambda d: d.matches("*")), ("anagrams", lambda d: d.anagrams("??????", 1)),
                            ("words", lambda d: d.words())]:
            with self.subTest(query=name):
                words = query(self.dictionary)
                taken = [next(words) for _ in range(5000)]
                self.assertEqual(taken, MANY[:5000])
                words.close()
                self.assertEqual(list(words), [])
                words.close()
        # Dropped half-way, with its thread waiting to hand over more.
        for _ in range(20):
            words = self.dictionary.matches("*")
            next(words)
            del words

    def test_several_searches_at_once_each_give_their_own_words(self):
        interleaved = zip(self.dictionary.matches("*"), self.dictionary.anagrams("??????", 1), self.dictionary)
        self.assertEqual(list(interleaved), [(w, w, w) for w in MANY])
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            answers = list(pool.map(lambda _: list(self.dictionary.matches("w*")), range(8)))
        self.assertEqual(answers, [MANY] * 8)

    @unittest.skipUnless(hasattr(os, "fork") and os.path.isdir("/proc/self/task"), "no fork or /proc here")
    def test_a_search_that_crosses_a_fork_fails_there_and_goes_on_here(self):
        words = self.dictionary.matches("*")
        first = next(words)
        # Fork while the search's thread waits for room, its batch full: the
        # child then holds a copy of a condition that a thread it does not
        # have waits on, which it must never destroy (that waited forever).
        self.assertTrue(wait_for(others_sleep), "the search's thread never waited")
        child = os.fork()
        if child == 0:
            code = 3
            try:
                try:
                    for _ in words:
                        pass
                    code = 1
                except RuntimeError as error:
                    code = 0 if "forked" in str(error) else 2
                del words
            finally:
                os._exit(code)
        ended = {}

        def reaped():
            pid, status = os.waitpid(child, os.WNOHANG)
            if pid:
                ended["status"] = status
            return bool(pid)

        if not wait_for(reaped):
            os.kill(child, 9)
            os.waitpid(child, 0)
            self.fail("the child hangs")
        self.assertTrue(os.WIFEXITED(ended["status"]))
        self.assertEqual(os.WEXITSTATUS(ended["status"]), 0, "the child ended its walk with RuntimeError")
        self.assertEqual([first] + list(words), MANY)


def others_sleep():
    """Whether every thread of this process but this one sleeps."""
    me = threading.get_native_id()
    for task in os.listdir("/proc/self/task"):
        if int(task) == me:
            continue
        try:
            with open("/proc/self/task/%s/stat" % task) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            continue
        if state != "S":
            return False
    return True


def wait_for(condition, seconds=60):
    """condition's first true value, or None after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(0.01)


def spells(rack, word):
    """Whether the letters of rack ("?" a blank) spell word, each used once."""
    left = list(rack)
    for letter in word:
        if letter in left:
            left.remove(letter)
        elif "?" in left:
            left.remove("?")
        else:
            return False
    return True


class ClosedWhileIteratingTest(unittest.TestCase):
    def test_a_search_on_another_thread_ends_with_the_dictionary(self):
        dictionary = dictconv.Dictionary.from_words(MANY)
        started, closed = threading.Event(), threading.Event()
        outcome = {}

        def iterate():
            words = dictionary.matches("*")
            outcome["first"] = next(words)
            started.set()
            closed.wait(60)
            try:
                next(words)
                outcome["error"] = None
            except ValueError as error:
                outcome["error"] = error

        worker = threading.Thread(target=iterate)
        worker.start()
        self.assertTrue(started.wait(60))
        dictionary.close()
        closed.set()
        worker.join(60)
        self.assertFalse(worker.is_alive())
        self.assertEqual(outcome["first"], MANY[0])
        self.assertIsInstance(outcome["error"], ValueError)
        self.assertIn("closed", str(outcome["error"]))


if __name__ == "__main__":
    unittest.main()
