#!/usr/bin/env python3
"""Checks every #include of the product's sources against the layers.

    include_rule.py ROOT [LAYERS.md]

The folders and what each may include come from the table of LAYERS.md
(default ROOT/docs/DEVELOPING.md): one row a folder, its first cell the
folder, its last the folders it may include ("nothing of ours" or "—" for
none). A folder may always include its own files. A system header may stand
only in the folders the table below allows. Prints each fault as
path:line: text and exits with 1 when there is one.
"""
import os
import re
import sys

# Headers of the systems and of the libraries that stand for one, and the
# folders that may include them.
SYSTEM_HEADERS = [
    (re.compile(r'(windows|aclapi|io|winsock2|ws2tcpip|shlobj|shellapi)\.h$', re.I), {'os', 'desktop'}),
    (re.compile(r'(unistd|fcntl|dirent|netdb|pwd|grp|signal)\.h$'), {'os', 'desktop'}),
    (re.compile(r'(sys|arpa|netinet)/'), {'os', 'desktop'}),
    (re.compile(r'xcb/'), {'desktop'}),
    (re.compile(r'iconv\.h$'), {'os'}),
    (re.compile(r'microhttpd\.h$'), {'board/web'}),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROW = re.compile(r'^\|\s*`([a-z/]+?)/?`\s*\|.*\|\s*([^|]*?)\s*\|\s*$')
FOLDER = re.compile(r'`([a-z/]+?)/?`')


def read_layers(path):
    layers = {}
    with open(path, encoding='utf-8') as table:
        for line in table:
            row = ROW.match(line)
            if row:
                layers[row.group(1)] = set(FOLDER.findall(row.group(2)))
    return layers


def folder_of(layers, path):
    """The deepest folder of the table that holds path, or None."""
    folder = os.path.dirname(path)
    while folder and folder not in layers:
        folder = os.path.dirname(folder)
    return folder or None


def check(root, layers):
    faults = []
    for top in sorted({name.split('/')[0] for name in layers}):
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(base, name), root).replace(os.sep, '/')
                own = folder_of(layers, path)
                if own is None:
                    continue
                with open(os.path.join(root, path), encoding='utf-8') as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        kind, header = match.groups()
                        fault = None
                        if kind == '"':
                            target = folder_of(layers, header) if '/' in header else own
                            if target is None:
                                fault = f'"{header}" is in no folder of the layers'
                            elif target != own and target not in layers[own]:
                                fault = f'{own}/ may not include {target}/'
                        else:
                            for pattern, allowed in SYSTEM_HEADERS:
                                if pattern.search(header) and own not in allowed:
                                    fault = f'<{header}> outside {", ".join(f"{a}/" for a in sorted(allowed))}'
                        if fault:
                            faults.append(f'{path}:{number}: {fault}')
    return faults


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    layers = read_layers(sys.argv[2] if len(sys.argv) == 3 else os.path.join(root, 'docs', 'DEVELOPING.md'))
    if not layers:
        print('no table of layers found', file=sys.stderr)
        return 2
    faults = check(root, layers)
    for fault in faults:
        print(fault)
    print(f'{len(faults)} faults in the includes of {", ".join(sorted(layers))}')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
