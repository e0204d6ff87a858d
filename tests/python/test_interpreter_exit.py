"""The interpreter's exit while daemon threads are in the module's calls
without its lock: each such thread is ended when it asks for the lock back,
and the process exits as asked, with no abort."""

import os
import subprocess
import sys
import textwrap
import unittest

import dictconv


def run(program, *arguments):
    folder = os.path.dirname(os.path.dirname(os.path.abspath(dictconv.__file__)))
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [folder, os.environ.get("PYTHONPATH")])))
    return subprocess.run([sys.executable, "-c", textwrap.dedent(program), *arguments], capture_output=True,
                          text=True, env=environment, timeout=600)


class InterpreterExitTest(unittest.TestCase):
    def test_daemon_threads_in_searches_at_exit(self):
        # One thread runs searches with few words, most of its time without
        # the lock; the other waits for a large search's words, without the
        # lock too while they come.
        ended = run("""
            import threading, dictconv
            d = dictconv.Dictionary.from_words(["w%05d" % i for i in range(20000)] + ["x%d" % i for i in range(99)])
            started = threading.Barrier(3)

            def search():
                started.wait()
                while True:
                    list(d.matches("?*9*9*9?"))

            def iterate():
                started.wait()
                while True:
                    for _ in d.matches("*"):
                        pass

            for work in (search, iterate):
                threading.Thread(target=work, daemon=True).start()
            started.wait()
            print("exiting", flush=True)
            """)
        self.assertEqual(ended.returncode, 0, ended.stderr)
        self.assertEqual(ended.stdout, "exiting\n")


if __name__ == "__main__":
    unittest.main()
