#!/usr/bin/python3
"""Reads a table back the way other programs do, for the export tests.

  read_cells.py csv FILE ENCODING DELIMITER   Python's csv reader
  read_cells.py fods FILE                     a flat spreadsheet file

Prints JSON: {"rows": [[cell, ...], ...], "crlf": bool} for csv (crlf: every
row ends with CR LF), {"rows": [[[type, value, text], ...], ...]} for fods
(paragraphs of a cell joined by LF).
"""
import csv
import io
import json
import sys
import xml.etree.ElementTree as ET

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def paragraph_text(p):
    out = [p.text or ""]
    for child in p:
        if child.tag == q("text", "s"):
            out.append(" " * int(child.get(q("text", "c"), "1")))
        elif child.tag == q("text", "tab"):
            out.append("\t")
        elif child.tag == q("text", "line-break"):
            out.append("\n")
        else:
            out.append(paragraph_text(child))
        out.append(child.tail or "")
    return "".join(out)


def read_csv(path, encoding, delimiter):
    raw = open(path, "rb").read()
    text = raw.decode(encoding)
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    return {"rows": rows, "crlf": raw.endswith(b"\r\n") and raw.count(b"\r\n") == len(rows)}


def read_fods(path):
    root = ET.parse(path).getroot()
    table = root.find(".//table:table", NS)
    rows = []
    for row in table.iter(q("table", "table-row")):
        cells = []
        for cell in row:
            if cell.tag not in (q("table", "table-cell"), q("table", "covered-table-cell")):
                continue
            repeat = int(cell.get(q("table", "number-columns-repeated"), "1"))
            kind = cell.get(q("office", "value-type"), "")
            value = cell.get(q("office", "value"), "")
            text = "\n".join(paragraph_text(p) for p in cell.findall("text:p", NS))
            cells.extend([[kind, value, text]] * min(repeat, 64))
        while cells and cells[-1] == ["", "", ""]:
            cells.pop()
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return {"rows": rows}


def main(argv):
    if argv[1] == "csv":
        result = read_csv(argv[2], argv[3], "\t" if argv[4] == "tab" else argv[4])
    else:
        result = read_fods(argv[2])
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv)
