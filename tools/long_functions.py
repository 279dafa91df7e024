#!/usr/bin/env python3
"""Lists C++ functions longer than N lines (default 80): path:line name lines.

usage: long_functions.py [N | --limit N] [FOLDER ...]   (in any order; folders default to src)"""
import os, re, sys

def strip(src):
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            j = src.find('\n', i); j = n if j < 0 else j
            out.append(' ' * (j - i)); i = j
        elif src.startswith('/*', i):
            j = src.find('*/', i + 2); j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', src[i:j])); i = j
        elif src.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', src[i:])
            end = src.find(')' + m.group(1) + '"', i) + len(m.group(1)) + 2
            out.append(re.sub(r'[^\n]', ' ', src[i:end])); i = end
        elif c in '"\'' and not (c == "'" and i > 0 and src[i-1].isalnum()):
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == '\\' else 1
            out.append(c + re.sub(r'[^\n]', ' ', src[i+1:j]) + c); i = j + 1
        else:
            out.append(c); i += 1
    return ''.join(out)

SCOPE = re.compile(r'\b(namespace|class|struct|enum|union)\b[^()]*$|^\s*extern\s*$|=\s*$|\]\s*$')
FUNC = re.compile(r'\)\s*((const|noexcept|override|final|mutable|volatile|&|&&)\s*)*(->[^{;]*)?$'
                  r'|\)\s*:\s*[^;]*$')

def functions(path):
    src = strip(open(path, encoding='utf-8', errors='replace').read())
    stack, last = [], 0  # entries: (kind, start offset, name)
    for i, c in enumerate(src):
        if c in ';':
            last = i + 1
        elif c == '{':
            head = src[last:i].strip()
            infunc = any(k == 'f' for k, _, _ in stack)
            if not infunc and FUNC.search(head) and not SCOPE.search(head.split('(')[0] + ' '):
                m = re.search(r'([~\w:<>]+)\s*\(', head)
                stack.append(('f', i, m.group(1) if m else '?'))
            else:
                stack.append(('s', i, ''))
            last = i + 1
        elif c == '}':
            if stack:
                kind, start, name = stack.pop()
                if kind == 'f':
                    a = src.count('\n', 0, start); b = src.count('\n', 0, i)
                    yield a + 1, name, b - a + 1
            last = i + 1

def arguments(argv):
    limit, roots, args = 80, [], list(argv)
    while args:
        a = args.pop(0)
        if a in ('-h', '--help'):
            print(__doc__.strip()); sys.exit(0)
        if a.startswith('--limit'):
            a = a.partition('=')[2] or (args.pop(0) if args else '')
            if not a.isdigit():
                sys.exit('long_functions.py: --limit needs a whole number')
        if a.isdigit():
            limit = int(a)
        elif os.path.exists(a):
            roots.append(a)
        else:
            sys.exit(f'long_functions.py: no such folder or file: {a}')
    return limit, roots or ['src']

def main():
    limit, roots = arguments(sys.argv[1:])
    rows = []
    for root in roots:
        if os.path.isfile(root):
            rows += [(n, root, l, name) for l, name, n in functions(root) if n > limit]
            continue
        for d, _, files in os.walk(root):
            for f in files:
                if f.endswith(('.cpp', '.h', '.hpp', '.cc')):
                    p = os.path.join(d, f)
                    rows += [(n, p, l, name) for l, name, n in functions(p) if n > limit]
    for n, p, l, name in sorted(rows, reverse=True):
        print(f'{p}:{l} {name} {n}')

main()
