#!/usr/bin/python3
"""Fills the Contacts table of a database file with a book made apart from the benchmark's own
generator: names, streets, cities and phone numbers of the lengths a real address book holds.

usage: independent_contacts.py CONTACTS.sqlite COUNT
"""
import random
import sqlite3
import sys

FIRST = """James Mary Robert Patricia John Jennifer Michael Linda David Elizabeth William Barbara Richard
Susan Joseph Jessica Thomas Sarah Christopher Karen Charles Lisa Daniel Nancy Matthew Betty Anthony
Margaret Mark Sandra Donald Ashley Steven Kimberly Andrew Emily Paul Donna Joshua Michelle Kenneth
Carol Kevin Amanda Brian Dorothy George Melissa Timothy Deborah Ronald Stephanie Jason Rebecca Edward
Sharon Jeffrey Laura Ryan Cynthia Jacob Kathleen Gary Amy Nicholas Angela Eric Shirley Jonathan Anna
Stephen Brenda Larry Pamela Justin Emma Scott Nicole Brandon Helen Benjamin Samantha Samuel Katherine
Gregory Christine Alexander Debra Frank Rachel Patrick Carolyn Raymond Janet Jack Catherine Dennis Maria
Jerry Heather Tyler Diane Aaron Ruth Jose Julie Adam Olivia Nathan Joyce Henry Virginia""".split()

LAST = """Smith Johnson Williams Brown Jones Garcia Miller Davis Rodriguez Martinez Hernandez Lopez
Gonzalez Wilson Anderson Thomas Taylor Moore Jackson Martin Lee Perez Thompson White Harris Sanchez
Clark Ramirez Lewis Robinson Walker Young Allen King Wright Scott Torres Nguyen Hill Flores Green
Adams Nelson Baker Hall Rivera Campbell Mitchell Carter Roberts Gomez Phillips Evans Turner Diaz Parker
Cruz Edwards Collins Reyes Stewart Morris Morales Murphy Cook Rogers Gutierrez Ortiz Morgan Cooper
Peterson Bailey Reed Kelly Howard Ramos Kim Cox Ward Richardson Watson Brooks Chavez Wood James Bennett
Gray Mendoza Ruiz Hughes Price Alvarez Castillo Sanders Patel Myers Long Ross Foster Jimenez Powell
Jenkins Perry Russell Sullivan Bell Coleman Butler Henderson Barnes Gonzales Fisher Vasquez Simmons
Romero Jordan Patterson Alexander Hamilton Graham Reynolds Griffin Wallace Moreno West Cole Hayes Bryant
Herrera Gibson Ellis Tran Medina Aguilar Stevens Murray Ford Castro Marshall Owens Harrison Fernandez
McDonald Woods Washington Kennedy Wells Vargas Henry Chen Freeman Webb Tucker Guzman Burns Crawford
Olson Simpson Porter Hunter Gordon Mendez Silva Shaw Snyder Mason Dixon Munoz Hunt Hicks Holmes Palmer
Wagner Black Robertson Boyd Rose Stone Salazar Fox Warren Mills Meyer Rice Schmidt Garza Daniels Ferguson
Nichols Stephens Soto Weaver Ryan Gardner Payne Grant Dunn Kelley Spencer Hawkins Arnold Pierce Vazquez
Hansen Peters Santos Hart Bradley Knight Elliott Cunningham Duncan Armstrong Hudson Carroll Lane Riley
Andrews Alvarado Ray Delgado Berry Perkins Hoffman Johnston Matthews Pena Richards Contreras Willis
Carpenter Lawrence Sandoval""".split()

STREETS = """Main Oak Pine Maple Cedar Elm Washington Lake Hill Walnut Spring North Ridge Church Willow
Mill Sunset Railroad Jackson Cherry Highland Johnson Lincoln Center Park Meadow Forest River Madison
Chestnut Franklin Jefferson Adams Dogwood Laurel Magnolia Hickory Sycamore Valley Prospect Broad
Cambridge Lafayette Greenwood Heritage Woodland Orchard Fairview Riverside""".split()
SUFFIXES = ["Street", "Avenue", "Road", "Drive", "Lane", "Court", "Boulevard", "Place", "Way", "Circle"]
CITIES = [("Springfield", "IL"), ("Columbus", "OH"), ("Portland", "OR"), ("Franklin", "TN"),
          ("Greenville", "SC"), ("Bristol", "CT"), ("Clinton", "IA"), ("Fairview", "NJ"), ("Salem", "MA"),
          ("Madison", "WI"), ("Georgetown", "TX"), ("Arlington", "VA"), ("Ashland", "KY"), ("Dover", "DE"),
          ("Jacksonville", "FL"), ("Oxford", "MS"), ("Milton", "PA"), ("Newport", "RI"), ("Auburn", "AL"),
          ("Riverside", "CA"), ("Lexington", "NE"), ("Winchester", "NH"), ("Burlington", "VT"),
          ("Manchester", "MO"), ("Kingston", "NY"), ("Hudson", "MI"), ("Lebanon", "IN"), ("Chester", "MD")]


def phone(rnd):
    return "%03d-%04d" % (rnd.randint(200, 999), rnd.randint(0, 9999))


def area(rnd):
    return "%03d" % rnd.randint(201, 989)


def maybe(rnd, percent, value):
    return value if rnd.randrange(100) < percent else None


def main():
    db, count = sys.argv[1], int(sys.argv[2])
    rnd = random.Random(1912)
    con = sqlite3.connect(db)
    rows = []
    for _ in range(count):
        city, state = rnd.choice(CITIES)
        first = rnd.choice(FIRST)
        if rnd.randrange(100) < 15:
            first += " " + chr(ord("A") + rnd.randrange(26)) + "."
        street = "%d %s %s" % (rnd.randint(1, 19999), rnd.choice(STREETS), rnd.choice(SUFFIXES))
        if rnd.randrange(100) < 10:
            street += " Apt %d" % rnd.randint(1, 40)
        zip_code = "%05d" % rnd.randint(1001, 99950)
        if rnd.randrange(100) < 30:
            zip_code += "-%04d" % rnd.randint(0, 9999)
        rows.append((rnd.choice(LAST), first, street, city, state, zip_code, area(rnd), phone(rnd),
                     maybe(rnd, 60, area(rnd)), maybe(rnd, 60, phone(rnd)),
                     maybe(rnd, 25, str(rnd.randint(10, 9999))), maybe(rnd, 15, area(rnd)),
                     maybe(rnd, 15, phone(rnd)), maybe(rnd, 55, area(rnd)), maybe(rnd, 55, phone(rnd)),
                     maybe(rnd, 20, area(rnd)), maybe(rnd, 20, phone(rnd)), rnd.randint(1, 9)))
    with con:
        con.executemany(
            "INSERT INTO Contacts (LastName, FirstName, Street, City, State, Zip, HomeAreaCode, HomePhone, "
            "WorkAreaCode, WorkPhone, WorkExtension, PagerAreaCode, PagerPhone, CarPhoneAreaCode, CarPhone, "
            "FAXAreaCode, FAXNumber, Codes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
    con.close()


if __name__ == "__main__":
    main()
