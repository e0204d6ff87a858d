#!/usr/bin/env python3
"""Runs the tests of a cross build under Wine with CTest, and once more only
those that Wine dropped.

    wine-ctest.py LABEL [CTEST ARGUMENT]...

Runs ctest in the current folder with the arguments given and its results
written as JUnit XML. A failed test whose record shows the symptom of a drop
(below) is run once more, and named in the log: "LABEL: retried NAME: no
output within 0.1 s (Wine dropped the program)". Any other failure, a test
that failed with output or slowly, fails the run, as does a retried test
that fails again. The exit code is CTest's, that of the retry when there is
one.
"""
import os
import signal
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

# What Wine is known to drop, each with its reason. This is the one list of
# them: a failure that does not show DROP_SYMPTOM is a failure of the test.
KNOWN_DROPS = [
    ('a test program as it starts',
     'now and then Wine ends a new process before the program\'s own code runs, with a failure '
     'and without a byte of output; seen with several programs starting at once, each time on '
     'another test (CommandLine.OptionsAndOperandsInAnyOrder among them), passing when run again'),
]

# A dropped program: the test failed, having written nothing, within this
# many seconds of its start. Every test program writes its first line (the
# test framework's, or the test's own) before it does any work.
DROP_SECONDS = 0.1
DROP_SYMPTOM = 'no output within 0.1 s (Wine dropped the program)'


def run_ctest(arguments, results):
    """Runs ctest with arguments, its results into the file results; returns its exit code.
    Ended from outside (by timeout, say), it ends ctest first."""
    if os.path.exists(results):
        os.remove(results)
    sys.stdout.flush()
    ended = []
    with subprocess.Popen(['ctest', *arguments, '--output-junit', results]) as ctest:
        def end(number, _frame):
            # Only passed on: the wait below goes on until ctest has ended.
            ended.append(number)
            ctest.terminate()
        previous = signal.signal(signal.SIGTERM, end)
        try:
            code = ctest.wait()
        finally:
            signal.signal(signal.SIGTERM, previous)
    if ended:
        sys.exit(128 + ended[0])
    return code


def failures(results):
    """The failed tests of a JUnit file as (name, seconds, output); None when unreadable."""
    try:
        suite = ElementTree.parse(results).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    failed = []
    for case in suite.iter('testcase'):
        if case.get('status') != 'fail':
            continue
        output = case.findtext('system-out') or ''
        try:
            seconds = float(case.get('time', 'inf'))
        except ValueError:
            seconds = float('inf')
        failed.append((case.get('name', '?'), seconds, output))
    return failed


def dropped(seconds, output):
    """Whether a failed test shows the symptom of a program Wine dropped."""
    return not output.strip() and seconds <= DROP_SECONDS


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    label, arguments = argv[1], argv[2:]
    results = os.path.join('Testing', 'wine-ctest-results.xml')
    code = run_ctest(arguments, results)
    if code == 0:
        return 0
    failed = failures(results)
    if not failed:
        # CTest itself failed (no tests, a bad argument) or wrote nothing readable.
        return code
    others = [name for name, seconds, output in failed if not dropped(seconds, output)]
    if others:
        for name in others:
            print(f'{label}: {name} failed, not as a program Wine drops: not retried')
        return code
    for name, _, _ in failed:
        print(f'{label}: retried {name}: {DROP_SYMPTOM}')
    return run_ctest(['--rerun-failed', *arguments], os.path.join('Testing', 'wine-ctest-retry.xml'))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
