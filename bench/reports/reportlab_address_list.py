#!/usr/bin/python3
"""The address list drawn by ReportLab: the rows and layout rolvek's address list shows.

usage: reportlab_address_list.py CONTACTS.sqlite OUT.pdf
"""
import sqlite3
import sys
from datetime import date

from reportlab.lib.pagesizes import letter
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

LIB = "/usr/share/fonts/truetype/liberation/"
pdfmetrics.registerFont(TTFont("Sans", LIB + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("SansBold", LIB + "LiberationSans-Bold.ttf"))
pdfmetrics.registerFont(TTFont("Title", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))

PAGE_W, PAGE_H = letter
TOP, LEFT, BOTTOM = 360, 720, 720  # twips
HEADER, PAGE_HEADER, DETAIL, FOOTER = 810, 345, 1095, 600


def pt(twips):
    return twips / 20.0


def present(v):
    return v is not None and str(v).strip() != ""


def join(parts):
    out = ""
    for value, sep in parts:
        if present(value):
            out += (sep if out else "") + str(value).strip()
    return out or None


def phone(area, number):
    return join([(area, ""), (number, " ")]) if present(number) else None


SQL = ("SELECT LastName, FirstName, Street, City, State, Zip, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, "
       "WorkExtension, PagerAreaCode, PagerPhone, CarPhoneAreaCode, CarPhone FROM Contacts "
       "WHERE trim(Street) <> '' AND NOT IsInactive ORDER BY LastName, FirstName")

SLOTS = [(7110, 1440, 0), (6390, 2160, 270), (7110, 1440, 540), (7110, 1440, 810)]


class NumberedCanvas(canvas.Canvas):
    """Holds the pages back until the count is known, then writes "Page n of N" on each."""

    def __init__(self, *args, **kwargs):
        canvas.Canvas.__init__(self, *args, **kwargs)
        self.pages = []

    def showPage(self):
        self.pages.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        count = len(self.pages)
        for state in self.pages:
            self.__dict__.update(state)
            footer_top = PAGE_H - pt(15840 - BOTTOM - FOOTER)
            self.setFont("Sans", 8)
            self.drawRightString(pt(LEFT + 4500 + 1260), footer_top - pt(270) - 8, "Page {:,} of ".format(self._pageNumber))
            self.drawString(pt(LEFT + 5760), footer_top - pt(270) - 8, "{:,}".format(count))
            canvas.Canvas.showPage(self)
        canvas.Canvas.save(self)


def text(c, font, size, left, top, s, align="left", width=0):
    c.setFont(font, size)
    y = PAGE_H - pt(top) - size
    if align == "right":
        c.drawRightString(pt(left + width), y, s)
    elif align == "centre":
        c.drawCentredString(pt(left + width / 2), y, s)
    else:
        c.drawString(pt(left), y, s)


def main(db, out):
    rows = sqlite3.connect(db).execute(SQL).fetchall()
    c = NumberedCanvas(out, pagesize=letter)
    printed = "Report Printed on " + date.today().strftime("%m/%d/%Y")
    footer_top = 15840 - BOTTOM - FOOTER

    def footer():
        c.setLineWidth(1)
        c.line(pt(LEFT + 90), PAGE_H - pt(footer_top + 180), pt(LEFT + 10800), PAGE_H - pt(footer_top + 180))
        text(c, "Sans", 8, LEFT + 90, footer_top + 270, "Report - Address List")
        text(c, "Sans", 8, LEFT + 8550, footer_top + 270, printed, "right", 2250)

    y = TOP
    text(c, "Title", 16, LEFT, y, "Address List", "centre", 10800)
    y += HEADER + PAGE_HEADER
    for r in rows:
        if y + DETAIL > footer_top:
            footer()
            c.showPage()
            y = TOP + PAGE_HEADER
        last, first, street, city, state, zipc = r[0:6]
        work = None
        if present(r[9]):
            work = phone(r[8], r[9]) + (" X" + r[10] if present(r[10]) else "")
        numbers = [("Home Phone:", phone(r[6], r[7])), ("Work Phone:", work), ("Pager:", phone(r[11], r[12])),
                   ("Mobile Phone:", phone(r[13], r[14]))]
        for i, line in enumerate([join([(last, ""), (first, ", ")]), street, join([(city, ""), (state, ", "), (zipc, "  ")])]):
            if line:
                text(c, "Sans", 10, LEFT + 1440, y + 270 * i, line)
        slot = 0
        for caption, number in numbers:
            if number:
                left, width, top = SLOTS[slot]
                text(c, "SansBold", 10, LEFT + left, y + top, caption, "right", width)
                text(c, "Sans", 10, LEFT + 8640, y + top, number)
                slot += 1
        y += DETAIL
    footer()
    c.showPage()
    c.save()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
