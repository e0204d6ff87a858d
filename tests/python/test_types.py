"""The package's types: the stub holds every name of the module with the
parameters its signatures show (names and defaults), the signatures type
every parameter, and a program checked by mypy against the package passes
where it uses it right and fails where it does not."""

import ast
import importlib.util
import inspect
import os
import pathlib
import re
import site
import subprocess
import sys
import tempfile
import textwrap
import unittest

import dictconv
import dictconv._dictconv as compiled

STUB = pathlib.Path(compiled.__file__).with_name("_dictconv.pyi")
HERE = pathlib.Path(__file__).resolve().parent


def mypy_python():
    """An interpreter that runs mypy and can import the module: this one, or
    Debian's, whose python3-mypy serves a module built for the same Python."""
    if importlib.util.find_spec("mypy") is not None:
        return sys.executable
    system = "/usr/bin/python3"
    if os.path.exists(system) and os.path.realpath(system) != os.path.realpath(sys.executable):
        probe = subprocess.run([system, "-c", "import sys, mypy; print(sys.version_info[:2])"],
                               capture_output=True, text=True)
        if probe.returncode == 0 and probe.stdout.strip() == str(sys.version_info[:2]):
            return system
    return None


MYPY = mypy_python()


def package_folder():
    return str(pathlib.Path(dictconv.__file__).resolve().parent.parent)


def mypy_environment():
    """The environment in which mypy finds the package: through MYPYPATH
    where it was put on PYTHONPATH; where it is installed, as any installed
    package is found, by its py.typed."""
    folder = package_folder()
    installed = {str(pathlib.Path(p).resolve()) for p in site.getsitepackages() + [site.getusersitepackages()]}
    if folder in installed:
        return dict(os.environ)
    return dict(os.environ, MYPYPATH=folder, PYTHONPATH=folder)


def stub_tree():
    """The stub's classes (name -> {member: node}) and functions, by name."""
    tree = ast.parse(STUB.read_text())
    classes, functions = {}, {}
    for item in tree.body:
        if isinstance(item, ast.ClassDef):
            classes[item.name] = {m.name: m for m in item.body if isinstance(m, (ast.FunctionDef, ast.ClassDef))}
        elif isinstance(item, ast.FunctionDef):
            functions[item.name] = item
    return classes, functions


def runtime_signatures(function):
    """The parameters of each overload in a pybind11 docstring: [(name, default or None), ...]."""
    doc = function.__doc__ or ""
    found = []
    for line in doc.splitlines():
        match = re.match(r"^(?:\d+\. )?%s\((.*)\) -> " % re.escape(function.__name__), line)
        if match:
            found.append(parameters(match.group(1)))
    return found


def parameters(text):
    """Splits "self: X, word: str | bytes, checked: bool = True" at its top-level commas."""
    items, depth, start = [], 0, 0
    for i, ch in enumerate(text + ","):
        if ch in "[(":
            depth += 1
        elif ch in "])":
            depth -= 1
        elif ch == "," and depth == 0:
            item = text[start:i].strip()
            if item:
                items.append(item)
            start = i + 1
    result = []
    for item in items:
        name, _, rest = item.partition(":")
        annotation, _, default = rest.partition(" = ")
        result.append((name.strip().lstrip("*"), annotation.strip(), default.strip() or None))
    return result


def stub_parameters(node):
    args = node.args
    names = [a.arg for a in args.posonlyargs + args.args]
    defaults = [None] * (len(names) - len(args.defaults)) + [ast.unparse(d) for d in args.defaults]
    if args.vararg:
        names.append(args.vararg.arg)
        defaults.append(None)
    elif args.kwonlyargs:
        names.append("")  # a bare "*", as the signature shows it
        defaults.append(None)
    names += [a.arg for a in args.kwonlyargs]
    defaults += [None if d is None else ast.unparse(d) for d in args.kw_defaults]
    return list(zip(names, defaults))


class StubTest(unittest.TestCase):
    def test_the_stub_names_what_the_module_holds(self):
        classes, functions = stub_tree()
        public = {name for name in dir(compiled) if not name.startswith("_")}
        stubbed = set(classes) | set(functions) | {"MAX_RACK_LENGTH", "MAX_ANAGRAM_STATES", "MAX_ANAGRAM_STEPS",
                                                    "MAX_MATCH_STATES"}
        self.assertEqual(public, stubbed)
        self.assertEqual(set(dictconv.__all__), public)
        for kind in vars(dictconv.IoError).values():
            if isinstance(kind, type) and issubclass(kind, dictconv.IoError):
                self.assertIn(kind.__name__, classes["IoError"], "the stub names IoError." + kind.__name__)

    def test_the_stubs_parameters_are_the_signatures(self):
        classes, functions = stub_tree()
        checked = 0
        members = [(getattr(compiled, name), node) for name, node in functions.items()]
        for class_name, stub_members in classes.items():
            runtime_class = getattr(compiled, class_name)
            for member_name, node in stub_members.items():
                if isinstance(node, ast.FunctionDef) and not any(
                        isinstance(d, ast.Name) and d.id == "property" for d in node.decorator_list):
                    members.append((getattr(runtime_class, member_name), node))
        for function, node in members:
            signatures = runtime_signatures(function)
            if not signatures:
                continue
            with self.subTest(function=function.__qualname__ if hasattr(function, "__qualname__") else node.name):
                expected = [[(name, default) for name, _, default in signature] for signature in signatures]
                self.assertIn(stub_parameters(node), expected)
                checked += 1
        self.assertGreater(checked, 30)

    def test_no_parameter_is_typed_object(self):
        untyped = []
        for owner in [compiled] + [getattr(compiled, n) for n in dir(compiled) if isinstance(getattr(compiled, n), type)]:
            for name in dir(owner):
                member = getattr(owner, name, None)
                if not callable(member) or isinstance(member, type):
                    continue
                for signature in runtime_signatures(member):
                    for parameter, annotation, _ in signature:
                        if annotation == "object" and parameter != "other":
                            untyped.append("%s(%s)" % (name, parameter))
        self.assertEqual(untyped, [])

    @unittest.skipUnless(MYPY, "mypy is not installed for this Python (python3-mypy)")
    def test_mypys_stubtest_finds_the_stub_true_to_the_module(self):
        checked = subprocess.run(
            [MYPY, "-m", "mypy.stubtest", "dictconv", "--allowlist", str(HERE / "stubtest-allowlist.txt")],
            capture_output=True, text=True, env=mypy_environment(), cwd=tempfile.gettempdir())
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


@unittest.skipUnless(MYPY, "mypy is not installed for this Python (python3-mypy)")
class TypedProgramTest(unittest.TestCase):
    PROGRAM = textwrap.dedent("""\
        import pathlib
        import dictconv

        def first_words(path: pathlib.Path) -> list[str]:
            with dictconv.Dictionary.open(path, checked=False) as d:
                found: list[str] = list(d.anagrams(b"tac?", min_length=3))
                found += d.with_prefix("ca")
                node: dictconv.Cursor = d.root.follow("ca")
                found += node.child().words("ca")
                try:
                    dictconv.Dictionary.open("missing.DAW")
                except dictconv.IoError.FileNotFoundError as error:
                    found.append(error.filename + str(error.errno) + error.file_name)
                return found + [next(iter(d))] if "cat" in d else found

        stats: dictconv.BuildStats = dictconv.build_file(["cat"], "words.DAW")
        words: list[str | bytes] = ["a", b"b"]
        size: int = stats.bytes_written + len(dictconv.build(iter(words)))
        """)
    WRONG = textwrap.dedent("""\
        import dictconv

        d = dictconv.Dictionary.from_words(["cat"])
        d.has(3)
        d.anagrams("tac", min_length="3")
        word: int = next(d.words())
        d.root.find(1.5)
        """)

    def mypy(self, program):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "program.py")
            with open(path, "w") as out:
                out.write(program)
            return subprocess.run(
                [MYPY, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", os.path.join(folder, "cache"),
                 path], capture_output=True, text=True, env=mypy_environment(), cwd=folder)

    def test_a_program_that_uses_the_package_right_passes(self):
        checked = self.mypy(self.PROGRAM)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_a_program_that_uses_it_wrong_fails_on_each_wrong_line(self):
        checked = self.mypy(self.WRONG)
        self.assertNotEqual(checked.returncode, 0)
        lines = {int(m.group(1)) for m in re.finditer(r"program\.py:(\d+): error", checked.stdout)}
        self.assertEqual(lines, {4, 5, 6, 7}, checked.stdout)


if __name__ == "__main__":
    unittest.main()
