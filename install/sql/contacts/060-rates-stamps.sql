-- Postal rates by effective date and weight tier, and the stamp inventory by value.
-- A rate set stored by the setup window carries its date and three rates only: the other columns
-- default to the letter tier (up to 3.5 ounces) and the aspect ratios of a standard letter.

CREATE TABLE Rates (
    EffectiveDate DATE NOT NULL,
    MaxOunces REAL DEFAULT 3.5,
    Rate1 NUMERIC(19, 4) NOT NULL DEFAULT 0,
    Rate2 NUMERIC(19, 4) NOT NULL DEFAULT 0,
    Rate3 NUMERIC(19, 4) NOT NULL DEFAULT 0,
    MinNonstandard REAL DEFAULT 1.3,
    MaxNonstandard REAL DEFAULT 2.5
);

-- Each date carries two First-Class Mail tiers, from the USPS price list of that date (Notice 123,
-- Price List, retail single-piece prices, stamped):
--   letters up to 3.5 ounces: the first ounce, each additional ounce and the nonmachinable surcharge;
--   large envelopes (flats) up to 13 ounces: the first ounce and each additional ounce. The
--   nonmachinable surcharge applies to letters only, so the flats carry none.

-- Notice 123, effective January 22, 2023: letters $0.63 / additional ounce $0.24 / nonmachinable
-- surcharge $0.40; large envelopes $1.26 / additional ounce $0.24.
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2023-01-22', 3.5, 0.63, 0.24, 0.40, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2023-01-22', 13, 1.26, 0.24, 0, 1.3, 2.5);

-- Notice 123, effective July 9, 2023: letters $0.66 / additional ounce $0.24 / nonmachinable
-- surcharge $0.44; large envelopes $1.35 / additional ounce $0.24.
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2023-07-09', 3.5, 0.66, 0.24, 0.44, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2023-07-09', 13, 1.35, 0.24, 0, 1.3, 2.5);

-- Notice 123, effective January 21, 2024: letters $0.68 / additional ounce $0.24 / nonmachinable
-- surcharge $0.44; large envelopes $1.39 / additional ounce $0.24.
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2024-01-21', 3.5, 0.68, 0.24, 0.44, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2024-01-21', 13, 1.39, 0.24, 0, 1.3, 2.5);

-- Notice 123, effective July 14, 2024: letters $0.73 / additional ounce $0.28 / nonmachinable
-- surcharge $0.46; large envelopes $1.50 / additional ounce $0.28.
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2024-07-14', 3.5, 0.73, 0.28, 0.46, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2024-07-14', 13, 1.50, 0.28, 0, 1.3, 2.5);

-- Notice 123, effective July 13, 2025: letters $0.78 / additional ounce $0.29 / nonmachinable
-- surcharge $0.49; large envelopes $1.63 / additional ounce $0.29.
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2025-07-13', 3.5, 0.78, 0.29, 0.49, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2025-07-13', 13, 1.63, 0.29, 0, 1.3, 2.5);

CREATE TABLE Stamps (
    Postage NUMERIC(10, 4) NOT NULL PRIMARY KEY,
    Quantity INTEGER NOT NULL DEFAULT 0
);

INSERT INTO Stamps (Postage, Quantity) VALUES (0.01, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.02, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.03, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.05, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.10, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.29, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.49, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.78, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (1.00, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (2.00, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (5.00, 0);
