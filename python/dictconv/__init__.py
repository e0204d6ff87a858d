"""Dictionary Converter: .DAW dictionary files (a minimised word graph of 4-byte
node records) opened, walked, queried and built.

    with dictconv.Dictionary.open("words.DAW") as d:
        "cat" in d, list(d.with_prefix("ca")), list(d.anagrams("tac?", min_length=3))
"""

from ._dictconv import (
    MAX_ANAGRAM_STATES,
    MAX_ANAGRAM_STEPS,
    MAX_MATCH_STATES,
    MAX_RACK_LENGTH,
    BuildError,
    BuildStats,
    Cursor,
    Dictionary,
    Error,
    FormatError,
    IoError,
    QueryError,
    Stopped,
    WordIterator,
    __version__,
    build,
    build_file,
    convert,
    convert_file,
)



def _dictionary_of(data: bytes, checked: bool, name: str) -> Dictionary:
    """Makes a pickled Dictionary again, of its bytes."""
    return Dictionary.from_bytes(data, checked, name)


__all__ = [
    "MAX_ANAGRAM_STATES",
    "MAX_ANAGRAM_STEPS",
    "MAX_MATCH_STATES",
    "MAX_RACK_LENGTH",
    "BuildError",
    "BuildStats",
    "Cursor",
    "Dictionary",
    "Error",
    "FormatError",
    "IoError",
    "QueryError",
    "Stopped",
    "WordIterator",
    "build",
    "build_file",
    "convert",
    "convert_file",
]
