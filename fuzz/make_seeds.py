#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: data sets in the shapes the tests and
examples/small use, each a definition and a data file joined at the separator line."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SEP = b"\n@@data@@\n"


def crlf(lines, trailing=True):
    text = b"\r\n".join(l.encode("latin-1") for l in lines)
    return text + b"\r\n" if trailing and lines else text


def example(name):
    with open(os.path.join(ROOT, "examples", "small", name), "rb") as f:
        return f.read()


# The example data set as one definition with two blocks read from one data file: the
# weapons link their material to the kinds.
small_def = example("program/weapons.cfg").replace(b"weapons.dat", b"f.dat", 1) + b"\r\n" + \
    example("program/kinds.cfg")
small_data = example("data/weapons.dat") + example("data/kinds.dat")

SETS = {
    "small": (small_def, small_data),
    "weapons": (crlf(["begin_struct f.dat end=end_of_weapons", "int id is_id", "str name is_name",
                      "mch kind 0=melee 1=ranged else=other", "end_struct"], False),
                crlf(["  1;//id", "  Knife;//name", "  0;//kind", "  2;//id", "  Bow;//name", "  1;//kind",
                      "end_of_weapons"])),
    "nested": (crlf(["h f.dat end=stop", "str name is_name", "begin_struct items start=<items> end=</items>",
                     "str item is_name", "end_struct", "int n", "begin_struct counted special=lista,no_start_line",
                     "int c", "end_struct", "end_struct"], False),
               crlf(["Alpha;", "<items>", "a1;", "a2;", "</items>", "1;//n", "7;", "Beta;", "<items>",
                     "</items>", "0;", "stop"])),
    "skip_var": (crlf(["h f.dat end=end special=SKIP_LINE", "", "int a", "var x=1", "", "rubbish here", "int b",
                       "end_struct"], False),
                 crlf(["header line", "1;", "v", "e", "r", "2;", "end"])),
    "read_one": (crlf(["h f.dat read_one special=read_one", "int a is_id", "str n is_name", "int b is_id",
                       "str m is_name", "end_struct"], False),
                 crlf(["1;", "first ;//c", "2;", "second ;//c"])),
    "lista": (crlf(["h f.dat end=e", "int id is_id", "begin_struct l special=lista", "int v", "end_struct",
                    "end_struct"], False),
              crlf(["1;", "2", "5;", "6;", "2;", "0", "e"])),
    "two_blocks": (crlf(["h f.dat special=writefirst:first.dat end=e2", "str w", "end_struct", "",
                         "h first.dat end=e1", "str v", "end_struct"], False),
                   crlf(["a;", "e2", "b;", "e1"])),
    "par_link": (crlf(["begin_struct f.dat end=E", "int id is_id", "str name is_name",
                       "mch kind 0=a 1=b else=link:f special=no-1", "par p for=kind 0=zero else=link:f",
                       "str note special=no_comment,write_after_lists", "end_struct"], False),
                 crlf(["1;", "One;", "1;", "2;", "x", "2;", "Two;", "-1;", "1;", "y", "E"])),
    "vars": (crlf(["var n=%Datum%", "h f.dat end=%end% special=\"no comment\"", "var end=fin",
                   "str %n% is_name", "dec d", "end_struct"], False),
             crlf(["v;//", "1.5e3;", "fin"])),
    "cannot_save": (crlf(["h f.dat end=e special=cannot_save", "int a", "end_struct"], False),
                    crlf(["1;", "e"])),
    "start_marker": (crlf(["h f.dat start=BEGIN end=END special=skip_line", "int a", "begin_struct s start=[ end=]",
                           "int b", "end_struct", "end_struct"], False),
                     crlf(["BEGIN", "1;", "[", "2;", "]", "3;", "[", "]", "END"])),
    "hostile": (crlf(["h f.dat end=e", "str <v> is_name", "mch m 0=\"<b>&\" else=link:f", "int id is_id",
                      "end_struct"], False),
                b"<script>\"&';\r\n1;\r\n\xe9\x00\xff;\r\ne\r\n"),
    "trailing_break": (crlf(["h f.dat end=e", "int v", "end_struct"], True), crlf(["1;", "e"])),
    # Faults found before: empty elements multiplied by nesting, a variable doubling itself.
    "nested_empty": (crlf(["h f.dat", "begin_struct a special=no_start_line", "end_struct", "end_struct"], False),
                     b""),
    "var_doubling": (crlf(["h f.dat end=e", "var x=ab"] + ["var x=%x%%x%"] * 40 + ["str %x%", "end_struct"],
                          False), crlf(["1;"] * 41 + ["e"])),
}

PARSE_LINES = [
    "int hp is_id", "int  hp", 'str title special="no comment" x', "a b=c=d", "a b=", "a =x", "a x=1 x=2",
    'a k="p q"r s', 'a "p=q"', 'a k="p q', "var hp=25", "x %hp% v=%hp%", "var DATUM=1", "", "a \"", 'a k="',
    "var", "var x=%x%%x%", "12 ;// note", "5;x;//c", "a//;b", "  int\thp  ",
]


# Clicks for the navigation target: every form of target, and some that name nothing.
URLS = b"\n@@urls@@\n" + b"\n".join([
    b"edit1at1-1:///", b"edit4at1-1:///", b"edit5at1-1:///", b"del1at1-1-1:///", b"add1-1-1:///", b"link2-1:///",
    b"link1-2:///", b"about:blank", b"res://x", b"file:///tmp/temp.html", b"edit1at1-1-1-1:///", b"del1at1-1:///",
    b"link9-9:///"])


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


for name, (definition, data) in SETS.items():
    for target in ("load", "page", "save_reload", "read_in_parts"):
        write(target, name, definition + SEP + data)
    write("navigate", name, definition + SEP + data + URLS)
write("parse_line", "lines", "\n".join(PARSE_LINES).encode("latin-1"))
write("parse_line", "var_doubling", b"var x=ab\n" + b"var x=%x%%x%\n" * 40 + b"x %x% y=%x%")
for k, line in enumerate(PARSE_LINES):
    write("parse_line", "line%02d" % k, line.encode("latin-1"))
for name, (definition, _) in SETS.items():
    write("parse_line", "def_" + name, definition.replace(b"\r\n", b"\n"))
