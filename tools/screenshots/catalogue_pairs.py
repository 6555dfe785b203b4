#!/usr/bin/env python3
"""Writes the program's English/Arabic text pairs, as its sources spell them, to a C++ table.

The layout check uses the table to tell a text the catalogue translates from one it does not.

    catalogue_pairs.py OUT.cpp SOURCE_DIR
"""
import pathlib
import re
import sys

LITERAL = r'"((?:[^"\\\n]|\\.)*)"'
PATTERNS = [
    # constexpr UiText name { u"English", u"Arabic" };
    re.compile(r'UiText\s+\w+\s*\{\s*u' + LITERAL + r'\s*,\s*u' + LITERAL + r'\s*\}'),
    # inLang(l, "English", "Arabic")
    re.compile(r'inLang\(\s*[^,()"]+,\s*' + LITERAL + r'\s*,\s*' + LITERAL + r'\s*\)'),
]


def main():
    out, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    pairs = []
    seen = set()
    for path in sorted(source.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        text = path.read_text(encoding='utf-8')
        for pattern in PATTERNS:
            for match in pattern.finditer(text):
                pair = (match.group(1), match.group(2))
                if pair not in seen:
                    seen.add(pair)
                    pairs.append(pair)
    lines = [
        '// Made by catalogue_pairs.py from the sources; do not edit.',
        '#include "catalogue_pairs.h"',
        '',
        'namespace tavlo::shots {',
        '',
        'const std::vector<CataloguePair>& sourceCataloguePairs()',
        '{',
        '    static const std::vector<CataloguePair> pairs = {',
    ]
    lines += ['        { "%s", "%s" },' % pair for pair in pairs]
    lines += ['    };', '    return pairs;', '}', '', '} // namespace tavlo::shots', '']
    content = '\n'.join(lines)
    if not out.exists() or out.read_text(encoding='utf-8') != content:
        out.write_text(content, encoding='utf-8')


if __name__ == '__main__':
    main()
