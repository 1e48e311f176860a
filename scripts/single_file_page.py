#!/usr/bin/env python3
"""Makes the browser site one self-contained HTML file that runs from disk.

    scripts/single_file_page.py SITE OUT.html

SITE is a folder that scripts/build-web.sh made. Its index.html gets every
script inline, the icons as data: addresses and the WebAssembly in base64 in
a <script id="kaleidoscope-wasm"> element that page.js reads instead of
fetching kaleidoscope.wasm (browsers fetch nothing from file://). Elements
marked data-site-only (the manifest and the service worker) need a server
and are left out. Exit code 1, with one line on standard error, if a file is
missing or a script could not stand inside a <script> element.
"""
import base64
import pathlib
import re
import sys


def fail(message):
    sys.stderr.write(f"single_file_page.py: {message}\n")
    sys.exit(1)


def read_bytes(site, name):
    try:
        return (site / name).read_bytes()
    except OSError as error:
        fail(f"{name}: {error.strerror}")


def inline_script(site, name):
    code = read_bytes(site, name).decode("utf-8")
    # Inside <script>, these would end the element or change how it is read.
    if re.search(r"</script|<!--", code, re.IGNORECASE):
        fail(f"{name} holds '</script' or '<!--' and cannot be put inside the page")
    return f"<script>\n{code}</script>"


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write("usage: single_file_page.py SITE OUT.html\n")
        return 2
    site, out = pathlib.Path(arguments[0]), pathlib.Path(arguments[1])
    html = read_bytes(site, "index.html").decode("utf-8")
    html = re.sub(r"[ \t]*<(link|script)\b[^>]*\bdata-site-only\b[^>]*>(</script>)?\n", "", html)
    html = re.sub(
        r'href="(icons/[^"]+\.png)"',
        lambda icon: 'href="data:image/png;base64,'
        + base64.b64encode(read_bytes(site, icon[1])).decode("ascii") + '"',
        html)
    html = re.sub(r'<script src="([^"]+)"></script>',
                  lambda script: inline_script(site, script[1]), html)
    program = base64.b64encode(read_bytes(site, "kaleidoscope.wasm")).decode("ascii")
    html = html.replace(
        "</body>",
        f'<script type="application/wasm" id="kaleidoscope-wasm">{program}</script>\n</body>', 1)
    left = re.findall(r'\b(?:src|href)="(?!data:)[^"]*"', html)
    if left:
        fail(f"index.html still names files outside the page: {', '.join(left)}")
    try:
        out.write_text(html, encoding="utf-8")
    except OSError as error:
        fail(f"{out}: {error.strerror}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
